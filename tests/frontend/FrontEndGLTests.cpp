// The front end over the world the build generates: each race it builds
// starts afresh (its own simulation, tick 0, the countdown from "3"), the
// attract race behind the menus shows no display, a pause stops the ticks,
// the records screen lists the player's records file, and a finished race
// leads to its results.
#include "frontend/FrontEnd.h"

#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "engine/SimulationRegistry.h"
#include "game/Enemyship.h"
#include "game/HUD.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "platform/EngineHum.h"
#include "platform/MusicPlayer.h"
#include "platform/ResourceDirectory.h"
#include "platform/Screenshot.h"
#include "platform/SoundPlayer.h"
#include "platform/WallClock.h"
#include "profile/RaceRecorder.h"
#include "profile/RecordsStore.h"
#include "profile/SettingsStore.h"
#include "support/FrontEndWorldTest.h"
#include "support/TempDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* kOneRecord =
    R"({"records": [{"track": "track2", "ship": "hoverbug", "best_lap_seconds": 31.5, "best_race_seconds": 96.25,)"
    R"( "best_placing": 2, "races": 3, "date": "2026-12-01T10:00:00Z"}]})";

class FrontEndGLTest : public FrontEndWorldTest {
protected:
    // A front end started over its first attract race, keeping its records in `directory`.
    FrontEnd& started(bool playerAutopilot = false)
    {
        made(playerAutopilot, [this] { ++tickRestarts_; }).start();
        return *frontEnd_;
    }
    Screenshot drawn()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        frontEnd_->draw();
        return Screenshot::readBackBuffer(kWorldWindowWidth, kWorldWindowHeight);
    }
    static bool displayShown()
    {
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
    press(SDLK_RIGHT);
    press(SDLK_RETURN);
    for (int k = 0; k < 3; ++k)
        press(SDLK_RIGHT);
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
    EXPECT_FALSE(displayShown()) << "the pause menu's lines over the race, not under its display";
    tick(50);
    EXPECT_EQ(frame, 200);
    press(SDLK_ESCAPE);
    EXPECT_TRUE(frontEnd.ticksRun());
    EXPECT_TRUE(displayShown()) << "back with the race";
    EXPECT_EQ(tickRestarts_, restartsBefore + 2) << "the paused time is not made up for";
    tick();
    EXPECT_EQ(frame, 201);
}

// Each screen is heard as it should be: the menus' music over the menus, the
// raced track's over its race and its pause, rising countdown tones, and the
// engine's hum following the player's ship while the race runs; silence
// again, and the race's own beeps, once the front end is gone.
TEST_F(FrontEndGLTest, TheMenusAndEachRaceHaveTheirMusicAndTheRaceItsEngine)
{
    started();
    drawn();
    EXPECT_EQ(MusicPlayer::playing(), "menu");
    EXPECT_FALSE(EngineHum::running()) << "the attract race's ship is nobody's";

    // Race → track3 → the first ship.
    press(SDLK_RETURN);
    press(SDLK_RIGHT);
    press(SDLK_RIGHT);
    press(SDLK_RETURN);
    drawn();
    EXPECT_EQ(MusicPlayer::playing(), "menu") << "choosing the ship";
    const int tonesBefore = SoundPlayer::timesPlayed("countdown3"), beepsBefore = SoundPlayer::timesPlayed("three");
    press(SDLK_RETURN);
    ASSERT_EQ(trackNum, 2);
    drawn();
    EXPECT_EQ(MusicPlayer::playing(), "track3");
    EXPECT_EQ(SoundPlayer::timesPlayed("countdown3") - tonesBefore, 1) << "the countdown starts on its rising tone";
    EXPECT_EQ(SoundPlayer::timesPlayed("three") - beepsBefore, 0);
    EXPECT_TRUE(EngineHum::running());
    EXPECT_DOUBLE_EQ(EngineHum::pitch(), EngineHum::kIdlePitch) << "standing on the grid";

    pressedKeys = {kKeyTextUp};
    tick(420);
    drawn();
    const double halfway = (EngineHum::kIdlePitch + EngineHum::kTopPitch) / 2;
    EXPECT_GT(EngineHum::pitch(), halfway) << "four seconds of throttle";

    press(SDLK_ESCAPE);
    drawn();
    EXPECT_EQ(MusicPlayer::playing(), "track3") << "the pause keeps the race's music";
    EXPECT_FALSE(EngineHum::running()) << "but not its engine";
    pressedKeys.clear();

    frontEnd_.reset();
    EXPECT_EQ(MusicPlayer::playing(), "");
    EXPECT_FALSE(EngineHum::running());
    EXPECT_STREQ(HUD::countdownSound("three"), "three");
}

TEST_F(FrontEndGLTest, TheRecordsScreenListsTheRecordsFile)
{
    started();
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    const Screenshot empty = drawn();
    frontEnd_.reset();
    directory_.write("records.json", kOneRecord);
    started();
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRecords);
    EXPECT_EQ(frontEnd_->recordLines(),
              std::vector<std::string>{"> Windmill Run with the hoverbug: lap 31.50 s, race 96.25 s, best place 2, 3 races"});
    const Screenshot one = drawn();
    int differing = 0;
    for (std::size_t i = 0; i < one.pixels.size(); i += 4)
        differing += one.pixels[i] != empty.pixels[i] || one.pixels[i + 1] != empty.pixels[i + 1];
    EXPECT_GT(differing, 500) << "a line for the record in place of \"No records yet\"";
}

TEST_F(FrontEndGLTest, AFinishedRaceShowsItsResultsAndReturnRacesItAgain)
{
    FrontEnd& frontEnd = started(true);
    press(SDLK_RETURN);
    press(SDLK_RETURN);
    press(SDLK_RETURN);
    ASSERT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kRacing);
    ASSERT_TRUE(autopilot) << "--autopilot drives the player's races";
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

// One lap against the whole field, chosen under the track: the race is one
// lap long and its results say so, and that it keeps no records.
TEST_F(FrontEndGLTest, AOneLapRaceFinishesAfterItsLapAndSaysItIsNoStandardRace)
{
    FrontEnd& frontEnd = started(true);
    press(SDLK_RETURN);
    press(SDLK_DOWN);
    press(SDLK_LEFT);
    press(SDLK_LEFT);
    ASSERT_EQ(frontEnd.menu().laps(), 1);
    press(SDLK_RETURN);
    press(SDLK_RETURN);
    ASSERT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kRacing);
    EXPECT_EQ(raceSetup.laps, 1);
    EXPECT_EQ(int(enemies.size()), 8);
    for (int t = 0; t < 6000 && frontEnd.menu().screen() == FrontEndMenu::Screen::kRacing; ++t)
        tick();
    ASSERT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kResults);
    EXPECT_EQ(ship->round(), 2) << "finished after its one lap";
    const std::optional<RaceResults>& results = frontEnd.results();
    ASSERT_TRUE(results.has_value());
    EXPECT_EQ(results->lapTimes.size(), 1u);
    EXPECT_EQ(results->field.size(), 9u);
    EXPECT_EQ(results->recordLines, (std::vector<std::string>{"Normal, 1 lap, 8 computer ships", "not a standard race"}));
    EXPECT_EQ(results->assistLine, "Driving assist: brake and steering") << "a newcomer's race, and a line of its own";

    // Back to the title: the attract race is the standard race again.
    press(SDLK_ESCAPE);
    EXPECT_TRUE(raceSetup.isDefault());
}

// A computer ship taken out in the second lap: the results say the place and
// the count of racers the display said at the finish, and list all nine ships
// first to last with the player at the race's own placing.
TEST_F(FrontEndGLTest, TheResultsListTheWholeFieldAtTheRacesOwnPlacing)
{
    FrontEnd& frontEnd = started(true);
    for (int k = 0; k < 3; ++k)
        press(SDLK_RETURN);
    const Simulation* race = dynamic_cast<const Simulation*>(scene->simulator());
    ASSERT_NE(race, nullptr);
    constexpr std::size_t kTakenOut = 5;
    std::optional<int16_t> placing, racersShown;
    for (int t = 0; t < 12000 && frontEnd.menu().screen() == FrontEndMenu::Screen::kRacing; ++t) {
        if (ship->round() == 2 && enemies[kTakenOut]->enabled())
            enemies[kTakenOut]->setEnabled(false);  // as a plasma bolt does
        tick();
        if (!placing && race->isFinished()) {
            placing = race->placing();
            racersShown = hud->enemyCount();
        }
    }
    ASSERT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kResults);
    EXPECT_FALSE(displayShown()) << "neither the display's lines nor the finishing text under the table";
    ASSERT_TRUE(placing.has_value());
    const std::optional<RaceResults>& results = frontEnd.results();
    ASSERT_TRUE(results.has_value());
    EXPECT_EQ(results->placing, *placing);
    EXPECT_EQ(results->racers, *racersShown) << "\"Finished P of N\" counts as the display did";
    EXPECT_LE(results->racers, 8) << "one ship was taken out";

    ASSERT_EQ(results->order.size(), 9u) << "the whole field";
    ASSERT_EQ(results->field.size(), 9u);
    const auto player = std::find_if(results->order.begin(), results->order.end(),
                                     [](const FinishingRow& row) { return row.ship == FinishingRow::kPlayer; });
    ASSERT_NE(player, results->order.end());
    EXPECT_EQ(player - results->order.begin(), *placing - 1) << "as many ships above as the race counted ahead";
    EXPECT_EQ(player->place, *placing);
    EXPECT_TRUE(results->field[std::size_t(*placing - 1)].player) << "the player's line is highlighted";
    int expectedPlace = 1;
    bool outSeen = false;
    for (std::size_t i = 0; i < results->order.size(); ++i) {
        const FinishingRow& row = results->order[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + results->field[i].place + " " + results->field[i].ship + " " +
                     results->field[i].result);
        if (row.eliminated) {
            outSeen = true;
            EXPECT_EQ(row.place, 0);
            EXPECT_EQ(results->field[i].place, "-");
            EXPECT_EQ(results->field[i].result.rfind("eliminated, ", 0), 0u);
            continue;
        }
        EXPECT_FALSE(outSeen) << "the ships taken out come last";
        EXPECT_EQ(row.place, expectedPlace++);
        if (int(i) < *placing - 1) {
            ASSERT_TRUE(row.raceSeconds.has_value()) << "a ship ahead has finished";
            EXPECT_LE(*row.raceSeconds, results->raceSeconds + 1e-9);
        } else if (row.raceSeconds && row.ship != FinishingRow::kPlayer) {
            EXPECT_GE(*row.raceSeconds, results->raceSeconds - 1e-9);
        }
    }
    const auto takenOut = std::find_if(results->order.begin(), results->order.end(),
                                       [](const FinishingRow& row) { return row.ship == int(kTakenOut); });
    ASSERT_NE(takenOut, results->order.end());
    EXPECT_TRUE(takenOut->eliminated);
    EXPECT_EQ(takenOut->laps, 1) << "taken out on its second lap: one lap done";
}

// The player's race takes the driving assist the options show: a newcomer's
// brakes and steers, a player with records drives unassisted, and a choice
// made stands whatever the records. The attract race behind the title never has one.
TEST_F(FrontEndGLTest, ThePlayersRaceTakesTheAssistTheOptionsShow)
{
    struct Case {
        const char* what;
        const char* records;   // records.json, or null for none
        const char* settings;  // settings.json, or null for none
        DrivingAssist assist;
    };
    const Case cases[] = {
        {"a newcomer", nullptr, nullptr, DrivingAssist::kBrakeAndSteering},
        {"a player with records", kOneRecord, nullptr, DrivingAssist::kOff},
        {"a newcomer who chose the brake alone", nullptr, R"({"driving_assist": "brake"})", DrivingAssist::kBrake},
        {"a player with records who chose both", kOneRecord, R"({"driving_assist": "brake_and_steering"})",
         DrivingAssist::kBrakeAndSteering},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frontEnd_.reset();
        std::remove(directory_.file("records.json").c_str());
        std::remove(directory_.file("settings.json").c_str());
        if (c.records)
            directory_.write("records.json", c.records);
        if (c.settings)
            directory_.write("settings.json", c.settings);
        FrontEnd& frontEnd = started(true);
        EXPECT_EQ(raceSetup.assist, DrivingAssist::kOff) << "the attract race";
        for (int k = 0; k < 3; ++k)
            press(SDLK_RETURN);
        ASSERT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kRacing);
        EXPECT_EQ(raceSetup.assist, c.assist);
        EXPECT_TRUE(raceSetup.isStandard()) << "an assisted race is still the standard race";
        // Kept from the first race on, so the records it sets do not switch it off.
        const std::string kept = std::string("\"driving_assist\": \"") + RaceSetup::assistWord(c.assist) + "\"";
        EXPECT_NE(directory_.read("settings.json").find(kept), std::string::npos) << directory_.read("settings.json");
    }
}

TEST_F(FrontEndGLTest, TheRecordsScreenMarksARecordAnAssistedRaceSet)
{
    const std::string assisted = std::string(kOneRecord).replace(std::string(kOneRecord).find("}]}"), 3,
                                                                 R"(, "assisted": ["best_lap_seconds"]}]})");
    directory_.write("records.json", assisted);
    started();
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRecords);
    EXPECT_EQ(frontEnd_->recordLines(),
              std::vector<std::string>{
                  "> Windmill Run with the hoverbug: lap 31.50 s, race 96.25 s, best place 2, 3 races (assisted)"});
}

}  // namespace
