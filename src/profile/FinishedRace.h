#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A race the player drove to the finish themselves, as the run report's race
// object describes it: the only kind of race that counts for the records.
struct FinishedRace {
    std::string track;              // "track1"...
    std::string ship;               // "ekiben"...
    std::vector<double> lapTimes;   // seconds, every lap driven
    double raceSeconds = 0.0;       // the whole race
    int32_t placing = 0;            // 1 = first
    std::string difficulty = "normal";  // the field's, as the records keep it
    bool assisted = false;              // driven with a driving assist

    // The race in a report's race object, or nothing when it is unfinished,
    // was driven by the autopilot (even only at the start) or does not hold
    // together (no laps, a time that is not positive, an unknown track).
    static std::optional<FinishedRace> fromReport(const nlohmann::ordered_json& race);
    // The fastest lap (0 without laps).
    double bestLap() const;
};
