#pragma once

#include <cstdint>
#include <random>
#include <vector>

// Presses and releases the game's keys at random, one decision per update
// tick, for soak runs: every driving key and every function key the game
// handles, never Escape. Its presses go through handleSyntheticKey, so an
// autopilot keeps driving alongside them.
class RandomKeyPresser {
public:
    // On average one key changes every this many ticks.
    static constexpr int32_t kTicksPerChange = 20;

    // Keys drawn from a generator seeded with `seed`, so a run can be repeated.
    explicit RandomKeyPresser(uint32_t seed);
    // One tick: perhaps presses a key that is up or releases one that is down.
    void update();
    // The keys it may press, as SDL 1.2 key symbols.
    static const std::vector<int32_t>& keys();
    // Key changes made so far.
    uint64_t changes() const { return changes_; }

private:
    std::mt19937 generator_;
    std::vector<bool> down_;
    uint64_t changes_ = 0;
};
