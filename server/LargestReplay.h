#pragma once

#include "game/RaceNames.h"
#include "game/RaceSetup.h"
#include "replay/Replay.h"
#include "replay/ReplayCodec.h"

#include <cstddef>
#include <cstdint>

// The largest file the game's replay reader accepts, worked out from its
// layout: the longest race it holds (an hour of ticks, whatever the laps) with
// every tick's keys and brake differing from the tick before (each a run of
// its own: a value byte and a one-byte length), a state hash per tick, nine
// lap times and a ghost's pose every few ticks. Anything larger is no replay,
// so the server refuses it before reading it in.
namespace LargestReplay {

// Bytes a number takes as the file's 7-bits-a-byte varint.
constexpr std::size_t varintBytes(std::uint64_t value)
{
    std::size_t bytes = 1;
    for (; value > 0x7Fu; value >>= 7)
        ++bytes;
    return bytes;
}

constexpr std::size_t ticks = std::size_t(ReplayCodec::kMostTicks);
// Magic, format version, the game version's length and text, track, ship, seed, flags, the setup's four bytes, ticks.
constexpr std::size_t headerBytes =
    ReplayCodec::kMagicBytes + 2 + 1 + ReplayCodec::kLongestVersion + 1 + 1 + 4 + 1 + 4 + 4;
// A run count, then a value byte and a length of one for every tick.
constexpr std::size_t runBytes = varintBytes(ticks) + ticks * (1 + varintBytes(1));
// The keys' runs and the brake's.
constexpr std::size_t inputBytes = 2 * runBytes;
constexpr std::size_t tickHashBytes = 2 * ticks;
// The final hash, the finish flag, the placing, the lap count and every lap's ticks.
constexpr std::size_t outcomeBytes = 8 + 1 + 1 + 1 + 4 * std::size_t(RaceSetup::kMostLaps);
// The pose interval, the pose count and six floats a pose, one at tick 0 and every interval after.
constexpr std::size_t poseBytes = 2 + 4 + (ticks / std::size_t(Replay::kPoseEveryTicks) + 1) * 6 * 4;

// The whole file: 2,160,141 bytes (about 2.1 MB).
constexpr std::size_t bytes = headerBytes + inputBytes + tickHashBytes + outcomeBytes + poseBytes;

} // namespace LargestReplay
