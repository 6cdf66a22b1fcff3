// The autopilot racing the assembled world the build generates, tick by tick
// without drawing: three laps on every track with every ship.
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/HUD.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "game/WeaponType.h"
#include "input/Keyboard.h"
#include "platform/JsonObject.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The round counter reads 0 at the start moment and 4 once three laps are complete, so it runs one
// ahead of the laps driven.
constexpr int16_t kFinishedRound = 4;
// Turns the tick counter into race seconds for the simulated clock: tick 120 reads as 2.0 s.
constexpr double kTicksPerSecond = 60.0;
// Three laps take 6000 to 8000 ticks; twice the slowest is plenty.
constexpr int32_t kTickLimit = 16000;
// Longest the ship may crawl without gaining a path point before it counts as stuck, ticks.
constexpr int32_t kStuckTicks = 600;

struct RaceCase {
    int track;
    int ship;
};

// GoogleTest accepts only letters, digits and underscores in a parameter name; track 1 with ship 3
// becomes track1_ship3.
std::string caseName(const ::testing::TestParamInfo<RaceCase>& info)
{
    return "track" + std::to_string(info.param.track) + "_ship" + std::to_string(info.param.ship);
}

// Runs one full simulation per parameter. The race's inputs are globals (tick counter, held keys,
// track, ship, autopilot flag), so SetUp sets them before building the simulation and TearDown
// puts them back for the next case.
class AutopilotRaceGLTest : public ::testing::TestWithParam<RaceCase> {
protected:
    void SetUp() override
    {
        // The resource directory is shared by the whole process, so the old one is kept for
        // TearDown to restore.
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        frame = 0;
        pressedKeys.clear();
        ::autopilot = true;
        // The clock reads the tick counter at each call, so lap times depend on ticks driven and
        // not on how fast the machine runs the test.
        WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
        trackNum = GetParam().track;
        shipNum = GetParam().ship;
        // The bonus boxes and power-ups are drawn from rand(): one seed per race.
        std::srand(unsigned(100 * trackNum + shipNum + 1));
        // Built last, so that its constructor already meets the chosen directory, track, ship and
        // seed. Track 1 with ship 3 gives seed 104; ship numbers stay below 100, so no two cases
        // share one.
        simulation_ = std::make_unique<Simulation>();
    }

    void TearDown() override
    {
        // Destroyed first, while the globals still hold this race's values.
        simulation_.reset();
        ::autopilot = false;
        WallClock::useSimulatedTime({});
        pressedKeys.clear();
        frame = 0;
        trackNum = 0;
        shipNum = 0;
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    std::unique_ptr<Simulation> simulation_;
    std::string previousDirectory_;
};

TEST_P(AutopilotRaceGLTest, FinishesThreeLapsWithoutGettingStuck)
{
    int32_t bestPoint = 0, lastGain = 0;
    int16_t lastRound = 0;
    std::vector<std::pair<std::string, int16_t>> moments;  // name and the lap it came in
    while (ship->round() < kFinishedRound && frame < kTickLimit) {
        // The simulation's own update comes first in a scene tick; the scene
        // does not own this one.
        simulation_->update();
        scene->update();
        // Folds lap and path point into one number in which the lap outweighs the point: lap 2 at
        // point 350 gives 200350, above lap 1 at point 900 with 100900. This holds while points
        // stay below 100000.
        const int32_t progress = ship->round() * 100000 + ship->currpoint();
        // Any change of round restarts the count, even a drop, which also lowers the best value to
        // the new one. Within a round only a point beyond the best so far counts, so driving back
        // and forth over the same stretch is no gain.
        if (ship->round() != lastRound || progress > bestPoint) {
            bestPoint = progress;
            lastGain = frame;
            lastRound = ship->round();
        }
        // With the last gain at tick 1000, tick 1599 still passes and tick 1600 fails. The count
        // starts at tick 0, so the countdown uses up part of the first allowance.
        ASSERT_LT(frame - lastGain, kStuckTicks) << "no progress since tick " << lastGain << " at point "
                                                 << ship->currpoint() << " of lap " << ship->round();
        ASSERT_TRUE(std::isfinite(ship->position().x) && std::isfinite(ship->position().z));
        // Polled after both updates of every tick, so a moment is stored with the round the ship
        // has reached in that same tick.
        if (const auto moment = simulation_->takeMoment())
            moments.emplace_back(*moment, ship->round());
        if (frame == Playership::kCountdownTicks) {
            EXPECT_EQ(moments.size(), 1u) << "the start is the last countdown tick";
        }
    }
    // The loop also ends at the tick limit; this tells a finished race from one that ran out of
    // ticks.
    ASSERT_EQ(ship->round(), kFinishedRound) << "at tick " << frame << ", point " << ship->currpoint();
    EXPECT_TRUE(simulation_->isFinished());
    const std::vector<std::pair<std::string, int16_t>> expectedMoments = {
        {"start", 0}, {"halfway", 2}, {"finish", kFinishedRound}};
    EXPECT_EQ(moments, expectedMoments);
    EXPECT_FALSE(simulation_->takeMoment().has_value()) << "each moment once";
    EXPECT_GE(hud->endsieg(), 1);
    EXPECT_LE(hud->endsieg(), 3) << "on the podium";
    EXPECT_LE(raceTally.powerupsFired, raceTally.powerupsTaken);
    EXPECT_LE(raceTally.shipsEliminated, 8);
    const auto& dates = hud->dateArray();
    // Each lap time is the gap between neighbouring dates, so four dates print three laps.
    std::printf("finished at tick %d, position %d, laps", frame, hud->endsieg());
    for (std::size_t lap = 1; lap < dates.size(); ++lap)
        std::printf(" %.2f", WallClock::interval(dates[lap - 1], dates[lap]));
    JsonObject results;
    simulation_->reportResults(results);
    const std::string report = results.text();
    for (const char* member : {"\"finished\": true", "\"laps_completed\": 3", "\"driver\": \"autopilot\"",
                               "\"weapons\": {"})
        EXPECT_NE(report.find(member), std::string::npos) << member << " in " << report;
    // Every firing and every counted hit belongs to exactly one weapon type.
    int32_t fired = 0;
    for (const WeaponTally& tally : raceTally.byWeapon) {
        fired += tally.fired;
        EXPECT_EQ(tally.firedTicks.size(), std::size_t(tally.fired));
        EXPECT_EQ(tally.hitTicks.size(), std::size_t(tally.hits));
    }
    EXPECT_EQ(fired, raceTally.powerupsFired);
    // Missile, bomb and quake hits add up to the ships hit, while a plasma bolt's hits count as
    // eliminations instead.
    EXPECT_EQ(raceTally.weapon(kMissile).hits + raceTally.weapon(kThunderBomb).hits +
                  raceTally.weapon(kQuakeDisruptor).hits,
              raceTally.shipsHit);
    EXPECT_EQ(raceTally.weapon(kPlasmaBolt).hits, raceTally.shipsEliminated);
    EXPECT_EQ(raceTally.weapon(kSpeedup).hits, 0);
    std::printf(" s; power-ups %d taken, %d fired; %d hits, %d eliminated\n", raceTally.powerupsTaken,
                raceTally.powerupsFired, raceTally.shipsHit, raceTally.shipsEliminated);
}

// A suite of its own, so that it reuses the fixture but takes its own parameter list: one race
// instead of all fifteen.
class AutopilotReportGLTest : public AutopilotRaceGLTest {};

// Half a minute into the race, then the player takes over.
TEST_P(AutopilotReportGLTest, ReportsARaceUnderWayAndWhoDrives)
{
    // 1800 ticks at 60 per second are the half minute, too short for a completed lap.
    while (frame < Playership::kCountdownTicks + 1800) {
        simulation_->update();
        scene->update();
    }
    JsonObject results;
    simulation_->reportResults(results);
    std::string report = results.text();
    for (const char* member : {"\"finished\": false", "\"race_seconds\": null", "\"laps_completed\": 0",
                               "\"lap_times\": []", "\"driver\": \"autopilot\""})
        EXPECT_NE(report.find(member), std::string::npos) << member << " in " << report;
    EXPECT_NE(report.find("\"placing\": " + std::to_string(ship->placing())), std::string::npos) << report;

    // The key must be down while the simulation updates, since that is when the change of driver
    // is noticed.
    handleKey(SDLK_UP, true);
    simulation_->update();
    keysReadByTick();
    // A fresh object, so that nothing from the first report can satisfy the second check.
    JsonObject after;
    simulation_->reportResults(after);
    report = after.text();
    EXPECT_NE(report.find("\"driver\": \"player after autopilot\""), std::string::npos) << report;
    handleKey(SDLK_UP, false);
}

INSTANTIATE_TEST_SUITE_P(EveryTrackAndShip, AutopilotRaceGLTest,
                         ::testing::Values(RaceCase{0, 0}, RaceCase{0, 1}, RaceCase{0, 2}, RaceCase{0, 3},
                                           RaceCase{0, 4}, RaceCase{1, 0}, RaceCase{1, 1}, RaceCase{1, 2},
                                           RaceCase{1, 3}, RaceCase{1, 4}, RaceCase{2, 0}, RaceCase{2, 1},
                                           RaceCase{2, 2}, RaceCase{2, 3}, RaceCase{2, 4}),
                         caseName);
INSTANTIATE_TEST_SUITE_P(OneRace, AutopilotReportGLTest, ::testing::Values(RaceCase{1, 3}), caseName);

}  // namespace
