#pragma once

// The race logic that the scene drives: updated before the camera on every
// tick and rendered before the lights on every frame.
class Simulator {
public:
    virtual ~Simulator() = default;
    // One update tick of the simulation.
    virtual void update() = 0;
    // Per-frame drawing of the simulation itself, before the lights and objects.
    virtual void render() = 0;
};
