// The key names a player reads on screen, beside the names the settings
// file keeps: every kind of key the bindings can take.
#include "input/KeyNames.h"

#include <SDL.h>
#include <SDL_keysym.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(KeyNamesTest, ReadableNamesSayWhatTheKeyIsAndTheStoredNamesStay)
{
    struct Case {
        int32_t key;
        const char* stored;    // as settings.json keeps it
        const char* readable;  // as the screens show it
    };
    const Case cases[] = {
        {SDLK_UP, "up", "Up arrow"},          {SDLK_LEFT, "left", "Left arrow"},
        {SDLK_KP8, "[8]", "keypad 8"},        {SDLK_KP_PERIOD, "[.]", "keypad ."},
        {SDLK_KP_ENTER, "enter", "keypad Enter"}, {SDLK_SPACE, "space", "Space"},
        {SDLK_w, "w", "W"},                   {SDLK_7, "7", "7"},
        {SDLK_LEFTBRACKET, "[", "["},         {SDLK_RCTRL, "right ctrl", "Right Ctrl"},
        {SDLK_PAGEUP, "page up", "Page Up"},  {SDLK_F7, "f7", "F7"},
        {SDLK_MODE, "alt gr", "AltGr"},       {SDLK_WORLD_5, "world 5", "international key 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyNames::nameOf(c.key), c.stored) << c.readable;
        EXPECT_EQ(KeyNames::readableNameOf(c.key), c.readable) << c.stored;
        EXPECT_EQ(KeyNames::keyNamed(c.stored), c.key) << "the stored name still reads back: " << c.stored;
    }
    EXPECT_EQ(KeyNames::readableNameOf(SDLK_UNKNOWN), "") << "no name, no text";
}

// The names are SDL's own: a file written with the names SDL shows (or that
// the Options screen will show) binds the key SDL reports for them.
TEST(KeyNamesTest, AreTheNamesSDLGivesEveryKey)
{
    ASSERT_EQ(::setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    int named = 0;
    for (int32_t key = SDLK_FIRST; key < SDLK_LAST; ++key) {
        const std::string sdlName = SDL_GetKeyName(SDLKey(key));
        if (sdlName == "unknown key") {
            EXPECT_EQ(KeyNames::nameOf(key), "") << key;
            continue;
        }
        ++named;
        EXPECT_EQ(KeyNames::nameOf(key), sdlName) << key;
        EXPECT_EQ(KeyNames::keyNamed(sdlName), key) << sdlName;
    }
    SDL_Quit();
    ::unsetenv("SDL_VIDEODRIVER");
    EXPECT_GT(named, 200);
    EXPECT_EQ(KeyNames::keyNamed("Page Up"), SDLK_PAGEUP);
    EXPECT_EQ(KeyNames::keyNamed("unknown key"), std::nullopt);
    EXPECT_EQ(KeyNames::keyNamed(""), std::nullopt);
    EXPECT_EQ(KeyNames::keyNamed("world 96"), std::nullopt);
}

}  // namespace
