/*
 * Works out which driving action a key does, from one optional bound key per action laid over a
 * table of default keys. keysFor settles an action's current keys, drivingCode searches those
 * lists, and codeFor turns the matching action into the code that is stored while the key is held.
 * bind stores any key it is given, so asking isFixed beforehand is up to the caller.
 */
#include "input/KeyBindings.h"

#include "input/Keyboard.h"

#include <SDL_keysym.h>

#include <algorithm>

namespace {

constexpr std::size_t indexOf(KeyBindings::Action action)
{
    return std::size_t(action);
}

// Rows stand in the order Action declares its values, because indexOf uses the enum value as the
// row number.
const std::array<std::vector<int32_t>, KeyBindings::kActions.size()>& defaultKeys()
{
    static const std::array<std::vector<int32_t>, KeyBindings::kActions.size()> keys = {{
        {SDLK_UP, SDLK_KP8}, {SDLK_LEFT, SDLK_KP4}, {SDLK_RIGHT, SDLK_KP6}, {SDLK_SPACE}, {SDLK_DOWN, SDLK_KP2}}};
    return keys;
}

constexpr int32_t kFixedKeys[] = {SDLK_ESCAPE, SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F8};

}  // namespace

void KeyBindings::bind(Action action, int32_t key)
{
    bound_[indexOf(action)] = key;
}

std::optional<int32_t> KeyBindings::boundKey(Action action) const
{
    return bound_[indexOf(action)];
}

// The brake came after players had bound the other actions to any key that
// did not drive, the down arrow and keypad 2 included: a default brake key
// bound to another action stays that action's, and the brake keeps the rest.
std::vector<int32_t> KeyBindings::keysFor(Action action) const
{
    if (const auto key = bound_[indexOf(action)])
        return {*key};
    std::vector<int32_t> keys = defaultKeys()[indexOf(action)];
    // Trims the copy, never the shared defaults. With fire bound to SDLK_DOWN the brake keeps only
    // SDLK_KP2; with both keys bound elsewhere the list is empty and no key brakes.
    if (action == Action::kBrake)
        keys.erase(std::remove_if(keys.begin(), keys.end(), [this](int32_t key) { return isBound(key); }), keys.end());
    return keys;
}

bool KeyBindings::isBound(int32_t key) const
{
    // An action without a binding holds an empty optional, which never equals one holding a key.
    return std::find(bound_.begin(), bound_.end(), std::optional<int32_t>(key)) != bound_.end();
}

int32_t KeyBindings::drivingCode(int32_t key) const
{
    // The first action in kActions order whose list holds the key decides the code.
    for (const Action action : kActions) {
        const std::vector<int32_t> keys = keysFor(action);
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            return codeFor(action);
    }
    return 0;
}

bool KeyBindings::isFixed(int32_t key)
{
    return std::find(std::begin(kFixedKeys), std::end(kFixedKeys), key) != std::end(kFixedKeys);
}

int32_t KeyBindings::codeFor(Action action)
{
    switch (action) {
    case Action::kThrottle:
        return kKeyCodeUp;
    case Action::kLeft:
        return kKeyCodeLeft;
    case Action::kRight:
        return kKeyCodeRight;
    case Action::kFire:
        return kKeyCodeSpace;
    case Action::kBrake:
        return kKeyCodeDown;
    }
    return 0;
}

const char* KeyBindings::nameOf(Action action)
{
    switch (action) {
    case Action::kThrottle:
        return "throttle";
    case Action::kLeft:
        return "left";
    case Action::kRight:
        return "right";
    case Action::kFire:
        return "fire";
    case Action::kBrake:
        return "brake";
    }
    return "";
}
