#pragma once

#include "frontend/FrontEndMenu.h"

#include <string>

// What the front end lets be heard beside the race's own effects: the menus'
// music over the menus and the results, the raced track's music over its
// race (paused too), and the engine's hum while a race runs on screen. The
// race started without the front end hears none of it.
class FrontEndSound {
public:
    // The music loop over the menus.
    static constexpr const char* kMenuLoop = "menu";

    // The loop for `screen` with track `track` (0..kTrackCount−1) raced behind it.
    static std::string musicFor(FrontEndMenu::Screen screen, int track);
    // True on the screens the engine's hum sounds on.
    static bool humsOn(FrontEndMenu::Screen screen);
    // The share of the top speed (held throttle, on the straight) that `speed`
    // units per tick is, kept within 0..1.
    static double speedShare(float speed);
    // Plays what `screen` lets be heard; `speed` is the player's ship's, units per tick.
    static void play(FrontEndMenu::Screen screen, int track, float speed);
    // Stops the music and the hum.
    static void silence();
};
