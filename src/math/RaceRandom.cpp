#include "math/RaceRandom.h"

#include "math/Random.h"

namespace {

// SplitMix64's constants (Steele, Lea and Flood): the golden-ratio step and
// the two multipliers of its finaliser.
constexpr uint64_t kGoldenStep = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kMixFirst = 0xBF58476D1CE4E5B9ull;
constexpr uint64_t kMixSecond = 0x94D049BB133111EBull;
constexpr int kShiftFirst = 30;
constexpr int kShiftSecond = 27;
constexpr int kShiftLast = 31;
// A draw keeps the top bits of the output, the best mixed ones.
constexpr int kDrawShift = 64 - 15;
static_assert(kRandomDrawMax == (1 << 15) - 1, "a draw is 15 bits");

}  // namespace

RaceRandom::RaceRandom(uint32_t seed) { reseed(seed); }

void RaceRandom::reseed(uint32_t seed) { state_ = seed; }

int32_t RaceRandom::draw()
{
    state_ += kGoldenStep;
    uint64_t z = state_;
    z = (z ^ (z >> kShiftFirst)) * kMixFirst;
    z = (z ^ (z >> kShiftSecond)) * kMixSecond;
    z ^= z >> kShiftLast;
    return int32_t(z >> kDrawShift);
}

float RaceRandom::floatBetween(float a, float b) { return RandomFloatFromDraw(a, b, draw()); }

int32_t RaceRandom::intBetween(int32_t a, int32_t b) { return RandomIntFromDraw(a, b, draw()); }
