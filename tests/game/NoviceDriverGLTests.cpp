// The novice driving the player's ship in the assembled world, tick by tick
// without drawing: the keys it holds, the report naming it and the race's
// setup, and the hand-over to the player.
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/NoviceHands.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "input/Keyboard.h"
#include "platform/JsonObject.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Converts the tick count into the simulated clock's seconds, so frame 90 reads as 1.5 s.
constexpr double kTicksPerSecond = 60.0;
// Most of the first lap: bends both ways on every track.
constexpr int32_t kDrivenTicks = Playership::kCountdownTicks + 1500;

bool held(const std::string& key)
{
    // Keys are stored as text, so callers pass the kKeyText strings; the search also copes with a
    // key listed more than once.
    return std::find(pressedKeys.begin(), pressedKeys.end(), key) != pressedKeys.end();
}

// The test parameter is the track number. SetUp only prepares the globals; each test builds its
// own Simulation afterwards, so construction already finds the novice flag, the track and the
// clock in place.
class NoviceDriverGLTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        frame = 0;
        pressedKeys.clear();
        ::novice = true;
        // Time follows frame and not the machine, so a slow run sees the same seconds at the same
        // tick.
        WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
        trackNum = GetParam();
        // A fixed seed for each track makes whatever draws from std::rand repeat from run to run.
        std::srand(unsigned(trackNum + 1));
    }

    void TearDown() override
    {
        // The simulation goes first, while the globals it was built with still hold their values.
        simulation_.reset();
        ::novice = false;
        // The setup test leaves its last case in this global, which would otherwise reach the next
        // test.
        raceSetup = RaceSetup{};
        WallClock::useSimulatedTime({});
        pressedKeys.clear();
        frame = 0;
        trackNum = 0;
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    // One update tick as the main loop runs it, the keys it read let go after.
    void tick()
    {
        // The keys are let go last because the update reads them. The tests' loops never change
        // frame themselves, so they end only because these calls advance it.
        simulation_->update();
        scene->update();
        keysReadByTick();
    }

    std::string report() const
    {
        JsonObject results;
        simulation_->reportResults(results);
        return results.text();
    }

    std::unique_ptr<Simulation> simulation_;
    std::string previousDirectory_;
};

// Read straight from pressedKeys after each update: what the ship drove by.
TEST_P(NoviceDriverGLTest, HoldsTheThrottleNeverFiresAndSteersInTaps)
{
    simulation_ = std::make_unique<Simulation>();
    std::vector<int32_t> taps;  // lengths of the finished steering runs, ticks
    char side = '.';
    int32_t run = 0;
    while (frame < kDrivenTicks) {
        // The steps of tick() are written out here because the held keys must be checked before
        // keysReadByTick() lets them go.
        simulation_->update();
        ASSERT_TRUE(held(kKeyTextUp)) << "throttle at tick " << frame;
        ASSERT_FALSE(held(kKeyTextSpace)) << "fire at tick " << frame;
        const char now = held(kKeyTextLeft) ? 'L' : held(kKeyTextRight) ? 'R' : '.';
        ASSERT_FALSE(held(kKeyTextLeft) && held(kKeyTextRight)) << "both sides at tick " << frame;
        if (now == side) {
            ++run;
        } else {
            // Only L and R runs count, and a direct change of side closes one run and opens the
            // next: "..RRRL" records 3 when the L arrives. The run still open at the end is left
            // out, since the loop may have cut it short.
            if (side != '.')
                taps.push_back(run);
            side = now;
            run = 1;
        }
        scene->update();
        keysReadByTick();
    }
    // Stopping here on too few taps also keeps min_element below from dereferencing the end of an
    // empty vector.
    ASSERT_GE(taps.size(), 10u) << "it steers round the bends";
    EXPECT_GE(*std::min_element(taps.begin(), taps.end()), NoviceHands::kShortestTapTicks);
    EXPECT_GT(ship->round(), 0) << "it drove off the grid and over the line";
    EXPECT_NE(report().find("\"driver\": \"novice\""), std::string::npos) << report();
}

TEST_P(NoviceDriverGLTest, HandsOverAtTheFirstDrivingKeyPressed)
{
    simulation_ = std::make_unique<Simulation>();
    while (frame < Playership::kCountdownTicks + 60)
        tick();
    // The press spans one whole tick, and a second tick follows the release. By then no player's
    // key is down, so anything left in pressedKeys would be the novice's.
    handleKey(SDLK_UP, true);
    tick();
    handleKey(SDLK_UP, false);
    tick();
    EXPECT_TRUE(pressedKeys.empty()) << "the novice let go of its keys";
    EXPECT_NE(report().find("\"driver\": \"player after novice\""), std::string::npos) << report();
}

TEST_P(NoviceDriverGLTest, TheReportNamesTheSetupOnlyWhereItIsNotTheStandardOne)
{
    struct Case {
        Difficulty difficulty;
        DrivingAssist assist;
        std::vector<std::string> named;
        std::vector<std::string> unnamed;
    };
    // Named entries include the value, while unnamed ones are the bare member name, so the member
    // must be absent whatever its value.
    const Case cases[] = {
        {Difficulty::kNormal, DrivingAssist::kOff, {}, {"\"difficulty\"", "\"assist\""}},
        {Difficulty::kHard, DrivingAssist::kOff, {"\"difficulty\": \"hard\""}, {"\"assist\""}},
        {Difficulty::kEasy, DrivingAssist::kBrakeAndSteering,
         {"\"difficulty\": \"easy\"", "\"assist\": \"brake_and_steering\""}, {}},
        {Difficulty::kNormal, DrivingAssist::kBrake, {"\"assist\": \"brake\""}, {"\"difficulty\""}},
    };
    for (const Case& c : cases) {
        raceSetup.difficulty = c.difficulty;
        raceSetup.assist = c.assist;
        simulation_ = std::make_unique<Simulation>();
        const std::string text = report();
        for (const std::string& member : c.named)
            EXPECT_NE(text.find(member), std::string::npos) << member << " in " << text;
        for (const std::string& member : c.unnamed)
            EXPECT_EQ(text.find(member), std::string::npos) << member << " in " << text;
        // Without this, make_unique would build the next case's simulation while the old one was
        // still alive.
        simulation_.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, NoviceDriverGLTest, ::testing::Values(0, 1, 2));

}  // namespace
