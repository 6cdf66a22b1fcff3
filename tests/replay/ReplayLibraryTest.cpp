// The player's replays: the newest ten races kept, the fastest finished one
// per track and ship kept as its best, a damaged best or a special file in
// its place set aside.
#include "replay/ReplayCodec.h"
#include "replay/ReplayLibrary.h"
#include "support/BoundedChild.h"
#include "support/GamesAtOnce.h"
#include "support/Leftovers.h"
#include "support/SpecialFiles.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Builds a race that the codec accepts: as many inputs and hashes as the laps add up to, and
// matching poses. The laps decide the race's time, and the seed serves as its name, which tells
// the races apart after reading them back. The brake record stays empty, and the encoder fills it
// with zeros.
Replay race(int track, int ship, std::vector<int32_t> laps, uint32_t seed = 1, bool autopilot = false)
{
    Replay replay;
    replay.gameVersion = "test";
    replay.track = track;
    replay.ship = ship;
    replay.seed = seed;
    replay.autopilot = autopilot;
    // Three laps finish the standard race; withSetup decides this again for races of another
    // length.
    replay.finished = laps.size() == 3;
    replay.placing = 2;
    int32_t ticks = 0;
    for (const int32_t lap : laps)
        ticks += lap;
    // Moved only now, because the number of laps and their sum had to be taken from the vector
    // first.
    replay.lapTicks = std::move(laps);
    replay.inputs.assign(std::size_t(ticks), 0);
    replay.tickHashes.assign(std::size_t(ticks), 0);
    // The division drops an incomplete interval and the 1 is the pose at the start: two ticks give
    // one pose, and 300 ticks at six a pose give 51.
    replay.poses.assign(std::size_t(ticks / Replay::kPoseEveryTicks + 1), ShipPose{});
    return replay;
}

Replay withSetup(Replay replay, int32_t laps, int32_t computerShips, Difficulty difficulty = Difficulty::kNormal)
{
    replay.setup = RaceSetup{difficulty, laps, computerShips, DrivingAssist::kOff};
    // race() took three laps for a finish. Measured against the race's own length, four recorded
    // laps finish a race of four, and three would not.
    replay.finished = int32_t(replay.lapTicks.size()) == laps;
    return replay;
}

// All the steps go into one library, so each race meets the best that the earlier ones left.
TEST(ReplayLibraryTest, TheBestOfATrackAndShipIsReplacedOnlyByAFasterFinishedRace)
{
    const TempDirectory directory;
    ReplayLibrary library(directory.path().string());
    struct Step {
        const char* what;
        Replay replay;
        uint32_t bestSeed;  // the seed of the best kept afterwards
    };
    // The time to beat is 300 ticks. A race of 301 leaves it, and so does one of 300 split
    // differently, since a tie goes to the race already there. The next seven are far faster, but
    // each differs in one respect that keeps it out: finish, track, ship, driver, field, laps or
    // difficulty. The last wins by a single tick, with 299.
    const Step steps[] = {
        {"the first finished race", race(1, 2, {100, 100, 100}, 1), 1},
        {"a slower one", race(1, 2, {100, 100, 101}, 2), 1},
        {"an equal one", race(1, 2, {150, 50, 100}, 3), 1},
        {"an unfinished faster one", race(1, 2, {10, 10}, 4), 1},
        {"a faster one on another track", race(0, 2, {10, 10, 10}, 5), 1},
        {"a faster one with another ship", race(1, 3, {10, 10, 10}, 6), 1},
        {"a faster one the computer drove or took part in", race(1, 2, {10, 10, 10}, 8, true), 1},
        {"a faster one against a smaller field", withSetup(race(1, 2, {10, 10, 10}, 9), 3, 7), 1},
        {"a faster one of more laps", withSetup(race(1, 2, {10, 10, 10, 10}, 10), 4, 8), 1},
        {"a faster one on Easy", withSetup(race(1, 2, {10, 10, 10}, 11), 3, 8, Difficulty::kEasy), 1},
        {"a faster one", race(1, 2, {99, 100, 100}, 7), 7},
    };
    for (const Step& step : steps) {
        // The race itself is stored whether or not it becomes the best, so keep succeeds in each
        // step.
        ASSERT_TRUE(library.keep(step.replay).has_value()) << step.what;
        const auto best = library.best(1, 2);
        ASSERT_TRUE(best.has_value()) << step.what;
        EXPECT_EQ(best->seed, step.bestSeed) << step.what;
    }
    EXPECT_FALSE(library.best(2, 2)) << "no race there";
}

// Each difficulty has a best of its own beside Normal's, which keeps the
// name it always had; a file under one difficulty's name of another is no best.
TEST(ReplayLibraryTest, EachDifficultyKeepsItsOwnBestUnderItsOwnName)
{
    const TempDirectory directory;
    ReplayLibrary library(directory.path().string());
    // Names count tracks from one, so track 1 appears as track2. Normal is the default difficulty
    // and adds no suffix.
    EXPECT_EQ(fs::path(library.bestPath(1, 2)).filename(), "best-track2-f14.replay");
    EXPECT_EQ(fs::path(library.bestPath(1, 2, Difficulty::kHard)).filename(), "best-track2-f14-hard.replay");
    EXPECT_EQ(fs::path(library.bestPath(1, 2, Difficulty::kEasy)).filename(), "best-track2-f14-easy.replay");
    // Hard in 300 ticks, Easy in 150, then Hard in 360. With one best for both, the Easy race
    // would take Hard's place; the second Hard race must lose to the first as well.
    ASSERT_TRUE(library.keep(withSetup(race(1, 2, {100, 100, 100}, 1), 3, 8, Difficulty::kHard)));
    ASSERT_TRUE(library.keep(withSetup(race(1, 2, {50, 50, 50}, 2), 3, 8, Difficulty::kEasy)));
    ASSERT_TRUE(library.keep(withSetup(race(1, 2, {120, 120, 120}, 3), 3, 8, Difficulty::kHard)));
    EXPECT_EQ(library.best(1, 2, Difficulty::kHard)->seed, 1u) << "Easy's faster race is not Hard's best";
    EXPECT_EQ(library.best(1, 2, Difficulty::kEasy)->seed, 2u);
    EXPECT_FALSE(library.best(1, 2)) << "no Normal race yet";

    // The copy is a sound replay whose setup says Easy while its name says Normal. That
    // contradiction gets it moved away, not just passed over.
    fs::copy_file(library.bestPath(1, 2, Difficulty::kEasy), library.bestPath(1, 2));
    EXPECT_FALSE(library.best(1, 2)) << "an Easy race under Normal's name";
    EXPECT_FALSE(fs::exists(library.bestPath(1, 2))) << "set aside";
}

TEST(ReplayLibraryTest, TheComputersRaceUnderTheBestsNameIsNoBestAndThePlayersNextRaceReplacesIt)
{
    const TempDirectory directory;
    ReplayLibrary library(directory.path().string());
    std::string problem;
    // writeFile makes no directories, so the one that holds the library's files has to exist
    // first.
    std::filesystem::create_directories(directory.path() / "replays");
    // The computer needs 30 ticks and the player 150 further down. If keep compared times with
    // whatever file has the name, the player's race would lose, so the computer's file must not
    // count there either.
    const Replay computer = race(0, 1, {10, 10, 10}, 1, true);
    ASSERT_TRUE(ReplayCodec::writeFile(library.bestPath(0, 1), computer, problem)) << problem;
    EXPECT_FALSE(library.best(0, 1)) << "neither the ghost nor the record's race";
    // The file decodes and fits its name, so unlike a damaged or misnamed best it stays until a
    // race of the player's overwrites it.
    EXPECT_TRUE(std::filesystem::exists(library.bestPath(0, 1))) << "a sound file, not set aside";

    ASSERT_TRUE(library.keep(race(0, 1, {50, 50, 50}, 2)).has_value());
    const auto best = library.best(0, 1);
    ASSERT_TRUE(best.has_value()) << "the player's slower race is the player's best";
    EXPECT_EQ(best->seed, 2u);
}

TEST(ReplayLibraryTest, OnlyTheNewestTenRacesAreKept)
{
    const TempDirectory directory;
    ReplayLibrary library(directory.path().string());
    // Two laps leave a race unfinished, so no best comes into play here. The races may fall within
    // the same second, so the time in their names cannot be relied on to put them in order.
    for (uint32_t seed = 1; seed <= 13; ++seed)
        ASSERT_TRUE(library.keep(race(0, 0, {1, 1}, seed)).has_value());
    const std::vector<std::string> kept = library.recent();
    // The size has to be right before front() and back() are used.
    ASSERT_EQ(kept.size(), ReplayLibrary::kRecentKept);
    std::string problem;
    const auto oldest = ReplayCodec::readFile(kept.front(), problem);
    const auto newest = ReplayCodec::readFile(kept.back(), problem);
    ASSERT_TRUE(oldest && newest) << problem;
    // The list runs from oldest to newest: of the seeds 1 to 13 the first three were removed,
    // which leaves 4 to 13.
    EXPECT_EQ(oldest->seed, 4u);
    EXPECT_EQ(newest->seed, 13u);
}

TEST(ReplayLibraryTest, ADamagedBestIsSetAsideAndTheNextFinishedRaceTakesItsPlace)
{
    const TempDirectory directory;
    ReplayLibrary library(directory.path().string());
    const std::string best = library.bestPath(2, 4);
    // The magic and one byte of the two-byte version: it begins like a replay but stops before its
    // format is known.
    directory.write("replays/" + std::filesystem::path(best).filename().string(), "HOVRPLAY\x01");
    EXPECT_FALSE(library.best(2, 4));
    EXPECT_FALSE(std::filesystem::exists(best)) << "set aside";
    int setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path() / "replays"))
        setAside += entry.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_EQ(setAside, 1);
    // With the name free again, a finished race takes it without a time to beat.
    ASSERT_TRUE(library.keep(race(2, 4, {5, 5, 5})).has_value());
    EXPECT_TRUE(library.best(2, 4).has_value());

    // A best of another track under this one's name is no best of this one.
    std::string problem;
    // The file is sound but holds track 1 under the name for track 0, so it takes a comparison
    // with the track asked for to turn it down.
    ASSERT_TRUE(ReplayCodec::writeFile(library.bestPath(0, 1), race(1, 1, {5, 5, 5}), problem)) << problem;
    EXPECT_FALSE(library.best(0, 1));
}

// The front end reads the best race when a race starts: a FIFO there must
// not freeze it, and nothing but a regular file is taken for a replay.
TEST(ReplayLibraryTest, ASpecialFileAsTheBestIsSetAsideWithoutBlockingAndTheNextRaceTakesItsPlace)
{
    for (const SpecialFileCase& c : specialFileCases()) {
        SCOPED_TRACE(c.name);
        // Each kind gets its own directory, so what one round set aside cannot get in the way of
        // the next.
        const TempDirectory directory;
        ReplayLibrary library(directory.path().string());
        const std::string best = library.bestPath(1, 3);
        // The special file goes in before the library has kept a race, so its directory is made
        // here.
        std::filesystem::create_directories(std::filesystem::path(best).parent_path());
        ASSERT_TRUE(makeSpecialFile(c.kind, best));

        // Reading, keeping and reading again all run in the child, since each of them may open the
        // special file and a block in this process would hang the tests. What the child writes
        // stays on disk, but its variables do not come back, so the result is an exit code.
        const ChildRun run = runInBoundedChild([&library] {
            const bool found = library.best(1, 3).has_value();
            const bool kept = library.keep(race(1, 3, {5, 5, 5})).has_value();
            // The conditional binds more loosely than &&, so 0 needs all three: no best at first,
            // the race kept, and a best afterwards.
            return !found && kept && library.best(1, 3) ? 0 : 1;
        });

        ASSERT_TRUE(run.ended) << "reading the best blocked";
        EXPECT_EQ(run.exitCode, 0) << "refused, then replaced by the next finished race";
        // regex_match has to cover the whole output, so a second report from the later calls would
        // fail it. The stamp is eight digits of date and six of time, in the form
        // 20240101T000000Z.
        const std::regex said("hoverline: " + best + ": " + c.words + "; kept as " + best + R"(\.damaged-\d{8}T\d{6}Z\n)");
        EXPECT_TRUE(std::regex_match(run.messages, said)) << run.messages;
    }
}

// A name in replays/ before the races are kept: a file or a directory, and
// whether it is one of the game's race names (which may be pruned or
// renumbered) or not (which must be left exactly where it is).
struct Entry {
    std::string name;
    bool directory = false;
    // A plain name therefore counts as one of the game's races. The cases that must survive say
    // false here, and those are the ones checked at the end.
    bool ours = true;
};

// The date is the same in each name, so the number alone tells them apart. It is passed as text to
// allow leading zeros, signs, words and more digits than 64 bits can hold.
std::string raceName(const std::string& number)
{
    return "race-" + number + "-20240101T000000Z.replay";
}

std::vector<Entry> nineOldRaces()
{
    // Nine leave room for a single race before the limit of ten, so keeping three more forces the
    // library to remove old ones.
    std::vector<Entry> entries;
    for (int n = 1; n <= 9; ++n)
        entries.push_back({raceName("00000" + std::to_string(n))});
    return entries;
}

// The list is taken by value and returned extended, which leaves the caller's own list as it was.
std::vector<Entry> with(std::vector<Entry> entries, const std::vector<Entry>& more)
{
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

// Gives 0 for a file that cannot be read. The tests expect seeds from 1 upwards, so a broken file
// cannot pass for a race.
uint32_t seedIn(const std::string& path)
{
    std::string problem;
    const auto replay = ReplayCodec::readFile(path, problem);
    return replay ? replay->seed : 0;
}

// Fills replays/ with the entries, keeps three races and checks after each that the new one is
// listed last, with the earlier ones right before it. The entries hold no real replay, so their
// names are all the library has for ordering them.
void keepThreeRacesAmong(const std::vector<Entry>& entries)
{
    const TempDirectory directory;
    const std::filesystem::path replays = directory.path() / "replays";
    for (const Entry& entry : entries) {
        if (entry.directory)
            std::filesystem::create_directories(replays / entry.name);
        else
            directory.write("replays/" + entry.name, "not a replay");
    }
    ReplayLibrary library(directory.path().string());
    // The distance from 100 is the number of races kept so far: seed 103 is the third.
    for (uint32_t seed = 101; seed <= 103; ++seed) {
        SCOPED_TRACE("the race with seed " + std::to_string(seed));
        const auto kept = library.keep(race(0, 0, {1, 1}, seed));
        ASSERT_TRUE(kept.has_value());
        const std::vector<std::string> recent = library.recent();
        ASSERT_LE(recent.size(), ReplayLibrary::kRecentKept);
        // Old entries with higher numbers must not push out the new races. The check also makes
        // the index below valid.
        ASSERT_GE(recent.size(), std::size_t(seed - 100)) << "room for every race kept so far";
        EXPECT_EQ(recent.back(), *kept) << "the newest of the kept";
        EXPECT_EQ(seedIn(recent.back()), seed);
        // Counts back from the end of the list: with ten races and seed 103 just kept, seed 102
        // belongs at index 8 and seed 101 at index 7.
        for (uint32_t earlier = 101; earlier < seed; ++earlier)
            EXPECT_EQ(seedIn(recent.at(recent.size() - 1 - (seed - earlier))), earlier) << "kept, in order";
    }
    for (const Entry& entry : entries) {
        if (entry.ours)
            continue;
        std::error_code error;
        // Looks at the entry itself without following a link. An entry that is gone yields another
        // type and no exception, so its removal shows up as a failed comparison.
        const auto status = std::filesystem::symlink_status(replays / entry.name, error);
        EXPECT_EQ(status.type(), entry.directory ? std::filesystem::file_type::directory
                                                 : std::filesystem::file_type::regular)
            << entry.name << " is left alone";
        for (const std::string& kept : library.recent())
            EXPECT_NE(std::filesystem::path(kept).filename(), entry.name) << "not counted as a race";
    }
}

TEST(ReplayLibraryTest, TheRaceJustFinishedIsAlwaysKeptWhateverNamesTheDirectoryHolds)
{
    // This is 2^64 - 1, the largest number 64 bits hold. One more would wrap to 0 and sort the new
    // race first, so counting up from it does not work.
    const std::string largest = "18446744073709551615";
    struct Case {
        const char* what;
        std::vector<Entry> entries;
    };
    // Leading zeros add nothing, so forty zeros and 42 still mean number 42. One above the largest
    // number no longer fits 64 bits, so that name is not a race's and must stay. The overlong name
    // comes to 249 characters, just under the usual limit of 255 for a file name. The directories
    // do have proper race names, but they are not files and must be left alone.
    const Case cases[] = {
        {"no names", {}},
        {"the largest number among nine races", with(nineOldRaces(), {{raceName(largest)}})},
        {"the largest number alone", {{raceName(largest)}}},
        {"one below the largest", with(nineOldRaces(), {{raceName("18446744073709551614")}})},
        {"the largest number twice, once with leading zeros",
         with(nineOldRaces(), {{raceName(largest)}, {raceName("000" + largest)}})},
        {"leading zeros past twenty digits", with(nineOldRaces(), {{raceName(std::string(40, '0') + "42")}})},
        {"number zero", with(nineOldRaces(), {{raceName("0")}, {raceName("000000")}})},
        {"numbers past 64 bits",
         with(nineOldRaces(), {{raceName("18446744073709551616"), false, false},
                               {raceName(std::string(30, '9')), false, false}})},
        {"an overlong name", with(nineOldRaces(), {{raceName(std::string(220, '9')), false, false}})},
        {"non-numbers",
         with(nineOldRaces(),
              {{raceName("abc"), false, false},  {raceName(""), false, false},
               {raceName("-5"), false, false},   {raceName("+5"), false, false},
               {raceName(" 5"), false, false},   {raceName("5x"), false, false},
               {"race-5-yesterday.replay", false, false}, {"race-5.replay", false, false},
               {"race-5-20240101T000000Z.replay.bak", false, false},
               {"race-5-20240101T000000Z.replay.tmp-AbC123", false, false}})},
        {"directories with race names",
         with(nineOldRaces(), {{raceName(largest), true, false}, {raceName("000010"), true, false},
                               {raceName("000011"), true, false}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keepThreeRacesAmong(c.entries);
    }
}

// What games killed while saving a race left in replays/, and whether the
// next race kept removes it: only the game's own temporary names for its
// race and best replays, and only once no one has written them for a minute.
TEST(ReplayLibraryTest, KeepingARaceRemovesOnlyStaleTemporaryFilesOfTheReplaysItWrites)
{
    using Kind = Leftover::Kind;
    // Each row gives the name, the age in seconds, the kind and whether it is removed. Ages of 120
    // and 3600 are past the minute, 5 is not. The ending must be exactly six letters or digits, so
    // five, seven or an underscore save the file. The directory and the link have a fitting name
    // and age, so their kind alone saves them.
    const std::vector<Leftover> leftovers = {
        {"race-000007-20240101T000000Z.replay.tmp-AbC123", 3600, Kind::file, true},
        {"race-18446744073709551615-20240101T000000Z.replay.tmp-zz09ZZ", 120, Kind::file, true},
        {"best-track1-f2.replay.tmp-AbC123", 3600, Kind::file, true},
        {"best-track3-speeder.replay.tmp-Q1w2E3", 120, Kind::file, true},
        {"race-000008-20240101T000000Z.replay.tmp-AbC124", 5, Kind::file, false},  // being written now
        {"best-track2-f2.replay.tmp-AbC124", 5, Kind::file, false},
        {"race-000007-20240101T000000Z.replay.tmp-AbC12", 3600, Kind::file, false},
        {"race-000007-20240101T000000Z.replay.tmp-AbC1234", 3600, Kind::file, false},
        {"race-000007-20240101T000000Z.replay.tmp-AbC_23", 3600, Kind::file, false},
        {"race-000007-20240101T000000Z.replay.tmp-", 3600, Kind::file, false},
        {"race-000007-20240101T000000Z.replay.TMP-AbC123", 3600, Kind::file, false},
        {"race-abc-20240101T000000Z.replay.tmp-AbC123", 3600, Kind::file, false},
        {"race-7-yesterday.replay.tmp-AbC123", 3600, Kind::file, false},
        {"best-track9-f2.replay.tmp-AbC123", 3600, Kind::file, false},
        {"best-track1-boat.replay.tmp-AbC123", 3600, Kind::file, false},
        {"best-track1-f2.replay.bak.tmp-AbC123", 3600, Kind::file, false},
        {"xbest-track1-f2.replay.tmp-AbC123", 3600, Kind::file, false},
        {"notes.txt.tmp-AbC123", 3600, Kind::file, false},
        {"race-000009-20240101T000000Z.replay.tmp-Dir123", 3600, Kind::directory, false},
        {"best-track1-f2.replay.tmp-Link12", 3600, Kind::link, false},
    };
    const TempDirectory directory;
    const std::filesystem::path replays = directory.path() / "replays";
    const std::filesystem::path elsewhere = directory.path() / "elsewhere";
    // The leftovers have to be in place before the race is kept, because keeping it is what clears
    // them.
    placeLeftovers(replays, elsewhere, leftovers);

    ReplayLibrary library(directory.path().string());
    // Three laps finish the race, so it is stored both among the recent ones and as a best.
    ASSERT_TRUE(library.keep(race(0, 0, {5, 5, 5})).has_value());

    expectOnlyTheStaleRemoved(replays, elsewhere, leftovers);
}

// One game: it opens the library when it starts and keeps its race when it finishes.
GameStart libraryGame(const std::string& dataDirectory, const Replay& replay)
{
    // Opening and finishing are separate steps, so both games can have the library open before
    // either keeps its race. The finishing step outlives the opening one and may be copied, so it
    // holds the library through a shared pointer.
    return [dataDirectory, replay] {
        auto library = std::make_shared<ReplayLibrary>(dataDirectory);
        return GameFinish([library, replay] { return library->keep(replay).has_value(); });
    };
}

// Both games beat the best kept so far, in the same second: neither race
// takes the other's name, and the slower one landing last never makes it
// the best.
TEST(ReplayLibraryTest, TwoGamesFinishingAtOnceKeepBothRacesAndTheFasterAsTheBest)
{
    // Which game gets in first depends on timing, so a single round could succeed by luck.
    constexpr int kTries = 20;
    // The times are 600, 270 and 285 ticks. Both new races beat the old one, so a game that
    // compared only with the best it saw earlier could put 285 in place of 270.
    const Replay old = race(1, 2, {200, 200, 200}, 1);
    const Replay faster = race(1, 2, {90, 90, 90}, 2);
    const Replay slower = race(1, 2, {95, 95, 95}, 3);
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        const TempDirectory directory;
        ReplayLibrary library(directory.path().string());
        ASSERT_TRUE(library.keep(old).has_value());
        const GameStart fasterGame = libraryGame(directory.path().string(), faster);
        const GameStart slowerGame = libraryGame(directory.path().string(), slower);
        // The order of the two is swapped from round to round, so neither race is the first
        // argument every time.
        if (attempt % 2 == 0)
            finishTwoGamesAtOnce(fasterGame, slowerGame);
        else
            finishTwoGamesAtOnce(slowerGame, fasterGame);
        // A multiset keeps duplicates, so a race stored twice shows up, and so does an unreadable
        // one, as 0. A race whose file was overwritten by the other would be absent.
        std::multiset<uint32_t> seeds;
        for (const std::string& path : library.recent())
            seeds.insert(seedIn(path));
        EXPECT_EQ(seeds, (std::multiset<uint32_t>{1, 2, 3})) << "every race kept, once";
        const auto best = library.best(1, 2);
        ASSERT_TRUE(best.has_value());
        EXPECT_EQ(best->seed, 2u) << "the faster race is the best";
    }
}

TEST(ReplayLibraryTest, WithoutADataDirectoryNothingIsKeptOrFound)
{
    ReplayLibrary library("");
    // The race is finished and complete, so nothing about the race itself accounts for the
    // refusal. keep and best answer with an empty optional and recent with an empty list, so
    // callers need no special case.
    EXPECT_FALSE(library.keep(race(0, 0, {5, 5, 5})));
    EXPECT_FALSE(library.best(0, 0));
    EXPECT_TRUE(library.recent().empty());
}

}  // namespace
