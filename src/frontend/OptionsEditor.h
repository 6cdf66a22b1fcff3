#pragma once

#include "game/RaceSetup.h"
#include "input/KeyBindings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Gamepad;
class SettingsStore;

// The options screen's work on the player's settings: one line per option
// with its value, stepping and toggling them, and binding a driving key. Every
// change is saved at once; the volumes and the keys apply at once, the window,
// its mode and vertical sync from the next start.
class OptionsEditor {
public:
    // The options in screen order, as the front end's menu lists them.
    enum class Option {
        kVolume,
        kMusicVolume,
        kQuality,
        kWindowSize,
        kFullScreen,
        kVsync,
        kThrottleKey,
        kLeftKey,
        kRightKey,
        kFireKey,
        kPadThrottle,
        kPadFire,
        kPadStart,
        kGhost,
        kDifficulty,
        kDrivingAssist,
        kBrakeKey,
        kPadBrake,
    };
    // The window sizes the options offer, pixels.
    struct WindowSize {
        int32_t width;
        int32_t height;
    };

    // Edits `settings`; the gamepad's buttons go to `gamepad` as they change
    // when one is given. Both outlive the editor. `playerHasRecords` says
    // whether the player has records yet, which the driving assist's default
    // follows; without it the player has none.
    explicit OptionsEditor(SettingsStore& settings, Gamepad* gamepad = nullptr,
                           std::function<bool()> playerHasRecords = {});

    // "Effects volume: 7" and so on, one line per option, in screen order.
    std::vector<std::string> lines() const;
    // Steps option `index` down (−1) or up (+1); a key option does nothing.
    void step(int index, int direction);
    // Return on option `index`: toggles a switch, steps a choice on, or for a
    // key option answers the action whose key the next key press binds.
    std::optional<KeyBindings::Action> choose(int index);
    // Binds `key` (an SDL key symbol) to `action`; an error text when the key
    // cannot drive that way (a fixed key, or one another action uses).
    std::optional<std::string> bind(KeyBindings::Action action, int32_t key);

private:
    void stepVolume(int direction);
    void stepMusicVolume(int direction);
    void stepQuality(int direction);
    void stepWindowSize(int direction);
    void stepButton(Option option, int direction);
    void stepDifficulty(int direction);
    void stepDrivingAssist(int direction);
    DrivingAssist drivingAssist() const;
    void apply();
    std::string keysText(KeyBindings::Action action) const;

    SettingsStore& store_;
    Gamepad* gamepad_;
    std::function<bool()> playerHasRecords_;
};
