// A race driven on the keys with the brake and with the steering assist,
// recorded as the game records it, written to a file's bytes and read back:
// re-run from the file alone it matches tick by tick, and re-run with
// another assist it does not, so both the brake and the assist are part of
// the race the file holds.
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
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

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double kTicksPerSecond = 60.0;
constexpr uint32_t kSeed = 21;
// Twenty seconds of racing after the countdown: bends, walls and braking.
constexpr int32_t kRaceTicks = Playership::kCountdownTicks + 1200;

// The keys of a player who holds the throttle, brakes for a second in every
// three and steers left in short taps now and then.
std::vector<std::string> keysAt(int32_t tick)
{
    std::vector<std::string> keys = {kKeyTextUp};
    if (tick / 60 % 3 == 2)
        keys.push_back(kKeyTextDown);
    if (tick % 97 < 9)
        keys.push_back(kKeyTextLeft);
    return keys;
}

class DrivingAssistReplayGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
        trackNum = 0;
        shipNum = 3;
        raceSeed = kSeed;
    }
    void TearDown() override
    {
        scene->setSimulator(nullptr);
        raceSeed.reset();
        raceSetup = RaceSetup{};
        pressedKeys.clear();
        keysReadByTick();
        frame = 0;
        WallClock::useSimulatedTime({});
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    static const Simulation& startRace(DrivingAssist assist)
    {
        scene->setSimulator(nullptr);
        frame = 0;
        pressedKeys.clear();
        keysReadByTick();
        raceSetup = RaceSetup{};
        raceSetup.assist = assist;
        scene->setSimulator(std::make_unique<Simulation>());
        return static_cast<const Simulation&>(*scene->simulator());
    }

    // The scripted player's race, as the file's bytes.
    static std::string recordedRace(DrivingAssist assist)
    {
        const Simulation& race = startRace(assist);
        ReplayRecorder recorder(race, false);
        while (frame < kRaceTicks) {
            pressedKeys = keysAt(frame + 1);
            scene->update();
            recorder.afterTick(race);
            keysReadByTick();
        }
        return ReplayCodec::encode(recorder.finished(race));
    }

    // The verdict of `replay` re-run with `assist`.
    static std::string replayed(const Replay& replay, DrivingAssist assist)
    {
        const Simulation& race = startRace(assist);
        ReplayPlayer player(replay);
        while (!player.over(frame)) {
            player.beforeTick(frame + 1);
            scene->update();
            player.afterTick(frame, race);
            keysReadByTick();
        }
        return player.verdict(frame, race);
    }

    static Replay decoded(const std::string& bytes)
    {
        std::string problem;
        std::optional<Replay> replay = ReplayCodec::decode(bytes, problem);
        EXPECT_TRUE(replay.has_value()) << problem;
        return replay.value_or(Replay{});
    }

    std::string previousDirectory_;
};

TEST_F(DrivingAssistReplayGLTest, ABrakedAndAnAssistedRaceReplayExactlyAndOnlyWithTheirOwnAssist)
{
    struct Case {
        DrivingAssist recorded;
        DrivingAssist other;  // the race differs when re-run with this one
    };
    const Case cases[] = {
        {DrivingAssist::kBrake, DrivingAssist::kOff},                // the brake slowed the ship
        {DrivingAssist::kBrakeAndSteering, DrivingAssist::kBrake},  // the assist steered it
    };
    for (const Case& c : cases) {
        const char* name = RaceSetup::assistWord(c.recorded);
        const Replay replay = decoded(recordedRace(c.recorded));
        EXPECT_EQ(replay.setup.assist, c.recorded) << name;
        EXPECT_EQ(replay.ticks(), kRaceTicks) << name;
        const auto braked = std::count_if(replay.brakes.begin(), replay.brakes.end(), [](uint8_t b) { return b > 0; });
        EXPECT_GT(braked, 300) << name << ": the brake is in the file tick by tick";
        EXPECT_EQ(replayed(replay, replay.setup.assist), "replay matched") << name;
        EXPECT_NE(replayed(replay, c.other), "replay matched") << name;
    }
}

}  // namespace
