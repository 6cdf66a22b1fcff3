/*
 * Builds, compares and describes the events that the race's rules raise. Each factory starts from
 * a default event and sets the kind with the data that kind uses, so unused fields stay at empty
 * text or zero. Equality can therefore compare every field without asking which ones the kind
 * uses.
 */
#include "game/RaceEvent.h"

#include <utility>

RaceEvent RaceEvent::sound(std::string name)
{
    RaceEvent event;
    event.kind = Kind::kSound;
    event.text = std::move(name);
    return event;
}

RaceEvent RaceEvent::message(std::string text)
{
    RaceEvent event;
    event.kind = Kind::kMessage;
    event.text = std::move(text);
    return event;
}

RaceEvent RaceEvent::fieldOfView(float degrees)
{
    RaceEvent event;
    event.kind = Kind::kFieldOfView;
    event.value = degrees;
    return event;
}

RaceEvent RaceEvent::flameSize(float size)
{
    RaceEvent event;
    event.kind = Kind::kFlameSize;
    event.value = size;
    return event;
}

RaceEvent RaceEvent::lapStarted(int16_t round, int16_t placing, bool finishes)
{
    RaceEvent event;
    // One call gives one event: lapStarted(4, 2, true) is a kRaceFinished with round 4 and place
    // 2, not a kLapStarted as well.
    event.kind = finishes ? Kind::kRaceFinished : Kind::kLapStarted;
    event.round = round;
    event.placing = placing;
    return event;
}

bool RaceEvent::operator==(const RaceEvent& other) const
{
    // Floats compare exactly, with no tolerance.
    return kind == other.kind && text == other.text && value == other.value && round == other.round &&
           placing == other.placing;
}

std::string describe(const RaceEvent& event)
{
    switch (event.kind) {
    case RaceEvent::Kind::kSound:
        return "sound " + event.text;
    case RaceEvent::Kind::kMessage:
        return "message " + event.text;
    case RaceEvent::Kind::kFieldOfView:
        // std::to_string prints six decimals, so two unequal values can read alike here.
        return "field of view " + std::to_string(event.value);
    case RaceEvent::Kind::kFlameSize:
        return "flame size " + std::to_string(event.value);
    case RaceEvent::Kind::kLapStarted:
        return "lap " + std::to_string(event.round) + " at place " + std::to_string(event.placing);
    case RaceEvent::Kind::kRaceFinished:
        return "finished round " + std::to_string(event.round) + " at place " + std::to_string(event.placing);
    }
    return "unknown event";
}
