#pragma once

class Gamepad;

// Hands every pending SDL event to what acts on it: keys to the keyboard's
// handling, joystick events to the gamepad, the window's close request to the
// normal quit.
class EventPump {
public:
    // Joystick events go to `gamepad`, which outlives the pump.
    explicit EventPump(Gamepad& gamepad);
    // Handles every event waiting in SDL's queue.
    void pump();

private:
    Gamepad& gamepad_;
};
