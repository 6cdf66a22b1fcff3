/*
 * Chooses what is heard from the screen shown and the track: play() sets the music first, then
 * either stops the hum or starts it and sets its strength from the speed. The class keeps no state
 * of its own.
 */
#include "frontend/FrontEndSound.h"

#include "game/PathPlan.h"
#include "game/RaceNames.h"
#include "platform/EngineHum.h"
#include "platform/MusicPlayer.h"

#include <algorithm>

namespace {

using Screen = FrontEndMenu::Screen;

bool raceOnScreen(Screen screen)
{
    return screen == Screen::kRacing || screen == Screen::kPaused;
}

}  // namespace

std::string FrontEndSound::musicFor(FrontEndMenu::Screen screen, int track)
{
    // A track number outside the table also falls back to the menu loop, so the index below stays
    // in range.
    if (!raceOnScreen(screen) || track < 0 || track >= int(kTrackCount))
        return kMenuLoop;
    return kTrackNames[std::size_t(track)];
}

bool FrontEndSound::humsOn(FrontEndMenu::Screen screen)
{
    return screen == Screen::kRacing;
}

double FrontEndSound::speedShare(float speed)
{
    return std::clamp(double(speed / PathPlan::kTopSpeed), 0.0, 1.0);
}

void FrontEndSound::play(FrontEndMenu::Screen screen, int track, float speed)
{
    MusicPlayer::play(musicFor(screen, track));
    // A paused race keeps its track's music but loses the hum.
    if (!humsOn(screen)) {
        EngineHum::stop();
        return;
    }
    EngineHum::start();
    EngineHum::follow(speedShare(speed));
}

void FrontEndSound::silence()
{
    MusicPlayer::stop();
    EngineHum::stop();
}
