#pragma once

#include "game/RaceEvent.h"

// Where a race hands its events, one at a time, at the moment each happens
// and in the order they happen: the windowed game plays and shows them at
// once, a race without a window may keep them.
class RaceEventSink {
public:
    virtual ~RaceEventSink() = default;
    // Receives `event`, which the race raised just now.
    virtual void take(const RaceEvent& event) = 0;
};
