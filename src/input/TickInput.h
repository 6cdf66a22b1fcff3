#pragma once

#include <cstdint>

// The driving keys one update tick read: how many held entries of each (the
// up arrow and keypad 8 held together count twice, and the ship's ramps feel
// both), up to kMostPerKey. The four keys of the first races pack into one
// byte; the brake, which came later, is kept beside it.
struct TickInput {
    // Entries counted per key; more are kept as this many.
    static constexpr uint32_t kMostPerKey = 3;

    uint32_t throttle = 0;  // up entries
    uint32_t left = 0;      // left entries
    uint32_t right = 0;     // right entries
    uint32_t fire = 0;      // fire entries
    uint32_t brake = 0;     // brake entries

    // Two bits a key, throttle lowest; the brake is not in it.
    uint8_t packed() const;
    // The brake's entries as a replay keeps them, up to kMostPerKey.
    uint8_t brakeEntries() const;
    // The input that packed() gave `byte`, with `brake` brake entries.
    static TickInput unpacked(uint8_t byte, uint32_t brake = 0);
    // Same keys, same counts (as far as they are kept).
    bool operator==(const TickInput& other) const;
};
