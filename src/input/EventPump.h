#pragma once

#include <cstdint>
#include <functional>

class Gamepad;

// Hands every pending SDL event to what acts on it: keys to the keyboard's
// handling, joystick events to the gamepad, the window's close request (and
// a SIGHUP, see HangUpSignal) to the normal quit.
class EventPump {
public:
    // Joystick events go to `gamepad`, which outlives the pump.
    explicit EventPump(Gamepad& gamepad);
    // Handles every event waiting in SDL's queue.
    void pump();
    // Offers every key event (SDL key symbol, true on press) to `filter`
    // first; a key it answers true for goes no further. A front end takes its
    // menu keys this way.
    void setKeyFilter(std::function<bool(int32_t key, bool down)> filter);

private:
    void key(int32_t key, bool down) const;

    Gamepad& gamepad_;
    std::function<bool(int32_t, bool)> keyFilter_;
};
