// Races of other lengths and fields, and the Easy and Hard fields, driven by
// the autopilot on the world the build generates, tick by tick without
// drawing: each runs to its own finish with its own laps and field.
#include "engine/EngineGlobals.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "game/Enemyship.h"
#include "game/FieldArsenal.h"
#include "game/HUD.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/RaceSetup.h"
#include "game/Simulation.h"
#include "game/SteeringAssist.h"
#include "game/Track.h"
#include "input/Keyboard.h"
#include "platform/JsonObject.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"
#include "support/RaceSetupCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kTicksPerSecond = 60.0;
// A lap takes 2000 to 2700 ticks; twice the slowest lap each is plenty.
constexpr int32_t kTicksPerLapLimit = 5400;

class RaceSetupGLTest : public ::testing::TestWithParam<SetupCase> {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        frame = 0;
        pressedKeys.clear();
        ::autopilot = true;
        WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
        trackNum = GetParam().track;
        shipNum = 0;
        raceSetup = GetParam().setup;
        raceSeed = 7;
        simulation_ = std::make_unique<Simulation>();
    }

    void TearDown() override
    {
        simulation_.reset();
        ::autopilot = false;
        raceSetup = RaceSetup{};
        raceSeed.reset();
        WallClock::useSimulatedTime({});
        pressedKeys.clear();
        frame = 0;
        trackNum = 0;
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    // Runs until the finish or the tick limit; the field's place then.
    void raceToTheFinish()
    {
        const int32_t limit = Playership::kCountdownTicks + raceSetup.laps * kTicksPerLapLimit;
        while (!simulation_->isFinished() && frame < limit) {
            simulation_->update();
            scene->update();
        }
    }

    std::unique_ptr<Simulation> simulation_;
    std::string previousDirectory_;
};

TEST_P(RaceSetupGLTest, RacesItsLapsAgainstItsFieldToTheFinish)
{
    ASSERT_EQ(int(enemies.size()), raceSetup.computerShips);
    raceToTheFinish();
    ASSERT_TRUE(simulation_->isFinished()) << "at tick " << frame << ", lap " << ship->round();
    EXPECT_EQ(ship->round(), raceSetup.finishedRound());
    EXPECT_EQ(int(simulation_->lapTicks().size()), raceSetup.laps);
    EXPECT_GE(simulation_->placing(), 1);
    EXPECT_LE(simulation_->placing(), raceSetup.lastPlacing());
    JsonObject results;
    simulation_->reportResults(results);
    const std::string report = results.text();
    const std::string laps = "\"laps_completed\": " + std::to_string(raceSetup.laps);
    EXPECT_NE(report.find(laps), std::string::npos) << report;
    EXPECT_NE(report.find("\"finished\": true"), std::string::npos) << report;
    std::printf("%d laps against %d: place %d at tick %d\n", raceSetup.laps, raceSetup.computerShips,
                simulation_->placing(), frame);
}

INSTANTIATE_TEST_SUITE_P(
    LapsAndFields, RaceSetupGLTest,
    ::testing::Values(SetupCase{"OneLapAlone", 0, {Difficulty::kNormal, 1, 0, DrivingAssist::kOff}},
                      SetupCase{"NineLapsAgainstTheWholeField", 1, {Difficulty::kNormal, 9, 8, DrivingAssist::kOff}},
                      SetupCase{"OneLapAgainstTheWholeField", 2, {Difficulty::kNormal, 1, 8, DrivingAssist::kOff}},
                      SetupCase{"TwoLapsAgainstThree", 2, {Difficulty::kNormal, 2, 3, DrivingAssist::kOff}}),
    caseName);

// Hard's field is faster and fires, never out of the autopilot's reach: over
// five seeds (the power-ups in the boxes, and so the field's shots) the
// autopilot's median place is on the podium on every track.
class HardFieldGLTest : public RaceSetupGLTest {};

TEST_P(HardFieldGLTest, TheAutopilotFinishesOnThePodiumInMostRaces)
{
    constexpr int kSeeds = 5;
    std::vector<int> placings;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        simulation_.reset();
        frame = 0;
        pressedKeys.clear();
        raceSeed = uint32_t(seed);
        simulation_ = std::make_unique<Simulation>();
        raceToTheFinish();
        ASSERT_TRUE(simulation_->isFinished()) << "seed " << seed << " at tick " << frame << ", lap " << ship->round();
        placings.push_back(simulation_->placing());
        std::printf("%s on track %d, seed %d: place %d at tick %d\n", RaceSetup::difficultyTitle(raceSetup.difficulty),
                    trackNum + 1, seed, simulation_->placing(), frame);
    }
    std::sort(placings.begin(), placings.end());
    EXPECT_LE(placings[kSeeds / 2], 3);
}

INSTANTIATE_TEST_SUITE_P(
    EveryTrack, HardFieldGLTest,
    ::testing::Values(SetupCase{"HairpinHill", 0, {Difficulty::kHard, 3, 8, DrivingAssist::kOff}},
                      SetupCase{"WindmillRun", 1, {Difficulty::kHard, 3, 8, DrivingAssist::kOff}},
                      SetupCase{"SerpentValley", 2, {Difficulty::kHard, 3, 8, DrivingAssist::kOff}}),
    caseName);

// The steering assist steers as the autopilot would, on the ramps the tick
// starts with: the autopilot's race is the same race with the assist on,
// tick for tick, although the assist takes over on the way.
class AssistedAutopilotGLTest : public RaceSetupGLTest {
protected:
    // The ship's place on the ground after each tick of one lap, and the
    // ticks in which it headed into a wall.
    std::vector<std::pair<float, float>> lapDriven(int& ticksHeadingIntoWall)
    {
        std::vector<Vector3D> path;
        for (uint16_t point = 0; point < currentTrack->trackPoints(); ++point)
            path.push_back(currentTrack->positionAtIndex(point));
        const SteeringAssist lookout(*ship, path, enemies);
        std::vector<std::pair<float, float>> places;
        ticksHeadingIntoWall = 0;
        while (!simulation_->isFinished() && frame < Playership::kCountdownTicks + kTicksPerLapLimit) {
            simulation_->update();
            scene->update();
            places.emplace_back(ship->position().x, ship->position().z);
            ticksHeadingIntoWall += lookout.headingIntoWall() ? 1 : 0;
        }
        return places;
    }
};

TEST_P(AssistedAutopilotGLTest, TheSteeringAssistLeavesTheAutopilotsRaceAsItIs)
{
    int assistedTicks = 0;
    const std::vector<std::pair<float, float>> assisted = lapDriven(assistedTicks);
    ASSERT_TRUE(simulation_->isFinished());
    ASSERT_GT(assistedTicks, 0) << "the assist never had a wall to steer off";

    simulation_.reset();
    frame = 0;
    pressedKeys.clear();
    raceSetup.assist = DrivingAssist::kOff;
    raceSeed = 7;
    simulation_ = std::make_unique<Simulation>();
    int unassistedTicks = 0;
    const std::vector<std::pair<float, float>> unassisted = lapDriven(unassistedTicks);
    ASSERT_EQ(assisted.size(), unassisted.size());
    for (std::size_t tick = 0; tick < assisted.size(); ++tick)
        ASSERT_EQ(assisted[tick], unassisted[tick]) << "after tick " << tick + 1;
}

INSTANTIATE_TEST_SUITE_P(
    EveryTrack, AssistedAutopilotGLTest,
    ::testing::Values(SetupCase{"HairpinHill", 0, {Difficulty::kNormal, 1, 8, DrivingAssist::kBrakeAndSteering}},
                      SetupCase{"WindmillRun", 1, {Difficulty::kNormal, 1, 8, DrivingAssist::kBrakeAndSteering}},
                      SetupCase{"SerpentValley", 2, {Difficulty::kNormal, 1, 8, DrivingAssist::kBrakeAndSteering}}),
    caseName);

// The bonus boxes gone from the track.
int boxesGone()
{
    int gone = 0;
    for (const Octree* box : bonusboxen)
        gone += box->enabled() ? 0 : 1;
    return gone;
}

// Hard's computer ships take power-ups from the boxes they pass and fire
// them; the player's ship is among their targets. Easy's and Normal's take
// none: every box gone is one the player's ship took.
class FieldWeaponsGLTest : public RaceSetupGLTest {};

TEST_P(FieldWeaponsGLTest, OnlyHardsFieldTakesAndFiresPowerups)
{
    raceToTheFinish();
    ASSERT_TRUE(simulation_->isFinished()) << "at tick " << frame << ", lap " << ship->round();
    JsonObject results;
    simulation_->reportResults(results);
    const std::string report = results.text();
    const FieldArsenal* arsenal = simulation_->fieldArsenal();
    if (!raceSetup.fieldIsArmed()) {
        EXPECT_EQ(arsenal, nullptr);
        EXPECT_EQ(report.find("field_weapons"), std::string::npos) << report;
        EXPECT_EQ(boxesGone(), raceTally.powerupsTaken);
        return;
    }
    ASSERT_NE(arsenal, nullptr);
    const FieldTally& field = arsenal->tally();
    EXPECT_EQ(boxesGone(), raceTally.powerupsTaken + field.taken);
    EXPECT_GT(field.taken, 0);
    EXPECT_GT(field.fired, 0);
    EXPECT_LE(field.fired, field.taken);
    const std::string block = "\"field_weapons\": {\n    \"taken\": " + std::to_string(field.taken) +
                              ",\n    \"fired\": " + std::to_string(field.fired) + ",\n    \"player_hits\": " +
                              std::to_string(field.playerHits);
    EXPECT_NE(report.find(block), std::string::npos) << report;
    std::printf("%s on track %d: the field took %d, fired %d, hit the player %d and its own %d times, "
                "eliminated %d; place %d\n",
                RaceSetup::difficultyTitle(raceSetup.difficulty), trackNum + 1, field.taken, field.fired,
                field.playerHits, field.shipsHit, field.shipsEliminated, simulation_->placing());
}

INSTANTIATE_TEST_SUITE_P(
    EachDifficulty, FieldWeaponsGLTest,
    ::testing::Values(SetupCase{"EasyHairpinHill", 0, {Difficulty::kEasy, 3, 8, DrivingAssist::kOff}},
                      SetupCase{"NormalWindmillRun", 1, {Difficulty::kNormal, 3, 8, DrivingAssist::kOff}},
                      SetupCase{"HardHairpinHill", 0, {Difficulty::kHard, 3, 8, DrivingAssist::kOff}},
                      SetupCase{"HardWindmillRun", 1, {Difficulty::kHard, 3, 8, DrivingAssist::kOff}},
                      SetupCase{"HardSerpentValley", 2, {Difficulty::kHard, 3, 8, DrivingAssist::kOff}},
                      SetupCase{"UnarmedHardSerpentValley", 2, {Difficulty::kHard, 3, 8, DrivingAssist::kOff, true}}),
    caseName);

// A player left standing on the grid is caught up by the whole field, lap
// after lap: the ships coming up behind it aim at it and hit it.
class FieldHitsGLTest : public RaceSetupGLTest {};

TEST_P(FieldHitsGLTest, TheFieldHitsAPlayerItCatchesUp)
{
    simulation_.reset();
    ::autopilot = false;
    resetRaceGlobals();
    frame = 0;
    simulation_ = std::make_unique<Simulation>();
    constexpr int32_t kTicks = Playership::kCountdownTicks + 3 * kTicksPerLapLimit;
    int32_t ticksSpinning = 0;
    while (frame < kTicks) {
        simulation_->update();
        scene->update();
        ticksSpinning += ship->isHit() ? 1 : 0;
    }
    const FieldTally& field = simulation_->fieldArsenal()->tally();
    EXPECT_GT(field.playerHits, 0);
    EXPECT_GE(ticksSpinning, field.playerHits * Playership::kHitTicks) << "each hit plays out whole or restarts";
    std::printf("track %d: the field took %d, fired %d, hit the standing player %d times\n", trackNum + 1,
                field.taken, field.fired, field.playerHits);
}

// A Hard replay diverging only in the player's spin is caught at its tick.
TEST_P(FieldHitsGLTest, ThePlayersSpinIsPartOfTheRacesState)
{
    constexpr int32_t kTick = 500;
    frame = kTick;
    const uint64_t unhit = simulation_->stateHash();
    ship->hit();
    const uint64_t hit = simulation_->stateHash();
    EXPECT_NE(hit, unhit);
    frame = kTick - 1;
    ship->hit();
    frame = kTick;
    EXPECT_NE(simulation_->stateHash(), hit) << "a hit a tick earlier is another state";
}

INSTANTIATE_TEST_SUITE_P(
    EveryTrack, FieldHitsGLTest,
    ::testing::Values(SetupCase{"HairpinHill", 0, {Difficulty::kHard, 3, 8, DrivingAssist::kOff}},
                      SetupCase{"WindmillRun", 1, {Difficulty::kHard, 3, 8, DrivingAssist::kOff}},
                      SetupCase{"SerpentValley", 2, {Difficulty::kHard, 3, 8, DrivingAssist::kOff}}),
    caseName);

// How far the whole field has come, in path points, after `ticks` ticks of
// a race on `track` against `difficulty`'s field.
double fieldProgressAfter(int track, Difficulty difficulty, int32_t ticks)
{
    trackNum = track;
    raceSetup.difficulty = difficulty;
    resetRaceGlobals();
    frame = 0;
    auto simulation = std::make_unique<Simulation>();
    while (frame < ticks) {
        simulation->update();
        scene->update();
    }
    double progress = 0.0;
    for (const Enemyship* enemy : enemies)
        progress += enemy->round() * double(currentTrack->enemyPointsForEnemy(uint16_t(enemy->enemyIndex()))) +
                    enemy->nearestTrackpoint();
    return progress;
}

class DifficultyPaceGLTest : public RaceSetupGLTest {};

TEST_P(DifficultyPaceGLTest, EasysFieldIsBehindNormalsAndHardsAheadByTheirFactors)
{
    // The player's ship stays on the grid and fires nothing: no hit slows the field.
    simulation_.reset();
    ::autopilot = false;
    constexpr int32_t kTicks = 1200;
    const double easy = fieldProgressAfter(GetParam().track, Difficulty::kEasy, kTicks);
    const double normal = fieldProgressAfter(GetParam().track, Difficulty::kNormal, kTicks);
    const double hard = fieldProgressAfter(GetParam().track, Difficulty::kHard, kTicks);
    EXPECT_LT(easy, normal);
    EXPECT_GT(hard, normal);
    // The grid is the same for all three; what the field gained since scales
    // about by the pace factor.
    const double grid = fieldProgressAfter(GetParam().track, Difficulty::kNormal, 0);
    RaceSetup easySetup, hardSetup;
    easySetup.difficulty = Difficulty::kEasy;
    hardSetup.difficulty = Difficulty::kHard;
    // Not exactly: a slower ship spends its ticks elsewhere on the bends.
    EXPECT_NEAR((easy - grid) / (normal - grid), easySetup.paceFactor(), 0.05);
    EXPECT_NEAR((hard - grid) / (normal - grid), hardSetup.paceFactor(), 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    OneTrack, DifficultyPaceGLTest,
    ::testing::Values(SetupCase{"WindmillRun", 1, {Difficulty::kNormal, 3, 8, DrivingAssist::kOff}}), caseName);

}  // namespace
