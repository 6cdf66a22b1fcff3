// The front end's replays over the generated world: a finished race of the
// player is kept as a replay and as the best of its track and ship, the next
// race there has its ghost (unless the options switched it off), and the
// Records screen plays the best race again, which runs as it was recorded.
#include "app/FrontEnd.h"

#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/GhostShip.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "platform/Gamepad.h"
#include "platform/Keyboard.h"
#include "platform/Preferences.h"
#include "platform/RaceRecorder.h"
#include "platform/RecordsStore.h"
#include "platform/ReplayLibrary.h"
#include "platform/ResourceDirectory.h"
#include "platform/SettingsStore.h"
#include "platform/SimulationRegistry.h"
#include "platform/WallClock.h"
#include "support/FrontEndWorldTest.h"
#include "support/TempDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Three laps take the autopilot some 7000 ticks.
constexpr int kRaceTickLimit = 12000;
// The autopilot's races count for no record: the player's own one stands for them.
constexpr const char* kOneRecord =
    R"({"records": [{"track": "track1", "ship": "ekiben", "best_lap_seconds": 31.5, "best_race_seconds": 96.25,)"
    R"( "best_placing": 2, "races": 1, "date": "2026-12-01T10:00:00Z"}]})";

bool holdsAGhost(const SceneNode& node)
{
    if (dynamic_cast<const GhostShip*>(&node))
        return true;
    for (const SceneNode* child : node.children())
        if (holdsAGhost(*child))
            return true;
    return false;
}

bool ghostInTheScene()
{
    for (const SceneNode* object : scene->objects())
        if (holdsAGhost(*object))
            return true;
    return false;
}

class FrontEndReplayGLTest : public FrontEndWorldTest {
protected:
    void SetUp() override
    {
        FrontEndWorldTest::SetUp();
        directory_.write("records.json", kOneRecord);
        replays_ = std::make_unique<ReplayLibrary>(directory_.path().string());
        made(true, [] {}).keepReplays(*replays_);
        frontEnd_->start();
    }

    void tickWhileOn(FrontEndMenu::Screen screen)
    {
        for (int t = 0; t < 2 * kRaceTickLimit && frontEnd_->menu().screen() == screen; ++t)
            tick();
    }

    std::unique_ptr<ReplayLibrary> replays_;
};

TEST_F(FrontEndReplayGLTest, AFinishedRaceIsKeptDrivesTheGhostAndReplaysFromTheRecords)
{
    // Race → track1 → the ekiben, the autopilot driving (as --autopilot has it).
    for (int k = 0; k < 3; ++k)
        press(SDLK_RETURN);
    ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRacing);
    EXPECT_FALSE(ghostInTheScene()) << "no best race yet";
    tickWhileOn(FrontEndMenu::Screen::kRacing);
    ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kResults);
    EXPECT_EQ(replays_->recent().size(), 1u);
    const auto best = replays_->best(0, 0);
    ASSERT_TRUE(best.has_value());
    EXPECT_TRUE(best->finished);
    EXPECT_EQ(best->lapTicks.size(), 3u);

    // Return races again: the best race drives along as a ghost.
    press(SDLK_RETURN);
    EXPECT_TRUE(ghostInTheScene());

    // Quit to the title, the records, Return on the only record: its race.
    press(SDLK_ESCAPE);
    press(SDLK_DOWN);
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kTitle);
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRecords);
    press(SDLK_RETURN);
    ASSERT_TRUE(frontEnd_->watching());
    EXPECT_FALSE(autopilot) << "the replay's own keys drive";
    tickWhileOn(FrontEndMenu::Screen::kRacing);
    EXPECT_FALSE(frontEnd_->watching());
    EXPECT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRecords);
    const std::vector<std::string> lines = frontEnd_->recordLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "replay matched");
    EXPECT_EQ(records_->recordFor("track1", "ekiben")->races, 1) << "a watched race counts for no record";
    EXPECT_EQ(replays_->recent().size(), 1u) << "nor is it kept again";
}

TEST_F(FrontEndReplayGLTest, TheOptionsSwitchTheGhostOff)
{
    Replay replay;
    replay.track = 0;
    replay.ship = 0;
    replay.finished = true;
    replay.placing = 1;
    replay.lapTicks = {1, 1, 1};
    replay.inputs.assign(3, 0);
    replay.tickHashes.assign(3, 0);
    replay.poses.assign(1, ShipPose{});
    ASSERT_TRUE(replays_->keep(replay));
    Settings off = settings_->settings();
    off.ghost = false;
    settings_->change(off);
    for (int k = 0; k < 3; ++k)
        press(SDLK_RETURN);
    EXPECT_FALSE(ghostInTheScene());
    Settings on = settings_->settings();
    on.ghost = true;
    settings_->change(on);
    press(SDLK_ESCAPE);
    press(SDLK_DOWN);
    press(SDLK_RETURN);  // restart
    EXPECT_TRUE(ghostInTheScene());
}

}  // namespace
