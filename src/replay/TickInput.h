#pragma once

#include <cstdint>

// The driving keys one update tick read: how many held entries of each (the
// up arrow and keypad 8 held together count twice, and the ship's ramps feel
// both), up to kMostPerKey.
struct TickInput {
    // Entries counted per key; more are kept as this many.
    static constexpr uint32_t kMostPerKey = 3;

    uint32_t throttle = 0;  // up entries
    uint32_t left = 0;      // left entries
    uint32_t right = 0;     // right entries
    uint32_t fire = 0;      // fire entries

    // Two bits a key, throttle lowest.
    uint8_t packed() const;
    // The input that packed() gave `byte`.
    static TickInput unpacked(uint8_t byte);
    // Same keys, same counts.
    bool operator==(const TickInput& other) const;
};
