#pragma once

#include "game/RaceSetup.h"
#include "input/TickInput.h"
#include "replay/ShipPose.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One recorded race: what started it, the keys of every update tick, a short
// state hash after every tick (to name the first tick a replay goes astray),
// how it ended, and the player's ship's path for a ghost.
struct Replay {
    // The ghost's path keeps one pose every this many ticks (10 a second).
    static constexpr int32_t kPoseEveryTicks = 6;

    std::string gameVersion;        // the game that recorded it
    int32_t track = 0;              // 0..2
    int32_t ship = 0;               // 0..4
    uint32_t seed = 0;              // the race's random seed
    bool autopilot = false;         // the computer drove (its keys are the inputs)
    RaceSetup setup;                // difficulty, laps, field and assist; a version-1 file's are the default
    std::vector<uint8_t> inputs;    // TickInput::packed() of ticks 1..N
    std::vector<uint8_t> brakes;    // TickInput::brakeEntries() of ticks 1..N; a tick past its end held none
    std::vector<uint16_t> tickHashes;  // low 16 bits of the state hash after ticks 1..N
    uint64_t finalHash = 0;         // the whole state hash after tick N
    bool finished = false;          // the player had finished by tick N
    int32_t placing = 0;            // the place then, 1..setup.lastPlacing()
    std::vector<int32_t> lapTicks;  // the laps driven by tick N, ticks each, at most setup.laps
    std::vector<ShipPose> poses;    // ticks 0, kPoseEveryTicks, ... up to N

    // The keys held in update tick `tick` (1 for the first).
    TickInput input(int32_t tick) const
    {
        const std::size_t at = std::size_t(tick - 1);
        return TickInput::unpacked(inputs[at], at < brakes.size() ? brakes[at] : 0u);
    }
    // Update ticks recorded.
    int32_t ticks() const { return int32_t(inputs.size()); }
    // What of a tick's whole state hash is kept: its low 16 bits.
    static uint16_t tickHash(uint64_t stateHash) { return uint16_t(stateHash & 0xFFFFu); }
};
