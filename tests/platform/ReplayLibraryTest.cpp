// The player's replays: the newest ten races kept, the fastest finished one
// per track and ship kept as its best, a damaged best or a special file in
// its place set aside.
#include "platform/ReplayCodec.h"
#include "platform/ReplayLibrary.h"
#include "support/BoundedChild.h"
#include "support/SpecialFiles.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

// Builds a replay whose arrays agree with its lap times, so the tests choose a race by its laps
// alone. Exactly three laps make it finished: {100, 100, 100} gives a finished race of 300 ticks,
// {10, 10} an unfinished one of 20. The seed serves as a label, read back later to tell which race
// was kept.
Replay race(int track, int ship, std::vector<int32_t> laps, uint32_t seed = 1, bool autopilot = false)
{
    Replay replay;
    replay.gameVersion = "test";
    replay.track = track;
    replay.ship = ship;
    replay.seed = seed;
    replay.autopilot = autopilot;
    replay.finished = laps.size() == 3;
    replay.placing = 2;
    int32_t ticks = 0;
    for (const int32_t lap : laps)
        ticks += lap;
    // The laps are counted and summed before this move, since a moved-from vector can no longer be
    // relied on for either.
    replay.lapTicks = std::move(laps);
    replay.inputs.assign(std::size_t(ticks), 0);
    replay.tickHashes.assign(std::size_t(ticks), 0);
    // One pose for tick 0 and one more for each full kPoseEveryTicks; the division drops any
    // remainder.
    replay.poses.assign(std::size_t(ticks / Replay::kPoseEveryTicks + 1), ShipPose{});
    return replay;
}

TEST(ReplayLibrary, TheBestOfATrackAndShipIsReplacedOnlyByAFasterFinishedRace)
{
    const TempDirectory directory;
    ReplayLibrary library(directory.path().string());
    struct Step {
        const char* what;
        Replay replay;
        uint32_t bestSeed;  // the seed of the best kept afterwards
    };
    // The steps share one library and run in this order, so each race meets the best left by the
    // ones before it. The best stays at 300 ticks until the last step: 301 is slower, 150 + 50 +
    // 100 is a tie that the earlier race wins, and 99 + 100 + 100 = 299 finally beats it.
    const Step steps[] = {
        {"the first finished race", race(1, 2, {100, 100, 100}, 1), 1},
        {"a slower one", race(1, 2, {100, 100, 101}, 2), 1},
        {"an equal one", race(1, 2, {150, 50, 100}, 3), 1},
        {"an unfinished faster one", race(1, 2, {10, 10}, 4), 1},
        {"a faster one on another track", race(0, 2, {10, 10, 10}, 5), 1},
        {"a faster one with another ship", race(1, 3, {10, 10, 10}, 6), 1},
        {"a faster one the computer drove or took part in", race(1, 2, {10, 10, 10}, 8, true), 1},
        {"a faster one", race(1, 2, {99, 100, 100}, 7), 7},
    };
    for (const Step& step : steps) {
        // A race that does not become the best is still kept, so keep must give a value at every
        // step.
        ASSERT_TRUE(library.keep(step.replay).has_value()) << step.what;
        const auto best = library.best(1, 2);
        ASSERT_TRUE(best.has_value()) << step.what;
        EXPECT_EQ(best->seed, step.bestSeed) << step.what;
    }
    EXPECT_FALSE(library.best(2, 2)) << "no race there";
}

TEST(ReplayLibrary, TheComputersRaceUnderTheBestsNameIsNoBestAndThePlayersNextRaceReplacesIt)
{
    const TempDirectory directory;
    ReplayLibrary library(directory.path().string());
    std::string problem;
    // The computer's race is put in place without going through keep, so the directory is made
    // here first.
    std::filesystem::create_directories(directory.path() / "replays");
    const Replay computer = race(0, 1, {10, 10, 10}, 1, true);
    ASSERT_TRUE(ReplayCodec::writeFile(library.bestPath(0, 1), computer, problem)) << problem;
    EXPECT_FALSE(library.best(0, 1)) << "neither the ghost nor the record's race";
    EXPECT_TRUE(std::filesystem::exists(library.bestPath(0, 1))) << "a sound file, not set aside";

    // At 150 ticks this race is far slower than the computer's 30, so it can only win if the file
    // already there does not count as a rival.
    ASSERT_TRUE(library.keep(race(0, 1, {50, 50, 50}, 2)).has_value());
    const auto best = library.best(0, 1);
    ASSERT_TRUE(best.has_value()) << "the player's slower race is the player's best";
    EXPECT_EQ(best->seed, 2u);
}

TEST(ReplayLibrary, OnlyTheNewestTenRacesAreKept)
{
    const TempDirectory directory;
    ReplayLibrary library(directory.path().string());
    // Two laps leave these races unfinished, which shows that the recent list does not depend on
    // finishing. Of seeds 1 to 13 the first three drop out and 4 to 13 remain.
    for (uint32_t seed = 1; seed <= 13; ++seed)
        ASSERT_TRUE(library.keep(race(0, 0, {1, 1}, seed)).has_value());
    const std::vector<std::string> kept = library.recent();
    ASSERT_EQ(kept.size(), ReplayLibrary::kRecentKept);
    std::string problem;
    // The list runs from oldest to newest, so its two ends are enough to show which races were
    // dropped.
    const auto oldest = ReplayCodec::readFile(kept.front(), problem);
    const auto newest = ReplayCodec::readFile(kept.back(), problem);
    ASSERT_TRUE(oldest && newest) << problem;
    EXPECT_EQ(oldest->seed, 4u);
    EXPECT_EQ(newest->seed, 13u);
}

TEST(ReplayLibrary, ADamagedBestIsSetAsideAndTheNextFinishedRaceTakesItsPlace)
{
    const TempDirectory directory;
    ReplayLibrary library(directory.path().string());
    const std::string best = library.bestPath(2, 4);
    // Nine bytes, too few to hold a race, are written under the very name the library looks for.
    directory.write("replays/" + std::filesystem::path(best).filename().string(), "HOVRPLAY\x01");
    EXPECT_FALSE(library.best(2, 4));
    EXPECT_FALSE(std::filesystem::exists(best)) << "set aside";
    // Each matching name adds one; a total of 1 shows that the damaged file was renamed, not
    // deleted.
    int setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path() / "replays"))
        setAside += entry.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_EQ(setAside, 1);
    ASSERT_TRUE(library.keep(race(2, 4, {5, 5, 5})).has_value());
    EXPECT_TRUE(library.best(2, 4).has_value());

    // A best of another track under this one's name is no best of this one.
    std::string problem;
    // The replay itself says track 1 while its file name stands for track 0, so the contents have
    // to be checked against what was asked for.
    ASSERT_TRUE(ReplayCodec::writeFile(library.bestPath(0, 1), race(1, 1, {5, 5, 5}), problem)) << problem;
    EXPECT_FALSE(library.best(0, 1));
}

// The front end reads the best race when a race starts: a FIFO there must
// not freeze it, and nothing but a regular file is taken for a replay.
TEST(ReplayLibrary, ASpecialFileAsTheBestIsSetAsideWithoutBlockingAndTheNextRaceTakesItsPlace)
{
    for (const SpecialFileCase& c : specialFileCases()) {
        SCOPED_TRACE(c.name);
        const TempDirectory directory;
        ReplayLibrary library(directory.path().string());
        const std::string best = library.bestPath(1, 3);
        std::filesystem::create_directories(std::filesystem::path(best).parent_path());
        ASSERT_TRUE(makeSpecialFile(c.kind, best));

        // The reads run in a child process, so one that blocks ends as a failed check instead of
        // hanging the whole test program. What the child writes to disk and prints can still be
        // examined here.
        const ChildRun run = runInBoundedChild([&library] {
            // The order matters: this first look sets the special file aside, which frees the name
            // for the race kept next.
            const bool found = library.best(1, 3).has_value();
            const bool kept = library.keep(race(1, 3, {5, 5, 5})).has_value();
            return !found && kept && library.best(1, 3) ? 0 : 1;
        });

        ASSERT_TRUE(run.ended) << "reading the best blocked";
        EXPECT_EQ(run.exitCode, 0) << "refused, then replaced by the next finished race";
        // The whole output has to match, so exactly one message is expected: the later keep and
        // second look must print nothing.
        const std::regex said("hoverline: " + best + ": " + c.words + "; kept as " + best + R"(\.damaged-\d{8}T\d{6}Z\n)");
        EXPECT_TRUE(std::regex_match(run.messages, said)) << run.messages;
    }
}

TEST(ReplayLibrary, WithoutADataDirectoryNothingIsKeptOrFound)
{
    ReplayLibrary library("");
    EXPECT_FALSE(library.keep(race(0, 0, {5, 5, 5})));
    EXPECT_FALSE(library.best(0, 0));
    EXPECT_TRUE(library.recent().empty());
}

}  // namespace
