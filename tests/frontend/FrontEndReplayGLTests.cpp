// The front end's replays over the generated world: a finished race of the
// player is kept as a replay and as the best of its track and ship, the next
// race there has its ghost (unless the options switched it off), and the
// Records screen plays the best race again, which runs as it was recorded.
// Only the player's own races may set the best: the computer's, one it
// started and the player took over, and a watched one never do.
#include "frontend/FrontEnd.h"
#include "replay/ReplayInputs.h"

#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "engine/SimulationRegistry.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"
#include "profile/PlayerName.h"
#include "profile/RaceRecorder.h"
#include "profile/RecordsStore.h"
#include "profile/SettingsStore.h"
#include "replay/GhostShip.h"
#include "replay/ReplayCodec.h"
#include "replay/ReplayLibrary.h"
#include "support/FrontEndWorldTest.h"
#include "support/TempDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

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

    // A front end of its own for the next race, over the same files.
    void freshFrontEnd(bool playerAutopilot)
    {
        made(playerAutopilot, [] {}).keepReplays(*replays_);
        frontEnd_->start();
    }

    // Race → track1 → the ekiben from the title.
    void raceFromTheTitle()
    {
        for (int k = 0; k < 3; ++k)
            press(SDLK_RETURN);
        ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRacing);
    }

    // The title's Records, Return on the only record: its best race.
    void watchFromTheRecords()
    {
        press(SDLK_DOWN);
        press(SDLK_RETURN);
        ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRecords);
        press(SDLK_RETURN);
    }

    // A whole race that the computer drives, as --autopilot has it; the replay
    // it leaves among the newest races.
    Replay computerRace()
    {
        freshFrontEnd(true);
        raceFromTheTitle();
        tickWhileOn(FrontEndMenu::Screen::kRacing);
        std::string problem;
        const std::vector<std::string> kept = replays_->recent();
        const std::optional<Replay> replay = kept.empty() ? std::nullopt : ReplayCodec::readFile(kept.back(), problem);
        return replay.value_or(Replay{});
    }

    // A race whose keys are `keys`' inputs held tick by tick, as a player's
    // hands would hold them; `takeOver` starts it with the computer driving
    // and hands it over with a key pressed before the first tick.
    void playerRace(const Replay& keys, bool takeOver)
    {
        freshFrontEnd(takeOver);
        // The race the keys were recorded in, as a replay is built.
        raceSeed = keys.seed;
        raceFromTheTitle();
        raceSeed.reset();
        if (takeOver) {
            handleKey(SDLK_UP, true);
            handleKey(SDLK_UP, false);
        }
        for (int t = 0; t < 2 * kRaceTickLimit && frontEnd_->menu().screen() == FrontEndMenu::Screen::kRacing; ++t) {
            const std::size_t next = std::size_t(frame);
            ReplayInputs::hold(next < keys.inputs.size() ? TickInput::unpacked(keys.inputs[next]) : TickInput{});
            tick();
        }
    }

    // The replays and the one record as SetUp leaves them.
    void startAfresh()
    {
        frontEnd_.reset();
        scene->setSimulator(nullptr);
        std::filesystem::remove_all(directory_.path() / "replays");
        directory_.write("records.json", kOneRecord);
        replays_ = std::make_unique<ReplayLibrary>(directory_.path().string());
    }

    std::unique_ptr<ReplayLibrary> replays_;
};

// The player's race from the computer's keys: the same race, driven by hand.
Replay drivenByThePlayer(Replay replay)
{
    replay.autopilot = false;
    return replay;
}

std::string bytesOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(FrontEndReplayGLTest, OnlyThePlayersOwnRaceSetsTheBestAndTheGhost)
{
    const Replay keys = computerRace();
    ASSERT_TRUE(keys.finished) << "the computer's race gives the keys of a whole race";
    ASSERT_TRUE(keys.autopilot);

    enum class Who { kComputer, kPlayer, kTakenOver, kWatchedPlayersBest, kWatchedComputersBest };
    struct Case {
        const char* who;
        Who driver;
        bool best;             // a best replay is kept afterwards (and drives the ghost)
        int64_t races;         // the record's races afterwards (one before)
        std::size_t recent;    // races kept among the newest afterwards
    };
    const Case cases[] = {
        {"the computer drove", Who::kComputer, false, 1, 1},
        {"the player drove", Who::kPlayer, true, 2, 1},
        {"the computer started, the player took over", Who::kTakenOver, false, 1, 1},
        {"the player's best watched from the Records", Who::kWatchedPlayersBest, true, 1, 0},
        {"the computer's race under the best's name watched", Who::kWatchedComputersBest, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        startAfresh();
        const std::string bestPath = replays_->bestPath(0, 0);
        std::string problem;
        switch (c.driver) {
        case Who::kComputer:
            computerRace();
            break;
        case Who::kPlayer:
        case Who::kTakenOver:
            playerRace(keys, c.driver == Who::kTakenOver);
            break;
        case Who::kWatchedPlayersBest:
        case Who::kWatchedComputersBest: {
            const Replay best = c.driver == Who::kWatchedPlayersBest ? drivenByThePlayer(keys) : keys;
            std::filesystem::create_directories(std::filesystem::path(bestPath).parent_path());
            ASSERT_TRUE(ReplayCodec::writeFile(bestPath, best, problem)) << problem;
            const std::string before = bytesOf(bestPath);
            freshFrontEnd(false);
            watchFromTheRecords();
            EXPECT_EQ(frontEnd_->watching(), c.best) << "only the player's race is the record's";
            tickWhileOn(FrontEndMenu::Screen::kRacing);
            EXPECT_EQ(bytesOf(bestPath), before) << "a watched race leaves the best as it was";
            break;
        }
        }
        if (c.driver != Who::kWatchedPlayersBest && c.driver != Who::kWatchedComputersBest) {
            ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kResults) << "the race was finished";
        }
        EXPECT_EQ(replays_->recent().size(), c.recent);
        const std::optional<Replay> best = replays_->best(0, 0);
        EXPECT_EQ(best.has_value(), c.best);
        if (best) {
            EXPECT_FALSE(best->autopilot);
        }

        freshFrontEnd(false);
        EXPECT_EQ(records_->recordFor("track1", "ekiben")->races, c.races) << "as the records file has it";
        raceFromTheTitle();
        EXPECT_EQ(ghostInTheScene(), c.best);
    }
}

TEST_F(FrontEndReplayGLTest, APlayersRaceIsKeptDrivesTheGhostAndReplaysFromTheRecords)
{
    const Replay keys = computerRace();
    ASSERT_TRUE(keys.finished);
    startAfresh();
    playerRace(keys, false);
    ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kResults);
    EXPECT_EQ(replays_->recent().size(), 1u);
    const auto best = replays_->best(0, 0);
    ASSERT_TRUE(best.has_value());
    EXPECT_TRUE(best->finished);
    EXPECT_EQ(best->lapTicks.size(), 3u);
    EXPECT_EQ(best->inputs, keys.inputs) << "the keys the player held";

    // Return races again: the best race drives along as a ghost.
    press(SDLK_RETURN);
    EXPECT_TRUE(ghostInTheScene());

    // Quit to the title, the records, Return on the only record: its race.
    press(SDLK_ESCAPE);
    press(SDLK_DOWN);
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kTitle);
    watchFromTheRecords();
    ASSERT_TRUE(frontEnd_->watching());
    EXPECT_FALSE(autopilot) << "the replay's own keys drive";
    const std::string name = playerName();
    EXPECT_EQ(frontEnd_->replayLines(),
              (std::vector<std::string>{"REPLAY", "Driver: " + name, "Hold Tab: 4x   Hold Backspace: 16x   Escape: back"}));

    // Held, the fast keys speed the race up; let go, it is back to real time.
    const std::pair<int32_t, int32_t> fastKeys[] = {{SDLK_TAB, FrontEnd::kFastTicks},
                                                    {SDLK_BACKSPACE, FrontEnd::kFasterTicks}};
    for (const auto& [key, factor] : fastKeys) {
        EXPECT_TRUE(frontEnd_->handleKey(key, true));
        EXPECT_EQ(frontEnd_->tickFactor(), factor);
        EXPECT_TRUE(frontEnd_->handleKey(key, false));
        EXPECT_EQ(frontEnd_->tickFactor(), 1);
    }

    for (int t = 0; t < 2 * kRaceTickLimit && !frontEnd_->replayLines().empty() && frame < best->ticks(); ++t)
        tick();
    ASSERT_EQ(frame, best->ticks()) << "still watching at the last recorded tick";
    EXPECT_EQ(frontEnd_->replayLines().back(), "This race replayed exactly") << "said on screen";
    tickWhileOn(FrontEndMenu::Screen::kRacing);
    EXPECT_FALSE(frontEnd_->watching());
    EXPECT_EQ(frontEnd_->tickFactor(), 1) << "nothing watched, nothing fast";
    EXPECT_EQ(frontEnd_->menu().screen(), FrontEndMenu::Screen::kRecords);
    const std::vector<std::string> lines = frontEnd_->recordLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "This race replayed exactly");
    EXPECT_EQ(records_->recordFor("track1", "ekiben")->races, 2) << "a watched race counts for no record";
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
