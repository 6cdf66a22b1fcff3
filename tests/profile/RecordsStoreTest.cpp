// The records: which races count (the player's own, finished), what sets a
// record, and that they are read back after a restart.
#include "platform/FileLock.h"
#include "platform/JsonObject.h"
#include "profile/FinishedRace.h"
#include "profile/RecordsStore.h"
#include "support/BoundedChild.h"
#include "support/GamesAtOnce.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

// Builds a race whose total is the sum of its laps, so race({30, 29, 31}, 5) lasts 90 s with a
// best lap of 29. Difficulty and assist keep FinishedRace's defaults; tests that need others set
// them on the result. Those defaults land in the record that recordFor finds when no difficulty is
// given.
FinishedRace race(std::vector<double> laps, int32_t placing, const char* track = "track1", const char* ship = "f2")
{
    double total = 0.0;
    for (const double lap : laps)
        total += lap;
    return FinishedRace{track, ship, laps, total, placing};
}

// One step of a running sequence: the three bests are what the store must hold after this race,
// not the race's own figures.
struct RaceCase {
    const char* what;
    FinishedRace race;
    bool record;
    double bestLap;
    double bestRace;
    int32_t bestPlacing;
};

// Feeds one store a series of races and checks after each both noteRace's answer and the merged
// record, since lap, race time and place are bests kept independently of one another.
TEST(RecordsStoreTest, ARaceSetsARecordWhenItBeatsAnyBestAndAlwaysCounts)
{
    const TempDirectory directory;
    RecordsStore store(directory.file("records.json"));
    // The order matters, as each row is judged against the bests left by those before it. The
    // third race lasts 108.5 s, yet its 28.5 lap beats 29; the fifth totals 89 against 90 although
    // its best lap is only 29.5. The last equals all three bests (28.5, 89 and 4) and sets
    // nothing, so a tie is not a record.
    const RaceCase sequence[] = {
        {"the first race there", race({30, 29, 31}, 5), true, 29, 90, 5},
        {"slower in every way", race({31, 30, 32}, 6), false, 29, 90, 5},
        {"a faster lap only", race({40, 28.5, 40}, 7), true, 28.5, 90, 5},
        {"a better place only", race({35, 35, 35}, 4), true, 28.5, 90, 4},
        {"a faster race only", race({29.5, 29.5, 30}, 9), true, 28.5, 89, 4},
        {"equal to the bests", race({28.5, 31, 29.5}, 4), false, 28.5, 89, 4},
    };
    int64_t races = 0;
    for (const RaceCase& c : sequence) {
        SCOPED_TRACE(c.what);
        // The increment happens here, so races is both the day in the date and the count expected
        // below. The "0" before it keeps the date well formed for up to nine rows.
        EXPECT_EQ(store.noteRace(c.race, "2024-06-0" + std::to_string(++races) + "T10:00:00Z"), c.record);
        const auto record = store.recordFor("track1", "f2");
        ASSERT_TRUE(record.has_value());
        EXPECT_DOUBLE_EQ(record->bestLapSeconds, c.bestLap);
        EXPECT_DOUBLE_EQ(record->bestRaceSeconds, c.bestRace);
        EXPECT_EQ(record->bestPlacing, c.bestPlacing);
        EXPECT_EQ(record->races, races);
    }
    // The sixth race raised the count but set no record, so the date remains that of the fifth.
    EXPECT_EQ(store.recordFor("track1", "f2")->date, "2024-06-05T10:00:00Z") << "the last race that set a record";
    EXPECT_FALSE(store.recordFor("track2", "f2")) << "another track is a record of its own";
}

// Each difficulty keeps its own bests: a fast Easy race sets no record over a
// Hard one, and a file from before the difficulties is all Normal's.
TEST(RecordsStoreTest, EachDifficultyKeepsItsOwnRecordsAndOldOnesAreNormals)
{
    const TempDirectory directory;
    // This record has no difficulty member and sits in the plain "records" list, as in a file from
    // before there was a choice.
    directory.write("records.json", R"({"records": [{"track": "track1", "ship": "f2", "best_lap_seconds": 30,
        "best_race_seconds": 95, "best_placing": 4, "races": 2, "date": "2024-01-01T00:00:00Z"}]})");
    RecordsStore store(directory.file("records.json"));
    ASSERT_EQ(store.records().size(), 1u);
    EXPECT_EQ(store.records()[0].difficulty, "normal");
    // Its total of 96 s is slower than the 95 already in the file, so it can be a record only if
    // Normal's bests are left out of the comparison.
    FinishedRace hard = race({32, 32, 32}, 3);
    hard.difficulty = "hard";
    EXPECT_TRUE(store.noteRace(hard, "2024-06-01T10:00:00Z")) << "the first Hard race there";
    FinishedRace easy = race({20, 20, 20}, 1);
    easy.difficulty = "easy";
    EXPECT_TRUE(store.noteRace(easy, "2024-06-02T10:00:00Z"));
    // At 99 s, a 33 s lap and fifth place it is behind the earlier Hard race in all three bests,
    // so it only adds to Hard's count.
    FinishedRace slowerHard = race({33, 33, 33}, 5);
    slowerHard.difficulty = "hard";
    EXPECT_FALSE(store.noteRace(slowerHard, "2024-06-03T10:00:00Z")) << "Easy's faster times are not Hard's";

    // A second store on the same path shows what reached the file, not what the first one holds in
    // memory.
    const RecordsStore reread(directory.file("records.json"));
    EXPECT_DOUBLE_EQ(reread.recordFor("track1", "f2")->bestRaceSeconds, 95) << "Normal's untouched";
    EXPECT_DOUBLE_EQ(reread.recordFor("track1", "f2", "hard")->bestRaceSeconds, 96);
    EXPECT_EQ(reread.recordFor("track1", "f2", "hard")->races, 2);
    EXPECT_DOUBLE_EQ(reread.recordFor("track1", "f2", "easy")->bestLapSeconds, 20);
    const Json saved = Json::parse(directory.read("records.json"));
    EXPECT_EQ(saved["records"].size(), 1u) << "a game that knows only \"records\" sees Normal's alone";
    EXPECT_EQ(saved["hard_records"].size(), 1u);
    EXPECT_EQ(saved["easy_records"].size(), 1u);
    EXPECT_EQ(RecordsStore::problemIn(Json::parse(R"({"records": [], "hard_records": {}})")),
              "its \"hard_records\" is not a list");
    // The message counts records from 1, so the entry at index 0 is "record 1", and it names the
    // list the entry is in.
    EXPECT_EQ(RecordsStore::problemIn(Json::parse(R"({"records": [], "easy_records": [{"track": "track1"}]})")),
              "record 1 of easy_records has no ship");
}

// Each best keeps whether the race that set it had a driving assist, and the
// record is marked while any best shown came from such a race; a record from
// before the assists, or set without one, has no mark.
TEST(RecordsStoreTest, ARecordIsMarkedAssistedWhileAnyOfItsBestsCameFromAnAssistedRace)
{
    const TempDirectory directory;
    const std::string path = directory.file("records.json");
    RecordsStore store(path);
    struct Case {
        const char* what;
        std::vector<double> laps;
        int32_t placing;
        bool assisted;
        bool record;
        std::vector<std::string> marked;  // the bests marked afterwards
    };
    const std::vector<std::string> all = {"best_lap_seconds", "best_race_seconds", "best_placing"};
    // Marks change one best at a time. In the third race fourth place beats fifth, but 31 and 93 s
    // beat neither 30 nor 90, so only the place loses its mark. The fourth race, with 29 and 87 s,
    // clears the other two while its sixth place leaves the unassisted fourth standing. The last
    // improves the place alone, so that mark alone returns.
    const Case sequence[] = {
        {"an assisted first race", {30, 30, 30}, 5, true, true, all},
        {"slower without the assist", {31, 31, 31}, 6, false, false, all},
        {"only a better place without it", {31, 31, 31}, 4, false, true, {"best_lap_seconds", "best_race_seconds"}},
        {"faster without the assist", {29, 29, 29}, 6, false, true, {}},
        {"slower with it", {32, 32, 32}, 7, true, false, {}},
        {"a better place with it", {33, 33, 33}, 2, true, true, {"best_placing"}},
    };
    int day = 0;
    for (const Case& c : sequence) {
        SCOPED_TRACE(c.what);
        FinishedRace driven = race(c.laps, c.placing);
        driven.assisted = c.assisted;
        EXPECT_EQ(store.noteRace(driven, "2024-07-0" + std::to_string(++day) + "T10:00:00Z"), c.record);
        EXPECT_EQ(store.recordFor("track1", "f2")->assisted, !c.marked.empty());
        const Json saved = Json::parse(directory.read("records.json"));
        // The parsed document is const, and indexing a const object by a missing key is not
        // allowed, so absence has to be tested with contains.
        if (c.marked.empty())
            EXPECT_FALSE(saved["records"][0].contains("assisted")) << "written only when marked";
        else
            EXPECT_EQ(saved["records"][0]["assisted"].get<std::vector<std::string>>().size(), c.marked.size());
        // With the size already compared, finding each expected name means the list holds exactly
        // these, in whatever order they were written.
        for (const std::string& best : c.marked) {
            const Json& marks = saved["records"][0]["assisted"];
            EXPECT_NE(std::find(marks.begin(), marks.end(), Json(best)), marks.end()) << best;
        }
        EXPECT_EQ(RecordsStore(path).recordFor("track1", "f2")->assisted, !c.marked.empty()) << "read back";
    }
}

// Covers a whole round trip: load a file with members the store has no field for, note one race on
// a known pair and one on a new pair, then read everything again.
TEST(RecordsStoreTest, RecordsAreReadBackAfterARestartWithUnknownMembersKept)
{
    const TempDirectory directory;
    const std::string path = directory.file("records.json");
    directory.write("records.json", R"({"format": 2, "records": [
        {"track": "track3", "ship": "speeder", "best_lap_seconds": 41.25, "best_race_seconds": 130.5,
         "best_placing": 2, "races": 12, "date": "2023-01-02T03:04:05Z", "ghost": "lap3.replay"}]})");
    {
        // The inner scope ends this store before the file is opened again, so the checks below
        // rest on what it saved.
        RecordsStore store(path);
        ASSERT_EQ(store.records().size(), 1u);
        // Best lap 44, total 135 s and third place all fall short of 41.25, 130.5 and second, so
        // this race only moves the count from 12 to 13 and leaves the old date.
        EXPECT_FALSE(store.noteRace(race({45, 44, 46}, 3, "track3", "speeder"), "2024-01-01T00:00:00Z"));
        EXPECT_TRUE(store.noteRace(race({35, 34, 36}, 1, "track1", "ekiben"), "2024-01-01T00:00:00Z"));
    }
    const RecordsStore restarted(path);
    ASSERT_EQ(restarted.records().size(), 2u);
    // The record from the file keeps its position and the new pair is added after it; the indexes
    // here and below depend on that order.
    const TrackRecord& old = restarted.records()[0];
    EXPECT_EQ(old.track, "track3");
    EXPECT_EQ(old.races, 13);
    EXPECT_DOUBLE_EQ(old.bestLapSeconds, 41.25);
    EXPECT_EQ(old.date, "2023-01-02T03:04:05Z");
    const TrackRecord& added = restarted.records()[1];
    EXPECT_EQ(added.ship, "ekiben");
    EXPECT_DOUBLE_EQ(added.bestRaceSeconds, 105.0);
    EXPECT_EQ(added.bestPlacing, 1);
    // The raw JSON is checked because TrackRecord is not what shows the unknown members: one sits
    // at the top level and one inside a record, and both must outlast the rewrite.
    const Json written = Json::parse(directory.read("records.json"));
    EXPECT_EQ(written["format"], 2);
    EXPECT_EQ(written["records"][0]["ghost"], "lap3.replay");
}

// One game: it reads the records when it starts and counts its race when it finishes.
GameStart recordsGame(const std::string& path, const FinishedRace& race)
{
    // The work is split in two closures so that both games can load the file before either saves.
    // Path and race are captured by value because the closures outlive this call, and the shared
    // pointer keeps the loaded store alive until the race is noted.
    return [path, race] {
        auto store = std::make_shared<RecordsStore>(path);
        return GameFinish([store, race] {
            store->noteRace(race, "2024-07-01T12:00:00Z");
            return true;
        });
    };
}

// Two races finished together and the state expected in the file afterwards; records counts every
// pair, including the track3 one that raceTheCase puts there first.
struct TwoGamesCase {
    const char* what;
    FinishedRace first, second;
    int64_t racesOnTrack1F2;  // after the one race already in the file
    double bestLapOnTrack1F2;
    std::size_t records;
};

// Runs one attempt in a fresh directory, so attempts never add to each other's counts. It returns
// void because ASSERT macros need that; a failed one leaves only this function, and the caller's
// loop goes on.
void raceTheCase(const TwoGamesCase& c)
{
    const TempDirectory directory;
    const std::string path = directory.file("records.json");
    RecordsStore(path).noteRace(race({35, 35, 35}, 7, "track3", "speeder"), "2024-06-01T10:00:00Z");
    RecordsStore(path).noteRace(race({31, 31, 31}, 6), "2024-06-02T10:00:00Z");
    // Both stores start from the same two records. If each simply wrote back its own copy plus one
    // race, the later save would erase the earlier, and the first case would end with 2 races on
    // track1 in place of 3.
    finishTwoGamesAtOnce(recordsGame(path, c.first), recordsGame(path, c.second));
    const RecordsStore after(path);
    ASSERT_EQ(after.records().size(), c.records);
    const auto track1 = after.recordFor("track1", "f2");
    ASSERT_TRUE(track1.has_value());
    EXPECT_EQ(track1->races, c.racesOnTrack1F2);
    EXPECT_DOUBLE_EQ(track1->bestLapSeconds, c.bestLapOnTrack1F2);
    EXPECT_EQ(after.recordFor("track3", "speeder")->races, 1) << "a race from before both games";
}

// The first case has both games update the same record: 1 + 2 races, and a best lap of 28 out of
// 31, 29 and 28. In the second they touch different records, so track1 ends at 2 races and a third
// record appears.
TEST(RecordsStoreTest, TwoGamesFinishingAtOnceBothKeepTheirRaces)
{
    // How the two saves overlap varies from run to run, so each case is repeated to give a lost
    // race more chances to show.
    constexpr int kTries = 20;
    const TwoGamesCase cases[] = {
        {"the same track and ship", race({30, 29, 31}, 5), race({28, 30, 30}, 3), 3, 28, 2},
        {"other ships", race({30, 29, 31}, 5, "track1", "f2"), race({40, 40, 40}, 9, "track2", "ekiben"), 2, 29, 3},
    };
    for (const TwoGamesCase& c : cases)
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            SCOPED_TRACE(std::string(c.what) + ", try " + std::to_string(attempt));
            raceTheCase(c);
        }
}

// Something by the lock file's name that cannot be locked is never waited on
// (a FIFO would block an ordinary open): the race is saved unlocked.
TEST(RecordsStoreTest, ALockFileThatCannotBeLockedLeavesTheSaveUnlocked)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& lockPath)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
        {"a directory", [](const std::string& lock) { std::filesystem::create_directory(lock); }},
        {"a link to nowhere", [](const std::string& lock) { std::filesystem::create_symlink("/nonexistent", lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDirectory directory;
        const std::string path = directory.file("records.json");
        // The obstacle has to be in place before the first FileLock or save on this path, so that
        // they meet it where the lock file would be.
        c.make(FileLock::lockPathFor(path));
        EXPECT_FALSE(FileLock(path).held());
        RecordsStore(path).noteRace(race({30, 29, 31}, 5), "2024-07-01T12:00:00Z");
        const auto saved = RecordsStore(path).recordFor("track1", "f2");
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->races, 1);
    }
}

TEST(RecordsStoreTest, TheLockIsHeldByOneGameAtATime)
{
    const TempDirectory directory;
    const std::string path = directory.file("records.json");
    const FileLock first(path);
    ASSERT_TRUE(first.held());
    // flock ties a lock to the open file description, so a separate open conflicts even within one
    // process, where a duplicated descriptor would share the lock. There is no O_CREAT: the file
    // must already exist from the first lock. LOCK_NB makes the attempt below fail at once when it
    // would otherwise wait.
    const int descriptor = ::open(FileLock::lockPathFor(path).c_str(), O_RDWR);
    ASSERT_GE(descriptor, 0);
    EXPECT_NE(::flock(descriptor, LOCK_EX | LOCK_NB), 0) << "another open file cannot take it meanwhile";
    ::close(descriptor);
}

// A game stopped (Ctrl-Z) while it holds the lock never lets go of it: the
// next game to finish gives up waiting, saves its race without the lock and
// says which lock it could not take.
TEST(RecordsStoreTest, ALockAStoppedGameHoldsIsGivenUpAndTheRaceSavedWithOneWarning)
{
    const TempDirectory directory;
    const std::string path = directory.file("records.json");
    RecordsStore(path).noteRace(race({31, 31, 31}, 6), "2024-06-02T10:00:00Z");
    const pid_t stopped = ::fork();
    ASSERT_GE(stopped, 0);
    // The child stops itself with the lock object still alive. If it could not take the lock it
    // kills itself instead, which the parent sees as not stopped. _exit would keep it from running
    // the test program's exit handlers or this test's destructors.
    if (stopped == 0) {
        const FileLock lock(path);
        ::raise(lock.held() ? SIGSTOP : SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    // WUNTRACED makes waitpid return when the child stops; without it the parent would wait for an
    // exit that does not come. Returning here also means the lock was taken before the save below
    // begins.
    ASSERT_EQ(::waitpid(stopped, &status, WUNTRACED), stopped);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the other game took the lock and stopped";

    // The save runs in a child of its own, so a wait without end shows up as a run that did not
    // end, not as a hung test, and its messages can be compared.
    const ChildRun run = runInBoundedChild([&path] {
        RecordsStore(path).noteRace(race({30, 29, 31}, 5), "2024-07-01T12:00:00Z");
        return 0;
    });
    ::kill(stopped, SIGKILL);
    ::waitpid(stopped, &status, 0);

    // Checked only after the stopped process has been killed and reaped, so a failure here leaves
    // no process behind.
    ASSERT_TRUE(run.ended) << "the save waited for good";
    EXPECT_EQ(run.exitCode, 0);
    // Comparing the whole output, not searching in it, also proves that the warning came just
    // once.
    EXPECT_EQ(run.messages, "hoverline: could not lock " + FileLock::lockPathFor(path) +
                                ": another game holds it; saving without it\n");
    const auto saved = RecordsStore(path).recordFor("track1", "f2");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->races, 2) << "the race is counted into the file";
    EXPECT_DOUBLE_EQ(saved->bestLapSeconds, 29);
}

// A race object as the run report holds it.
JsonObject reported(const char* driver, bool finished)
{
    JsonObject results;
    results.addString("track", "track2").addString("ship", "hoverbug").addBool("finished", finished);
    results.addInteger("placing", 3).addInteger("laps_completed", 3).addInteger("laps_owed", 0);
    results.addNumbers("lap_times", {31.5, 30.25, 30.75});
    // An unfinished race has a null time, not a missing member; a finished one has the sum of its
    // laps, 31.5 + 30.25 + 30.75 = 92.5.
    if (finished)
        results.addNumber("race_seconds", 92.5);
    else
        results.addNull("race_seconds");
    return results.addString("driver", driver);
}

// Establishes first that the basic report is accepted and read in full, so that the refusals after
// it can be put down to what each variant changes.
TEST(FinishedRaceTest, OnlyAFinishedRaceThePlayerDroveFromTheStartCounts)
{
    const auto counted = FinishedRace::fromReport(reported("player", true).value());
    ASSERT_TRUE(counted.has_value());
    EXPECT_EQ(counted->track, "track2");
    EXPECT_EQ(counted->ship, "hoverbug");
    EXPECT_EQ(counted->lapTimes, (std::vector<double>{31.5, 30.25, 30.75}));
    EXPECT_DOUBLE_EQ(counted->raceSeconds, 92.5);
    EXPECT_DOUBLE_EQ(counted->bestLap(), 30.25);
    EXPECT_EQ(counted->placing, 3);

    EXPECT_FALSE(FinishedRace::fromReport(reported("autopilot", true).value()));
    // A race that the player took over from the autopilot is refused too, even though the player
    // was the one to finish it.
    EXPECT_FALSE(FinishedRace::fromReport(reported("player after autopilot", true).value()));
    EXPECT_FALSE(FinishedRace::fromReport(reported("player", false).value()));
    JsonObject unknownTrack = reported("player", true);
    unknownTrack.addString("track", "track9");
    EXPECT_FALSE(FinishedRace::fromReport(unknownTrack.value()));
    JsonObject noLaps = reported("player", true);
    // A race without laps would have no best lap to compare, so it is refused even when marked
    // finished.
    noLaps.addNumbers("lap_times", {});
    EXPECT_FALSE(FinishedRace::fromReport(noLaps.value()));
    // A report with no members at all must give an empty result as well.
    EXPECT_FALSE(FinishedRace::fromReport(JsonObject{}.value()));
}

}  // namespace
