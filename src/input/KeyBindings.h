#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Which keyboard keys drive: throttle, steering, fire and brake. By default
// the arrows and keypad 8/4/6/2 drive and space fires, as they always have;
// binding an action to a key replaces all of that action's default keys, so
// the old ones no longer drive. The brake only slows a ship whose race has a
// driving assist on; without one it is held and does nothing. Escape and the
// debug function keys are fixed and cannot be bound.
class KeyBindings {
public:
    // What a driving key does.
    enum class Action { kThrottle, kLeft, kRight, kFire, kBrake };
    // The actions, in the order settings list them.
    static constexpr std::array<Action, 5> kActions = {Action::kThrottle, Action::kLeft, Action::kRight, Action::kFire,
                                                       Action::kBrake};

    // The keyboard as it always was.
    KeyBindings() = default;

    // `key` (an SDL key symbol) alone does `action` from now on.
    void bind(Action action, int32_t key);
    // The one key the action was bound to, or nothing while it keeps its defaults.
    std::optional<int32_t> boundKey(Action action) const;
    // The keys that do `action` now: the bound one, else its defaults (the
    // brake's without those another action is bound to).
    std::vector<int32_t> keysFor(Action action) const;
    // The code a key stores in pressedKeys (kKeyCodeUp...), or 0 for a key
    // that does not drive.
    int32_t drivingCode(int32_t key) const;
    // A key no action may be bound to: Escape and the debug function keys.
    static bool isFixed(int32_t key);
    // The code in pressedKeys that an action stands for.
    static int32_t codeFor(Action action);
    // "throttle", "left", "right", "fire" or "brake".
    static const char* nameOf(Action action);

private:
    bool isBound(int32_t key) const;

    std::array<std::optional<int32_t>, kActions.size()> bound_{};
};
