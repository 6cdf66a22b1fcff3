// What each screen of the front end lets be heard, without a window: the
// loop for the screen and the raced track, the hum's screens and the share
// of the top speed the hum follows.
#include "frontend/FrontEndSound.h"

#include "game/Playership.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Screen = FrontEndMenu::Screen;

TEST(FrontEndSoundTest, TheMenusHaveTheirLoopAndARaceItsTracks)
{
    struct Case {
        Screen screen;
        int track;
        const char* loop;
        bool hum;
    };
    const Case cases[] = {
        {Screen::kTitle, 0, "menu", false},     {Screen::kTrackChoice, 1, "menu", false},
        {Screen::kShipChoice, 2, "menu", false}, {Screen::kRecords, 0, "menu", false},
        {Screen::kOptions, 1, "menu", false},   {Screen::kResults, 2, "menu", false},
        {Screen::kRacing, 0, "track1", true},   {Screen::kRacing, 1, "track2", true},
        {Screen::kRacing, 2, "track3", true},   {Screen::kPaused, 1, "track2", false},
        {Screen::kRacing, 3, "menu", true},     {Screen::kRacing, -1, "menu", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(int(c.screen)) + ", track " + std::to_string(c.track));
        EXPECT_EQ(FrontEndSound::musicFor(c.screen, c.track), c.loop);
        EXPECT_EQ(FrontEndSound::humsOn(c.screen), c.hum);
    }
}

// Held throttle on the straight settles where thrust and drag cancel.
TEST(FrontEndSoundTest, TheHumFollowsTheShareOfTheTopSpeed)
{
    const float top = (float(Playership::kRampMax) / Playership::kThrottleDivisor + Playership::kIdleThrust) *
                      Playership::kDragDivisor;
    struct Case {
        float speed;
        double share;
    };
    const Case cases[] = {{0.0f, 0.0}, {top / 2, 0.5}, {top, 1.0}, {2 * top, 1.0}, {-1.0f, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(FrontEndSound::speedShare(c.speed), c.share, 1e-6) << "speed " << c.speed;
    EXPECT_NEAR(top, 2.04f, 1e-4f) << "units per tick";
}

}  // namespace
