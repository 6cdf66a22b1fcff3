#pragma once

#include <cstdint>
#include <string>

// Something the race's rules want the player to see or hear, handed to the
// race's event sink at the moment it happens. The rules never play, post or
// draw anything themselves, so that a race without a window runs the same
// rules and keeps the same record of what happened.
struct RaceEvent {
    enum class Kind {
        kSound,         // `text` names the sound effect
        kMessage,       // `text` is the message shown over the race
        kFieldOfView,   // `value` is the camera's vertical field of view, degrees
        kFlameSize,     // `value` is the exhaust flames' size, the ship's horizontal units per tick
        kLapStarted,    // the player's `round` began, placed `placing`
        kRaceFinished,  // the player's `round` is the finished one, placed `placing` at the line
    };

    Kind kind = Kind::kSound;
    std::string text;
    float value = 0.0f;
    int16_t round = 0;
    int16_t placing = 0;

    // Sound effect `name` plays.
    static RaceEvent sound(std::string name);
    // Message `text` is shown.
    static RaceEvent message(std::string text);
    // The camera looks with a vertical field of view of `degrees`.
    static RaceEvent fieldOfView(float degrees);
    // The exhaust flames take size `size`.
    static RaceEvent flameSize(float size);
    // The player's ship began `round` placed `placing`; the race's last line
    // crossing when `finishes`.
    static RaceEvent lapStarted(int16_t round, int16_t placing, bool finishes);

    // Same kind and the same data.
    bool operator==(const RaceEvent& other) const;
    bool operator!=(const RaceEvent& other) const { return !(*this == other); }
};

// The kind's name and the event's data, for a test's failure message.
std::string describe(const RaceEvent& event);
