// Whole races over the generated world, each checked against the full state
// hash it gave on every tick when it was recorded: an autopilot race on
// every track, each with another ship, a newcomer's race on Hard with the
// brake-and-steering assist, whose field fires, and, since the newcomer
// never brakes, a minute on Hard of a player who brakes and steers in taps.
// A change anywhere in the rules' arithmetic shows here as the first tick
// whose hash differs.
//
// With HOVERLINE_RECORD_HASHES=DIR the races are recorded into DIR instead
// (scripts/record_hashes does so into tests/data/hashes), for a change that
// is meant to alter the races.
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/FieldArsenal.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/RaceSetup.h"
#include "game/Simulation.h"
#include "input/Keyboard.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kTicksPerSecond = 60.0;
// Three laps take some 6000 to 9000 ticks; a race still running after this
// many never finishes.
constexpr int32_t kTickLimit = 24000;
constexpr std::size_t kHashBytes = 8;
// The scripted player's race: the countdown and a minute of racing.
constexpr int32_t kScriptedTicks = Playership::kCountdownTicks + 3600;

enum class Driver { kAutopilot, kNovice, kScriptedKeys };

const char* driverWord(Driver driver)
{
    switch (driver) {
    case Driver::kAutopilot:
        return "autopilot";
    case Driver::kNovice:
        return "novice";
    case Driver::kScriptedKeys:
        return "keys";
    }
    return "";
}

// The keys of a player who holds the throttle, brakes for a second in every
// three and steers in short taps, left more often than right.
std::vector<std::string> scriptedKeysAt(int32_t tick)
{
    std::vector<std::string> keys = {kKeyTextUp};
    if (tick / 60 % 3 == 2)
        keys.push_back(kKeyTextDown);
    if (tick % 97 < 9)
        keys.push_back(kKeyTextLeft);
    else if (tick % 151 < 7)
        keys.push_back(kKeyTextRight);
    return keys;
}

struct RaceCase {
    const char* file;
    int32_t track;
    int32_t ship;
    uint32_t seed;
    Driver driver;
    Difficulty difficulty;
    DrivingAssist assist;
    int32_t ticks;  // the race's length; 0: to the finish
};

const RaceCase kRaces[] = {
    {"track1-f14-autopilot", 0, 2, 11, Driver::kAutopilot, Difficulty::kNormal, DrivingAssist::kOff, 0},
    {"track2-speeder-autopilot", 1, 4, 12, Driver::kAutopilot, Difficulty::kNormal, DrivingAssist::kOff, 0},
    {"track3-ekiben-autopilot", 2, 0, 13, Driver::kAutopilot, Difficulty::kNormal, DrivingAssist::kOff, 0},
    {"track2-f2-novice-hard", 1, 1, 7, Driver::kNovice, Difficulty::kHard, DrivingAssist::kBrakeAndSteering, 0},
    {"track1-hoverbug-keys-hard", 0, 3, 21, Driver::kScriptedKeys, Difficulty::kHard, DrivingAssist::kBrakeAndSteering,
     kScriptedTicks},
};

void PrintTo(const RaceCase& c, std::ostream* os)
{
    *os << c.file;
}

// The first line of a hash file: what race it is. The hashes follow, one
// little-endian u64 for each tick from the first to the finish.
std::string setupLine(const RaceCase& c)
{
    std::ostringstream line;
    line << "hoverline state hashes: track " << c.track << " ship " << c.ship << " seed " << c.seed << " driver "
         << driverWord(c.driver) << " difficulty "
         << RaceSetup::difficultyWord(c.difficulty) << " assist " << RaceSetup::assistWord(c.assist) << " laps "
         << RaceSetup::kStandardLaps << " ships " << RaceSetup::kStandardComputerShips << " length ";
    if (c.ticks > 0)
        line << c.ticks << " ticks";
    else
        line << "to the finish";
    return line.str();
}

// The second line: how the race ended.
std::string endLine(const Simulation& race)
{
    std::ostringstream line;
    line << "finished " << race.isFinished() << " placing " << race.placing() << " lap ticks";
    for (const int32_t lap : race.lapTicks())
        line << ' ' << lap;
    return line.str();
}

struct HashFile {
    std::string setup;
    std::string end;
    std::vector<uint64_t> hashes;
};

std::string pathOf(const std::string& directory, const RaceCase& c)
{
    return directory + "/" + c.file + ".hashes";
}

std::optional<HashFile> readHashFile(const std::string& path, std::string& problem)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = path + " cannot be read (scripts/record_hashes records it)";
        return std::nullopt;
    }
    HashFile file;
    std::getline(in, file.setup);
    std::getline(in, file.end);
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (body.size() % kHashBytes != 0) {
        problem = path + " holds " + std::to_string(body.size()) + " bytes of hashes, no whole number of u64";
        return std::nullopt;
    }
    for (std::size_t at = 0; at < body.size(); at += kHashBytes) {
        uint64_t hash = 0;
        for (std::size_t byte = 0; byte < kHashBytes; ++byte)
            hash |= uint64_t(uint8_t(body[at + byte])) << (8 * byte);
        file.hashes.push_back(hash);
    }
    return file;
}

bool writeHashFile(const std::string& path, const HashFile& file)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file.setup << '\n' << file.end << '\n';
    for (const uint64_t hash : file.hashes)
        for (std::size_t byte = 0; byte < kHashBytes; ++byte)
            out.put(char(uint8_t(hash >> (8 * byte))));
    return bool(out);
}

// The first tick (counted from 1) on which the two runs' hashes differ, the
// shorter run's end counting as a difference; nothing when they are equal.
std::optional<std::size_t> firstDifference(const std::vector<uint64_t>& recorded, const std::vector<uint64_t>& now)
{
    for (std::size_t i = 0; i < recorded.size() && i < now.size(); ++i)
        if (recorded[i] != now[i])
            return i + 1;
    if (recorded.size() != now.size())
        return std::min(recorded.size(), now.size()) + 1;
    return std::nullopt;
}

std::string hex(const std::vector<uint64_t>& hashes, std::size_t tick)
{
    if (tick > hashes.size())
        return "(none: the race had ended)";
    char text[19];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, hashes[tick - 1]);
    return text;
}

class SimulationHashGLTest : public ::testing::TestWithParam<RaceCase> {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        // As a fixed-step run, the laps are timed in ticks.
        WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
    }

    void TearDown() override
    {
        scene->setSimulator(nullptr);
        raceSeed.reset();
        raceSetup = RaceSetup{};
        ::autopilot = false;
        ::novice = false;
        trackNum = 0;
        shipNum = 0;
        pressedKeys.clear();
        keysReadByTick();
        frame = 0;
        WallClock::useSimulatedTime({});
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    static const Simulation& startRace(const RaceCase& c)
    {
        scene->setSimulator(nullptr);
        frame = 0;
        pressedKeys.clear();
        keysReadByTick();
        trackNum = c.track;
        shipNum = c.ship;
        raceSeed = c.seed;
        raceSetup = RaceSetup{};
        raceSetup.difficulty = c.difficulty;
        raceSetup.assist = c.assist;
        ::autopilot = c.driver == Driver::kAutopilot;
        ::novice = c.driver == Driver::kNovice;
        scene->setSimulator(std::make_unique<Simulation>());
        return static_cast<const Simulation&>(*scene->simulator());
    }

    // The race's hash after each of its ticks, up to the finish or `ticks`.
    static std::vector<uint64_t> run(const Simulation& race, const RaceCase& c, int32_t ticks)
    {
        std::vector<uint64_t> hashes;
        while (frame < ticks && !race.isFinished()) {
            if (c.driver == Driver::kScriptedKeys)
                pressedKeys = scriptedKeysAt(frame + 1);
            scene->update();
            keysReadByTick();
            hashes.push_back(race.stateHash());
        }
        return hashes;
    }

    std::string previousDirectory_;
};

TEST_P(SimulationHashGLTest, EveryTickHashesAsRecorded)
{
    const RaceCase& c = GetParam();
    if (const char* directory = std::getenv("HOVERLINE_RECORD_HASHES")) {
        const Simulation& race = startRace(c);
        HashFile file{setupLine(c), "", run(race, c, c.ticks > 0 ? c.ticks : kTickLimit)};
        file.end = endLine(race);
        ASSERT_TRUE(c.ticks > 0 || race.isFinished()) << c.file << " ran " << kTickLimit << " ticks without finishing";
        ASSERT_TRUE(writeHashFile(pathOf(directory, c), file)) << pathOf(directory, c);
        GTEST_SKIP() << "recorded " << file.hashes.size() << " ticks into " << pathOf(directory, c);
    }

    std::string problem;
    const std::optional<HashFile> recorded = readHashFile(pathOf(HOVERLINE_HASHES_DIR, c), problem);
    ASSERT_TRUE(recorded) << problem;
    ASSERT_EQ(recorded->setup, setupLine(c)) << "the file is another race's";
    ASSERT_FALSE(recorded->hashes.empty());

    const Simulation& race = startRace(c);
    const std::vector<uint64_t> now = run(race, c, int32_t(recorded->hashes.size()));
    if (const std::optional<std::size_t> tick = firstDifference(recorded->hashes, now))
        FAIL() << c.file << " diverged at tick " << *tick << " of " << recorded->hashes.size() << ": recorded "
               << hex(recorded->hashes, *tick) << ", now " << hex(now, *tick);
    EXPECT_EQ(endLine(race), recorded->end);
    if (c.ticks > 0)
        EXPECT_EQ(now.size(), std::size_t(c.ticks)) << "the recorded race is as long as the case says";
    else
        EXPECT_TRUE(race.isFinished()) << "the recorded race ran to the finish";
    if (c.difficulty == Difficulty::kHard) {
        ASSERT_NE(race.fieldArsenal(), nullptr);
        EXPECT_GT(race.fieldArsenal()->tally().fired, 0) << "the field's weapons are part of the race";
    }
}

INSTANTIATE_TEST_SUITE_P(WholeRaces, SimulationHashGLTest, ::testing::ValuesIn(kRaces));

}  // namespace
