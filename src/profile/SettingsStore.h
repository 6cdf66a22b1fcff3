#pragma once

#include "profile/PlayerFile.h"
#include "profile/Settings.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// settings.json: read once when made (a damaged file is set aside and the
// defaults used), written safely by save(). Members the game does not know
// are kept as they are and written back, so a newer game's settings survive
// an older one. Every member is optional:
//   "window": {"width": W, "height": H, "full_screen": true|false}
//   "vsync": true|false, "ghost": true|false, "quality": "high"|"medium"|"low", "effects_volume": 0..10,
//   "music_volume": 0..10,
//   "quality_chosen_automatically": true, "quality_renderer": "<GL_RENDERER>" (a measured quality)
//   "keys": {"throttle"|"left"|"right"|"fire": "<SDL key name>"}
//   "gamepad": {"throttle"|"fire"|"start": <button 0..255>}
class SettingsStore {
public:
    // The largest window side accepted, pixels.
    static constexpr int32_t kLargestWindowSide = 16384;
    // The effects and music volumes' range: silent to SDL_mixer's full volume.
    static constexpr int32_t kLoudestVolume = 10;
    // The music's volume while the settings set none: a little under the effects.
    static constexpr int32_t kDefaultMusicVolume = 6;

    // Reads the file at `path`; a missing one gives the defaults silently.
    explicit SettingsStore(const std::string& path);

    // The settings in force.
    const Settings& settings() const { return settings_; }
    // Replaces the settings in force (the Options screen); save() writes them.
    void change(const Settings& settings);
    // Writes the settings in force to the file; false when not saved.
    bool save();
    // The file.
    const PlayerFile& file() const { return file_; }

    // Why a parsed settings document cannot be used, or nothing.
    static std::optional<std::string> problemIn(const nlohmann::ordered_json& document);
    // The settings of a document problemIn() accepts.
    static Settings fromDocument(const nlohmann::ordered_json& document);
    // `base` (the document read, unknown members and all) with `settings`
    // written over it; unset values are removed.
    static nlohmann::ordered_json toDocument(const Settings& settings,
                                             nlohmann::ordered_json base = nlohmann::ordered_json::object());

private:
    PlayerFile file_;
    nlohmann::ordered_json document_ = nlohmann::ordered_json::object();
    Settings settings_;
};
