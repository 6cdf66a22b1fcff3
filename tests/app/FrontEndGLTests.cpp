// The front end over the world the build generates: each race it builds
// starts afresh (its own simulation, tick 0, the countdown from "3"), the
// attract race behind the menus shows no display, a pause stops the ticks,
// the records screen lists the player's records file, and a finished race
// leads to its results.
#include "app/FrontEnd.h"

#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/HUD.h"
#include "game/Playership.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "platform/Gamepad.h"
#include "platform/Keyboard.h"
#include "platform/Preferences.h"
#include "platform/RaceRecorder.h"
#include "platform/RecordsStore.h"
#include "platform/ResourceDirectory.h"
#include "platform/Screenshot.h"
#include "platform/SettingsStore.h"
#include "platform/SimulationRegistry.h"
#include "platform/WallClock.h"
#include "support/FrontEndWorldTest.h"
#include "support/TempDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// One entry is enough here: the test below compares the screen drawn with this file against the
// screen drawn without it.
constexpr const char* kOneRecord =
    R"({"records": [{"track": "track2", "ship": "hoverbug", "best_lap_seconds": 31.5, "best_race_seconds": 96.25,)"
    R"( "best_placing": 2, "races": 3, "date": "2026-12-01T10:00:00Z"}]})";

class FrontEndGLTest : public FrontEndWorldTest {
protected:
    // A front end started over its first attract race, keeping its records in `directory`.
    FrontEnd& started(bool playerAutopilot = false)
    {
        // The callback counts how often the front end asks for the ticks to be counted afresh.
        // Tests compare the count before and after a step, because starting the attract race may
        // already have raised it.
        made(playerAutopilot, [this] { ++tickRestarts_; }).start();
        return *frontEnd_;
    }
    Screenshot drawn()
    {
        // Colour and depth are both cleared first, so nothing left from an earlier drawing can
        // show up in the pixels read back.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        frontEnd_->draw();
        return Screenshot::readBackBuffer(kWorldWindowWidth, kWorldWindowHeight);
    }
    static bool displayShown()
    {
        // This looks for the hud pointer among the scene's own objects. It tells whether the
        // display is part of the scene, not whether it changed a pixel.
        const std::vector<SceneNode*>& objects = scene->objects();
        return std::find(objects.begin(), objects.end(), hud) != objects.end();
    }

    int tickRestarts_ = 0;
};

TEST_F(FrontEndGLTest, EachRaceStartsAfreshAndTheAttractRaceShowsNoDisplay)
{
    FrontEnd& frontEnd = started();
    ASSERT_NE(scene->simulator(), nullptr);
    EXPECT_TRUE(autopilot) << "the computer drives behind the title";
    EXPECT_FALSE(displayShown()) << "no lap table or countdown behind the menus";
    tick(300);
    EXPECT_EQ(frame, 300);

    // Race → track2 → the hoverbug.
    press(SDLK_RETURN);
    // Both choosers start at index 0, so one step right gives trackNum 1, and the three steps
    // below give shipNum 3.
    press(SDLK_RIGHT);
    press(SDLK_RETURN);
    for (int k = 0; k < 3; ++k)
        press(SDLK_RIGHT);
    // Taken just before the Return that starts the race, so the later checks count one restart for
    // the new race and a second for the end of the pause.
    const int restartsBefore = tickRestarts_;
    const Simulator* attract = scene->simulator();
    press(SDLK_RETURN);
    EXPECT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kRacing);
    EXPECT_NE(scene->simulator(), attract);
    EXPECT_EQ(trackNum, 1);
    EXPECT_EQ(shipNum, 3);
    EXPECT_FALSE(autopilot);
    EXPECT_EQ(frame, 0) << "a race counts its own ticks";
    EXPECT_EQ(tickRestarts_, restartsBefore + 1) << "the loop counts the ticks afresh";
    EXPECT_TRUE(displayShown());
    EXPECT_EQ(HUD::countdownState().index, 3) << "the countdown from \"3\"";
    EXPECT_EQ(ship->round(), 0);

    // Escape pauses: no ticks run until it is pressed again.
    tick(200);
    press(SDLK_ESCAPE);
    EXPECT_FALSE(frontEnd.ticksRun());
    // These 50 ticks are asked for during the pause and must leave frame at 200. The single tick
    // after the pause then gives 201, not 251.
    tick(50);
    EXPECT_EQ(frame, 200);
    press(SDLK_ESCAPE);
    EXPECT_TRUE(frontEnd.ticksRun());
    EXPECT_EQ(tickRestarts_, restartsBefore + 2) << "the paused time is not made up for";
    tick();
    EXPECT_EQ(frame, 201);
}

TEST_F(FrontEndGLTest, TheRecordsScreenListsTheRecordsFile)
{
    started();
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    const Screenshot empty = drawn();
    // The first front end is gone before the file is written, so the second is built with the
    // record already in place.
    frontEnd_.reset();
    directory_.write("records.json", kOneRecord);
    started();
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRecords);
    const Screenshot one = drawn();
    int differing = 0;
    // The step of 4 visits each pixel once. Only its first two channels are compared, and a pixel
    // that differs in both still counts as one.
    for (std::size_t i = 0; i < one.pixels.size(); i += 4)
        differing += one.pixels[i] != empty.pixels[i] || one.pixels[i + 1] != empty.pixels[i + 1];
    EXPECT_GT(differing, 500) << "a line for the record in place of \"No records yet\"";
}

TEST_F(FrontEndGLTest, AFinishedRaceShowsItsResultsAndReturnRacesItAgain)
{
    FrontEnd& frontEnd = started(true);
    // Return three times, with no arrow key between, takes the first entry each time: Race, track
    // 0 and ship 0. The last checks expect the same pair after racing again.
    press(SDLK_RETURN);
    press(SDLK_RETURN);
    press(SDLK_RETURN);
    ASSERT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kRacing);
    ASSERT_TRUE(autopilot) << "--autopilot drives the player's races";
    // The limit turns a race that never ends into a failed assertion below instead of an endless
    // loop.
    for (int t = 0; t < 12000 && frontEnd.menu().screen() == FrontEndMenu::Screen::kRacing; ++t)
        tick();
    ASSERT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kResults);
    EXPECT_EQ(ship->round(), Playership::kFinishedRound);
    const Simulator* finished = scene->simulator();
    press(SDLK_RETURN);
    EXPECT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kRacing);
    EXPECT_NE(scene->simulator(), finished);
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(trackNum, 0);
    EXPECT_EQ(shipNum, 0);
}

}  // namespace
