#pragma once

#include <optional>

class JsonObject;
class RecordsStore;
class Simulator;

// Watches the race for its finish and then counts it once for the records,
// when the player drove it from the start; says in the run report whether it
// set a record.
class RaceRecorder {
public:
    // Records go to `records`, which outlives the recorder.
    explicit RaceRecorder(RecordsStore& records);

    // Called after every update tick: the first time the simulation is
    // finished, its results are counted (at the current UTC time).
    void update(const Simulator& simulator);
    // Whether the finished race set a record; nothing before the finish.
    std::optional<bool> setRecord() const { return setRecord_; }
    // Watches a new race: a program that runs one race after another counts
    // each of them.
    void startNewRace() { setRecord_.reset(); }
    // Adds "record": true|false to a race's results in the run report.
    void addTo(JsonObject& race) const;

private:
    RecordsStore& records_;
    std::optional<bool> setRecord_;
};
