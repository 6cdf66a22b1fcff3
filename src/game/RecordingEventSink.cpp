/*
 * Picks events of one kind out of the record as copies, which stay valid after the record is
 * cleared.
 */
#include "game/RecordingEventSink.h"

#include <algorithm>
#include <iterator>

std::vector<RaceEvent> RecordingEventSink::ofKind(RaceEvent::Kind kind) const
{
    std::vector<RaceEvent> chosen;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(chosen),
                 [kind](const RaceEvent& event) { return event.kind == kind; });
    return chosen;
}
