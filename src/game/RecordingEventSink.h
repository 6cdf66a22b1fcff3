#pragma once

#include "game/RaceEvent.h"
#include "game/RaceEventSink.h"

#include <vector>

// Keeps every event of a race in the order it came, for a race that shows
// nothing and for the tests that read what the rules raised.
class RecordingEventSink : public RaceEventSink {
public:
    // Appends `event`.
    void take(const RaceEvent& event) override { events_.push_back(event); }
    // Every event so far, first to last.
    const std::vector<RaceEvent>& events() const { return events_; }
    // The events of kind `kind`, in order.
    std::vector<RaceEvent> ofKind(RaceEvent::Kind kind) const;
    // Forgets the events kept so far.
    void clear() { events_.clear(); }

private:
    std::vector<RaceEvent> events_;
};
