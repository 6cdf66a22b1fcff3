// The key names a player reads on screen, beside the names the settings
// file keeps: every kind of key the bindings can take.
#include "input/KeyNames.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>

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

}  // namespace
