// A race of each setup recorded as the game records it, written to a file's
// bytes and read back, then re-run from the file's setup, seed and keys alone:
// every tick's hash, the end, the laps and the place agree. A setup that is
// not the one recorded does not.
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/FieldArsenal.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "input/Keyboard.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"
#include "replay/ReplayCodec.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"
#include "support/RaceSetupCase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr double kTicksPerSecond = 60.0;
constexpr uint32_t kSeed = 9;
// A lap takes 2000 to 2700 ticks; twice the slowest lap each is plenty.
constexpr int32_t kTicksPerLapLimit = 5400;

class RaceSetupReplayGLTest : public ::testing::TestWithParam<SetupCase> {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
        trackNum = GetParam().track;
        shipNum = 1;
        raceSeed = kSeed;
    }
    void TearDown() override
    {
        scene->setSimulator(nullptr);
        raceSeed.reset();
        raceSetup = RaceSetup{};
        ::autopilot = false;
        pressedKeys.clear();
        keysReadByTick();
        frame = 0;
        WallClock::useSimulatedTime({});
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    static const Simulation& startRace(const RaceSetup& setup, bool driveByComputer)
    {
        scene->setSimulator(nullptr);
        frame = 0;
        pressedKeys.clear();
        keysReadByTick();
        ::autopilot = driveByComputer;
        raceSetup = setup;
        scene->setSimulator(std::make_unique<Simulation>());
        return static_cast<const Simulation&>(*scene->simulator());
    }

    // The autopilot's race to its finish, as the file's bytes.
    static std::string recordedRace(const RaceSetup& setup)
    {
        const Simulation& race = startRace(setup, true);
        ReplayRecorder recorder(race, true);
        const int32_t limit = Playership::kCountdownTicks + setup.laps * kTicksPerLapLimit;
        while (!race.isFinished() && frame < limit) {
            scene->update();
            recorder.afterTick(race);
            keysReadByTick();
        }
        EXPECT_TRUE(race.isFinished()) << "by tick " << frame;
        return ReplayCodec::encode(recorder.finished(race));
    }

    // The verdict of `replay` re-run against `setup`.
    static std::string replayed(const Replay& replay, const RaceSetup& setup)
    {
        const Simulation& race = startRace(setup, false);
        ReplayPlayer player(replay);
        while (!player.over(frame)) {
            player.beforeTick(frame + 1);
            scene->update();
            player.afterTick(frame, race);
            keysReadByTick();
        }
        return player.verdict(frame, race);
    }

    std::string previousDirectory_;
};

TEST_P(RaceSetupReplayGLTest, ARecordedRaceOfThisSetupReplaysExactlyFromItsFile)
{
    const RaceSetup& setup = GetParam().setup;
    const std::string bytes = recordedRace(setup);
    std::string problem;
    const std::optional<Replay> replay = ReplayCodec::decode(bytes, problem);
    ASSERT_TRUE(replay.has_value()) << problem;
    EXPECT_EQ(replay->setup, setup);
    EXPECT_EQ(int(replay->lapTicks.size()), setup.laps);
    EXPECT_EQ(replayed(*replay, replay->setup), "replay matched");

    // The field's pace, or the field itself where there is none, is part of the race.
    RaceSetup other = setup;
    if (setup.computerShips > 0)
        other.difficulty = setup.difficulty == Difficulty::kHard ? Difficulty::kEasy : Difficulty::kHard;
    else
        other.computerShips = 1;
    EXPECT_NE(replayed(*replay, other), "replay matched");
}

INSTANTIATE_TEST_SUITE_P(
    EachSetting, RaceSetupReplayGLTest,
    ::testing::Values(SetupCase{"EasyOneLap", 0, {Difficulty::kEasy, 1, 8, DrivingAssist::kOff}},
                      SetupCase{"HardTwoLapsAgainstFour", 1, {Difficulty::kHard, 2, 4, DrivingAssist::kOff}},
                      SetupCase{"NormalOneLapAlone", 2, {Difficulty::kNormal, 1, 0, DrivingAssist::kOff}},
                      SetupCase{"NormalWithTheAssistSlotSet", 0, {Difficulty::kNormal, 1, 8, DrivingAssist::kBrake}}),
    caseName);

// Hard's field fires at the ship ahead, the player's included: a recorded
// race in which it hit the player replays with the same shots, hits and spins.
class HardFieldReplayGLTest : public RaceSetupReplayGLTest {};

TEST_P(HardFieldReplayGLTest, ARaceInWhichTheFieldHitThePlayerReplaysExactly)
{
    const RaceSetup& setup = GetParam().setup;
    const std::string bytes = recordedRace(setup);
    const FieldArsenal* arsenal = static_cast<const Simulation&>(*scene->simulator()).fieldArsenal();
    ASSERT_NE(arsenal, nullptr);
    const FieldTally recorded = arsenal->tally();
    EXPECT_GT(recorded.fired, 0);
    EXPECT_GT(recorded.playerHits, 0);
    std::string problem;
    const std::optional<Replay> replay = ReplayCodec::decode(bytes, problem);
    ASSERT_TRUE(replay.has_value()) << problem;
    EXPECT_EQ(replayed(*replay, replay->setup), "replay matched");
    const FieldTally& again = static_cast<const Simulation&>(*scene->simulator()).fieldArsenal()->tally();
    EXPECT_EQ(again.fired, recorded.fired);
    EXPECT_EQ(again.playerHits, recorded.playerHits);
    EXPECT_EQ(again.shotsAtPlayerTicks, recorded.shotsAtPlayerTicks);
    std::printf("the field fired %d times and hit the player %d times\n", recorded.fired, recorded.playerHits);
}

INSTANTIATE_TEST_SUITE_P(
    OneRace, HardFieldReplayGLTest,
    ::testing::Values(SetupCase{"HardWindmillRun", 1, {Difficulty::kHard, 3, 8, DrivingAssist::kOff}}),
    caseName);

}  // namespace
