// A race the player drives to the finish on the world the build generates,
// every key pressed and released as an SDL key event through SDL's own queue
// and the game's event pump, sets a record in records.json; a restart reads
// it back; a second, slower race there counts without beating it. The hand on
// the keys follows the autopilot's judgment (its decide()), but the autopilot
// itself never drives: the race is the player's.
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/Autopilot.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "game/Track.h"
#include "input/EventPump.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "platform/JsonObject.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"
#include "profile/FinishedRace.h"
#include "profile/RaceRecorder.h"
#include "profile/RecordsStore.h"
#include "support/TempDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Action = KeyBindings::Action;

constexpr double kTicksPerSecond = 60.0;
// Three laps take 6000 to 8000 ticks at full throttle; the slow race is
// given three times that.
constexpr int32_t kTickLimit = 24000;
// The slow race lifts the throttle for this many ticks of every period.
constexpr int32_t kThrottlePeriodTicks = 30;
constexpr int32_t kThrottleLiftedTicks = 12;

// The player's keys, bound away from the arrows and space: the whole race is
// driven by keys that only the settings made driving keys.
constexpr SDLKey kThrottleKey = SDLK_w;
constexpr SDLKey kLeftKey = SDLK_a;
constexpr SDLKey kRightKey = SDLK_d;
constexpr SDLKey kFireKey = SDLK_LCTRL;

struct RaceResult {
    FinishedRace race;
    bool record;
    std::string reportText;
};

class PlayerRecordGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        KeyBindings bindings;
        bindings.bind(Action::kThrottle, kThrottleKey);
        bindings.bind(Action::kLeft, kLeftKey);
        bindings.bind(Action::kRight, kRightKey);
        bindings.bind(Action::kFire, kFireKey);
        useKeyBindings(bindings);
        WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
    }

    void TearDown() override
    {
        useKeyBindings(KeyBindings{});
        pressedKeys.clear();
        keysReadByTick();
        WallClock::useSimulatedTime({});
        frame = 0;
        raceSetup = RaceSetup{};
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    // Presses or releases `key` with an SDL event when its state changes.
    void hold(std::size_t index, SDLKey key, bool down)
    {
        if (held_[index] == down)
            return;
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
        held_[index] = down;
    }

    void pressKeys(const Autopilot::Keys& keys, bool slow)
    {
        const bool lifted = slow && frame % kThrottlePeriodTicks < kThrottleLiftedTicks;
        hold(0, kThrottleKey, keys.up && !lifted);
        hold(1, kLeftKey, keys.left);
        hold(2, kRightKey, keys.right);
        hold(3, kFireKey, keys.space);
    }

    // One race on track 0 with ship 0 to the finish, counted by a recorder
    // on the records file at `path` as the game counts it.
    RaceResult race(const std::string& path, bool slow)
    {
        frame = 0;
        pressedKeys.clear();
        keysReadByTick();
        held_ = {};
        trackNum = 0;
        shipNum = 0;
        ::autopilot = false;
        std::srand(11u);
        auto simulation = std::make_unique<Simulation>();
        std::vector<Vector3D> path3d;
        for (uint16_t point = 0; point < currentTrack->trackPoints(); ++point)
            path3d.push_back(currentTrack->positionAtIndex(point));
        const Autopilot judgment(*ship, path3d, enemies);
        RecordsStore records(path);
        RaceRecorder recorder(records);
        Gamepad gamepad;
        EventPump pump(gamepad);

        while (!simulation->isFinished() && frame < kTickLimit) {
            pressKeys(judgment.decide(), slow);
            pump.pump();
            simulation->update();
            scene->update();
            keysReadByTick();
            recorder.update(*simulation);
        }
        for (std::size_t i = 0; i < held_.size(); ++i)
            hold(i, std::array<SDLKey, 4>{kThrottleKey, kLeftKey, kRightKey, kFireKey}[i], false);
        pump.pump();

        JsonObject results;
        simulation->reportResults(results);
        recorder.addTo(results);
        const auto finished = FinishedRace::fromReport(results.value());
        EXPECT_TRUE(finished.has_value()) << "not the player's finished race by tick " << frame << ":\n"
                                          << results.text();
        EXPECT_TRUE(recorder.setRecord().has_value());
        return RaceResult{finished.value_or(FinishedRace{}), recorder.setRecord().value_or(false), results.text()};
    }

    std::string previousDirectory_;
    std::array<bool, 4> held_{};
};

TEST_F(PlayerRecordGLTest, AFinishedRaceSetsARecordThatARestartReadsAndASlowerRaceKeeps)
{
    const TempDirectory directory;
    const std::string path = directory.file("data/records.json");

    const RaceResult first = race(path, false);
    ASSERT_FALSE(first.race.lapTimes.empty());
    EXPECT_TRUE(first.record) << "the first race there";
    EXPECT_NE(first.reportText.find("\"driver\": \"player\""), std::string::npos) << first.reportText;
    EXPECT_NE(first.reportText.find("\"record\": true"), std::string::npos) << first.reportText;

    const RecordsStore restarted(path);
    ASSERT_EQ(restarted.records().size(), 1u);
    const TrackRecord& record = restarted.records()[0];
    EXPECT_EQ(record.track, "track1");
    EXPECT_EQ(record.ship, "ekiben");
    EXPECT_DOUBLE_EQ(record.bestRaceSeconds, first.race.raceSeconds);
    EXPECT_DOUBLE_EQ(record.bestLapSeconds, first.race.bestLap());
    EXPECT_EQ(record.bestPlacing, first.race.placing);
    EXPECT_EQ(record.races, 1);

    const RaceResult second = race(path, true);
    ASSERT_GT(second.race.raceSeconds, first.race.raceSeconds) << "lifting the throttle made it slower";
    const bool beatsALap = second.race.bestLap() < first.race.bestLap();
    const bool beatsThePlace = second.race.placing < first.race.placing;
    EXPECT_EQ(second.record, beatsALap || beatsThePlace);
    EXPECT_NE(second.reportText.find(std::string("\"record\": ") + (second.record ? "true" : "false")),
              std::string::npos);

    const TrackRecord kept = *RecordsStore(path).recordFor("track1", "ekiben");
    EXPECT_DOUBLE_EQ(kept.bestRaceSeconds, first.race.raceSeconds) << "the faster race stays the best";
    EXPECT_DOUBLE_EQ(kept.bestLapSeconds, std::min(first.race.bestLap(), second.race.bestLap()));
    EXPECT_EQ(kept.bestPlacing, std::min(first.race.placing, second.race.placing));
    EXPECT_EQ(kept.races, 2);
    EXPECT_TRUE(std::filesystem::exists(path + ".bak"));
    std::printf("first race %.2f s (best lap %.2f, place %d), slower race %.2f s (best lap %.2f, place %d)\n",
                first.race.raceSeconds, first.race.bestLap(), first.race.placing, second.race.raceSeconds,
                second.race.bestLap(), second.race.placing);
}

// Hard's race is a record of Hard's, beside none of Normal's; a race of other
// laps counts for none.
TEST_F(PlayerRecordGLTest, AHardRaceSetsHardsRecordAndARaceOfOtherLapsNone)
{
    const TempDirectory directory;
    const std::string path = directory.file("data/records.json");
    raceSetup.difficulty = Difficulty::kHard;
    const RaceResult hard = race(path, false);
    EXPECT_TRUE(hard.record) << "the first Hard race there";
    ASSERT_TRUE(RecordsStore(path).recordFor("track1", "ekiben", "hard").has_value());
    EXPECT_DOUBLE_EQ(RecordsStore(path).recordFor("track1", "ekiben", "hard")->bestRaceSeconds, hard.race.raceSeconds);
    EXPECT_FALSE(RecordsStore(path).recordFor("track1", "ekiben")) << "no Normal record";

    raceSetup = RaceSetup{Difficulty::kNormal, 2, 8, DrivingAssist::kOff};
    const RaceResult twoLaps = race(path, false);
    EXPECT_EQ(twoLaps.race.lapTimes.size(), 2u);
    EXPECT_FALSE(twoLaps.record);
    EXPECT_NE(twoLaps.reportText.find("\"record\": false"), std::string::npos) << twoLaps.reportText;
    EXPECT_FALSE(RecordsStore(path).recordFor("track1", "ekiben")) << "not a standard race";
    EXPECT_EQ(RecordsStore(path).records().size(), 1u);
}

// A race with the driving assist is still the standard race: it counts for
// the records, and the record says it was assisted.
TEST_F(PlayerRecordGLTest, AnAssistedRaceCountsForTheRecordsAndIsMarkedSo)
{
    const TempDirectory directory;
    const std::string path = directory.file("data/records.json");
    raceSetup.assist = DrivingAssist::kBrakeAndSteering;
    const RaceResult assisted = race(path, false);
    EXPECT_TRUE(assisted.record) << "the first race there";
    const std::optional<TrackRecord> kept = RecordsStore(path).recordFor("track1", "ekiben");
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->assisted);
    EXPECT_DOUBLE_EQ(kept->bestRaceSeconds, assisted.race.raceSeconds);
}

}  // namespace
