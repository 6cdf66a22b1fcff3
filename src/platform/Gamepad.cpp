/*
 * Turns joystick events into the same driving input the keyboard gives. open() starts SDL's
 * joystick subsystem and its events; handleEvent() then reads the steering axis, the steering hat
 * and the buttons, and tells its caller whether the event came from the joystick it follows. Stick
 * and hat each keep their own held flags, which steer() merges into one left and one right key.
 * Buttons act as the throttle and fire keys or run the start action.
 */
#include "platform/Gamepad.h"

#include "platform/Keyboard.h"

#include <SDL.h>

namespace {

// SDL numbers the first joystick, axis and hat 0; the horizontal axis is 0.
constexpr int kFirstJoystick = 0;
constexpr Uint8 kSteeringAxis = 0;
constexpr Uint8 kSteeringHat = 0;

}  // namespace

Gamepad::Gamepad() : Gamepad(Buttons{}) {}

Gamepad::Gamepad(Buttons buttons) : buttons_(buttons) {}

Gamepad::~Gamepad()
{
    // Shutting the joystick subsystem down already frees its open joysticks, so the handle is
    // closed only while the subsystem is up.
    if (joystick_ && SDL_WasInit(SDL_INIT_JOYSTICK))
        SDL_JoystickClose(joystick_);
}

void Gamepad::open()
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0 || SDL_NumJoysticks() <= kFirstJoystick)
        return;
    joystick_ = SDL_JoystickOpen(kFirstJoystick);
    SDL_JoystickEventState(SDL_ENABLE);
}

void Gamepad::setStartAction(std::function<void()> action)
{
    startAction_ = std::move(action);
}

bool Gamepad::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        if (event.jaxis.which == kFirstJoystick && event.jaxis.axis == kSteeringAxis) {
            // Both sides are set from every reading, so a stick back within the dead zone releases
            // whichever side it held.
            steer(stickLeft_, event.jaxis.value < -kStickDeadZone);
            steer(stickRight_, event.jaxis.value > kStickDeadZone);
        }
        return event.jaxis.which == kFirstJoystick;
    case SDL_JOYHATMOTION:
        if (event.jhat.which == kFirstJoystick && event.jhat.hat == kSteeringHat) {
            steer(hatLeft_, (event.jhat.value & SDL_HAT_LEFT) != 0);
            steer(hatRight_, (event.jhat.value & SDL_HAT_RIGHT) != 0);
        }
        return event.jhat.which == kFirstJoystick;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (event.jbutton.which == kFirstJoystick)
            button(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
        return event.jbutton.which == kFirstJoystick;
    default:
        return false;
    }
}

// The stick and the d-pad steer alike: a side is held while either holds it,
// so letting one go while the other still leans keeps the turn.
void Gamepad::steer(bool& source, bool held)
{
    source = held;
    const bool left = stickLeft_ || hatLeft_;
    const bool right = stickRight_ || hatRight_;
    // Only a change of the merged state is passed on: pressing the d-pad left while the stick
    // leans left sends no second key press.
    if (left != leftHeld_)
        handleDrivingInput(kKeyCodeLeft, left);
    if (right != rightHeld_)
        handleDrivingInput(kKeyCodeRight, right);
    leftHeld_ = left;
    rightHeld_ = right;
}

void Gamepad::button(int32_t number, bool down)
{
    if (number == buttons_.throttle)
        handleDrivingInput(kKeyCodeUp, down);
    else if (number == buttons_.fire)
        handleDrivingInput(kKeyCodeSpace, down);
    else if (number == buttons_.start && down && startAction_)
        startAction_();
}
