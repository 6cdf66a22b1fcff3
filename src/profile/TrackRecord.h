#pragma once

#include <cstdint>
#include <string>

// The player's bests with one ship on one track against one difficulty's
// field, over every standard race they drove there to the finish themselves.
struct TrackRecord {
    std::string track;             // "track1"...
    std::string ship;              // "ekiben"...
    double bestLapSeconds = 0.0;   // the fastest lap of any of those races
    double bestRaceSeconds = 0.0;  // the fastest whole race
    int32_t bestPlacing = 0;       // the best finishing place, 1 = first
    int64_t races = 0;             // races finished
    std::string date;              // when a best last improved, UTC, "2024-05-01T18:30:00Z"
    std::string difficulty = "normal";  // the field's: "easy", "normal" or "hard"
    bool assisted = false;  // a best shown was set in a race with a driving assist
};
