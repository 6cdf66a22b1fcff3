#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The names of the keyboard's keys, the same as SDL 1.2's SDL_GetKeyName
// gives ("w", "up", "left ctrl", "[8]" for keypad 8), so that a settings file
// written by hand and the game's own key names agree. Known without starting
// SDL, which fills its own table only when the video starts.
class KeyNames {
public:
    // The SDL key symbol of a name, letters in either case; nothing for a name
    // no key has.
    static std::optional<int32_t> keyNamed(std::string_view name);
    // The name of an SDL key symbol, empty for a symbol without one.
    static std::string nameOf(int32_t key);
    // The name a player reads on screen: "W", "Space", "Up arrow", "keypad 8",
    // "Left Ctrl"; empty for a symbol without a name. The settings file keeps
    // the names above.
    static std::string readableNameOf(int32_t key);
};
