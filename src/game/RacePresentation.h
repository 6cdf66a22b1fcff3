#pragma once

#include "game/RaceEventSink.h"

// The windowed race's answer to its events, at the moment each is raised:
// plays the sound, posts the message to the display's slot, sets the
// camera's field of view (and its projection, only when it changed), sizes
// both exhaust flames and tells the display of a lap change. It acts on what
// the race globals `fire`, `fire2` and `hud` and the scene's camera point at
// then; what is not there is skipped.
class RacePresentation : public RaceEventSink {
public:
    // Plays or shows `event`.
    void take(const RaceEvent& event) override;

private:
    static void lookWith(float fovDegrees);
    static void sizeFlames(float size);
    static void showLapChange(const RaceEvent& event);
};
