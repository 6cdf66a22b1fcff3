#pragma once

#include "replay/Replay.h"

class Simulation;

// Writes down a race as it is run, tick by tick: the keys each tick read,
// the state it left, and the player's ship's pose for a ghost.
class ReplayRecorder {
public:
    // Starts the record of `simulation`'s race, built and not yet ticked,
    // with the game version and whether the computer drives.
    ReplayRecorder(const Simulation& simulation, bool drivenByAutopilot);
    // After every update tick, before the keys it read are let go.
    void afterTick(const Simulation& simulation);
    // The whole record, ending with `simulation`'s state now.
    Replay finished(const Simulation& simulation) const;
    // Update ticks recorded so far.
    int32_t ticks() const { return replay_.ticks(); }

private:
    void addPose();

    Replay replay_;
};
