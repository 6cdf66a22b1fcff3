#pragma once

#include <cstdint>
#include <optional>
#include <string>

class JsonObject;

// The race logic that the scene drives: updated before the camera on every
// tick and rendered before the lights on every frame.
class Simulator {
public:
    virtual ~Simulator() = default;
    // One update tick of the simulation.
    virtual void update() = 0;
    // Per-frame drawing of the simulation itself, before the lights and objects.
    virtual void render() = 0;

    // The simulation has run its course (a race: the player has finished).
    virtual bool isFinished() const { return false; }
    // The name of a moment worth a picture reached since the last call
    // ("start", "halfway", "finish"), each raised once; nothing otherwise.
    virtual std::optional<std::string> takeMoment() { return std::nullopt; }
    // Adds the simulation's results to a run report.
    virtual void reportResults(JsonObject& /*results*/) const {}
    // A hash of everything that decides the rest of the run, equal in two
    // runs exactly when they are in the same state; 0 for a simulation
    // without state.
    virtual uint64_t stateHash() const { return 0; }
};
