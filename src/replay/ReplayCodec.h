#pragma once

#include "replay/Replay.h"

#include <cstddef>
#include <optional>
#include <string>

// The replay file: binary, little-endian, field by field (see the README's
// "Replays" for the layout). Reading trusts nothing in the file: every count
// is checked against its limit and the bytes left before anything is
// allocated, and a file that is damaged, cut short, from another program or
// a newer format is refused with the reason.
class ReplayCodec {
public:
    // The first bytes of every replay.
    static constexpr const char* kMagic = "HOVRPLAY";
    static constexpr std::size_t kMagicBytes = 8;
    // The layout written: version 2 adds the race's setup after the flags,
    // version 3 the brake's runs after the inputs'.
    static constexpr uint32_t kFormatVersion = 3;
    // The first layout with the race's setup, and the first with the brake.
    static constexpr uint32_t kSetupFormatVersion = 2;
    static constexpr uint32_t kBrakeFormatVersion = 3;
    // The oldest layout still read; its races were all the default setup.
    static constexpr uint32_t kOldestFormatVersion = 1;
    // The longest race a replay holds: one hour of ticks at 60 a second.
    static constexpr int32_t kMostTicks = 60 * 60 * 60;
    // No replay of an hour comes near this many bytes.
    static constexpr std::size_t kMostFileBytes = 16u << 20;
    // The game version's text is at most this long.
    static constexpr std::size_t kLongestVersion = 32;

    // The file's bytes for `replay`.
    static std::string encode(const Replay& replay);
    // The replay in `bytes`, or nothing with a one-line reason in `problem`.
    static std::optional<Replay> decode(const std::string& bytes, std::string& problem);
    // Reads and decodes the file at `path`; the reason names the file.
    static std::optional<Replay> readFile(const std::string& path, std::string& problem);
    // Writes `replay` to `path` through a staged file; false with the reason.
    static bool writeFile(const std::string& path, const Replay& replay, std::string& problem);
};
