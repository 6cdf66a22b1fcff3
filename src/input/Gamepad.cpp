#include "input/Gamepad.h"

#include "input/Keyboard.h"

#include <SDL.h>

#include <utility>

namespace {

// SDL numbers the first joystick, axis and hat 0; the horizontal axis is 0.
constexpr int kFirstJoystick = 0;
constexpr Uint8 kSteeringAxis = 0;
constexpr Uint8 kVerticalAxis = 1;
constexpr Uint8 kSteeringHat = 0;

int32_t hatLean(Uint8 value, Uint8 negative, Uint8 positive)
{
    if (value & negative)
        return -1;
    return (value & positive) ? 1 : 0;
}

}  // namespace

Gamepad::Gamepad() : Gamepad(Buttons{}) {}

Gamepad::Gamepad(Buttons buttons) : buttons_(buttons) {}

Gamepad::~Gamepad()
{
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

void Gamepad::setMenus(std::function<bool()> shown, std::function<void(int32_t key)> press)
{
    menusShown_ = std::move(shown);
    menuPress_ = std::move(press);
}

bool Gamepad::menusShown() const
{
    return menusShown_ && menuPress_ && menusShown_();
}

bool Gamepad::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        if (event.jaxis.which == kFirstJoystick)
            axis(event.jaxis.axis, event.jaxis.value);
        return event.jaxis.which == kFirstJoystick;
    case SDL_JOYHATMOTION:
        if (event.jhat.which == kFirstJoystick && event.jhat.hat == kSteeringHat)
            hat(event.jhat.value);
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

// On a menu nothing drives: what the race's ship held is let go, and a push
// there does not take the attract race's ship over.
void Gamepad::axis(uint8_t number, int32_t value)
{
    const bool driving = !menusShown();
    if (number == kSteeringAxis) {
        lean(across_.stick, stickLean(across_.stick, value), SDLK_LEFT, SDLK_RIGHT);
        steer(stickLeft_, driving && value < -kStickDeadZone);
        steer(stickRight_, driving && value > kStickDeadZone);
    } else if (number == kVerticalAxis) {
        lean(along_.stick, stickLean(along_.stick, value), SDLK_UP, SDLK_DOWN);
    }
}

void Gamepad::hat(uint8_t value)
{
    const bool driving = !menusShown();
    lean(across_.hat, hatLean(value, SDL_HAT_LEFT, SDL_HAT_RIGHT), SDLK_LEFT, SDLK_RIGHT);
    lean(along_.hat, hatLean(value, SDL_HAT_UP, SDL_HAT_DOWN), SDLK_UP, SDLK_DOWN);
    steer(hatLeft_, driving && (value & SDL_HAT_LEFT) != 0);
    steer(hatRight_, driving && (value & SDL_HAT_RIGHT) != 0);
}

// A lean is followed whether or not a menu is shown, so that a stick already
// held when a menu comes up makes no move until it is pushed afresh.
void Gamepad::lean(int32_t& current, int32_t now, int32_t negativeKey, int32_t positiveKey)
{
    const bool pushed = now != 0 && now != current;
    current = now;
    if (pushed && menusShown())
        menuPress_(now < 0 ? negativeKey : positiveKey);
}

// Past kMenuPush it leans; it stays leaning until back inside the dead zone.
int32_t Gamepad::stickLean(int32_t before, int32_t value)
{
    if (value <= -kMenuPush || (before < 0 && value < -kStickDeadZone))
        return -1;
    if (value >= kMenuPush || (before > 0 && value > kStickDeadZone))
        return 1;
    return 0;
}

// The stick and the d-pad steer alike: a side is held while either holds it,
// so letting one go while the other still leans keeps the turn.
void Gamepad::steer(bool& source, bool held)
{
    source = held;
    const bool left = stickLeft_ || hatLeft_;
    const bool right = stickRight_ || hatRight_;
    if (left != leftHeld_)
        handleDrivingInput(kKeyCodeLeft, left);
    if (right != rightHeld_)
        handleDrivingInput(kKeyCodeRight, right);
    leftHeld_ = left;
    rightHeld_ = right;
}

void Gamepad::button(int32_t number, bool down)
{
    if (menusShown())
        menuButton(number, down);
    else
        drivingButton(number, down);
}

// Start keeps its hook on a menu (it resumes a paused race), also when the
// player has put it on the button that is Return or Escape there; a button
// let go there still lets go what it held in the race.
void Gamepad::menuButton(int32_t number, bool down)
{
    if (!down)
        drivingButton(number, false);
    else if (number == buttons_.start && startAction_)
        startAction_();
    else if (number == kMenuReturnButton)
        menuPress_(SDLK_RETURN);
    else if (number == kMenuEscapeButton)
        menuPress_(SDLK_ESCAPE);
}

void Gamepad::drivingButton(int32_t number, bool down)
{
    if (number == buttons_.throttle)
        handleDrivingInput(kKeyCodeUp, down);
    else if (number == buttons_.fire)
        handleDrivingInput(kKeyCodeSpace, down);
    else if (number == buttons_.brake)
        handleDrivingInput(kKeyCodeDown, down);
    else if (number == buttons_.start && down && startAction_)
        startAction_();
}
