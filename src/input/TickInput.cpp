/*
 * Packs a tick's key counts into two-bit fields of one byte and back, with the brake passed
 * separately; counts above kMostPerKey come back as kMostPerKey.
 */
#include "input/TickInput.h"

#include <algorithm>

namespace {
constexpr int kBitsPerKey = 2;
constexpr int kThrottleShift = 0;
constexpr int kLeftShift = kThrottleShift + kBitsPerKey;
constexpr int kRightShift = kLeftShift + kBitsPerKey;
constexpr int kFireShift = kRightShift + kBitsPerKey;

uint32_t field(uint32_t count, int shift)
{
    // Clamped before the shift, since a count of 4 would spill into the next key's bits.
    return std::min(count, TickInput::kMostPerKey) << shift;
}

uint32_t count(uint8_t byte, int shift)
{
    return (uint32_t(byte) >> shift) & TickInput::kMostPerKey;
}
}  // namespace

uint8_t TickInput::packed() const
{
    // Throttle 2, left 0, right 1 and fire 5 (kept as 3) give 2 + 0 + 16 + 192 = 210.
    return uint8_t(field(throttle, kThrottleShift) | field(left, kLeftShift) | field(right, kRightShift) |
                   field(fire, kFireShift));
}

uint8_t TickInput::brakeEntries() const
{
    return uint8_t(std::min(brake, kMostPerKey));
}

TickInput TickInput::unpacked(uint8_t byte, uint32_t brake)
{
    return TickInput{count(byte, kThrottleShift), count(byte, kLeftShift), count(byte, kRightShift),
                     count(byte, kFireShift), std::min(brake, kMostPerKey)};
}

bool TickInput::operator==(const TickInput& other) const
{
    return packed() == other.packed() && brakeEntries() == other.brakeEntries();
}
