#pragma once

#include <array>
#include <cstddef>

// The ship models, indexed by the ship number (-s).
inline constexpr std::size_t kShipModelCount = 5;
inline constexpr std::array<const char*, kShipModelCount> kShipModels = {"ekiben", "f2", "f14", "hoverbug", "speeder"};

// The circuits, indexed by the track number (-t).
inline constexpr std::size_t kTrackCount = 3;
inline constexpr std::array<const char*, kTrackCount> kTrackNames = {"track1", "track2", "track3"};
