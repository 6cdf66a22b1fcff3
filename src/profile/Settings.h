#pragma once

#include "engine/RenderQuality.h"
#include "game/RaceSetup.h"
#include "input/Gamepad.h"
#include "input/KeyBindings.h"
#include "platform/Resolution.h"

#include <cstdint>
#include <optional>
#include <string>

// The player's settings as settings.json holds them. A value the file does
// not set stays unset here, and the game then does what it does without the
// file; command-line options win over what the file sets.
struct Settings {
    std::optional<Resolution> windowSize;  // else resolution.txt, else the desktop's size
    std::optional<bool> fullScreen;        // else full screen (--windowed always opens a window)
    std::optional<bool> vsync;             // else synchronised (-vN decides when given)
    std::optional<RenderQuality> quality;  // "high", "medium" or "low"; else high, or a software renderer's measure
    bool qualityChosenAutomatically = false;  // the quality was measured on qualityRenderer, not the player's pick
    std::optional<std::string> qualityRenderer;  // GL_RENDERER of the machine the quality was measured on
    std::optional<int32_t> effectsVolume;  // 0 (silent) to 10; else SDL_mixer's full volume
    std::optional<int32_t> musicVolume;    // 0 (silent) to 10; else SettingsStore::kDefaultMusicVolume
    KeyBindings keys;                      // the driving keys; defaults unless bound
    Gamepad::Buttons gamepad;              // the gamepad's buttons
    std::optional<bool> ghost;             // else on: the best race's ghost drives along
    std::optional<Difficulty> difficulty;  // "easy", "normal" or "hard"; else Normal, the standard field
    // "off", "brake" or "brake_and_steering" once the player chose one, or
    // once their first race settled the default below, which then no longer applies.
    std::optional<DrivingAssist> drivingAssist;

    // The assist the player's races get: the one chosen, else brake and
    // steering for a newcomer (no records yet) and off for a player with records.
    DrivingAssist drivingAssistFor(bool playerHasRecords) const
    {
        if (drivingAssist)
            return *drivingAssist;
        return playerHasRecords ? DrivingAssist::kOff : DrivingAssist::kBrakeAndSteering;
    }
};
