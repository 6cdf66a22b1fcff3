// The player's files kept safely: the settings and records stores read back
// what they wrote; every kind of damage is set aside under its own name with
// one message and the defaults used; a crash between writing and renaming
// leaves the old file whole; a place that cannot be written stops saving with
// one warning.
#include "platform/StagedFile.h"
#include "profile/PlayerFile.h"
#include "profile/RecordsStore.h"
#include "profile/SettingsStore.h"
#include "support/BoundedChild.h"
#include "support/Leftovers.h"
#include "support/SpecialFiles.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Gives SettingsStore and RecordsStore damaged, misplaced, oversized and unwritable files, then
// compares the values they hold, their exact stderr text and what lies on the disk afterwards. The
// damage and refusal tests share loadExpectDefaultsAndSave, run directly for plain files and in a
// bounded child process where a read could block or root's rights would hide a refusal. Each test
// builds its files in a TempDirectory of its own, so names found there can only come from that
// case. The record built here is sound, and the damaged record cases start from it and alter one
// member.
Json validRecord()
{
    return Json{{"track", "track2"},      {"ship", "f14"}, {"best_lap_seconds", 25.5}, {"best_race_seconds", 80.25},
                {"best_placing", 3},      {"races", 4},    {"date", "2024-05-01T18:30:00Z"}};
}

// A records file whose one record has `key` set to `value`.
std::string recordWith(const std::string& key, const Json& value)
{
    Json record = validRecord();
    // Replaces a member that is there, or adds one that is not, such as assisted. The rest of the
    // record stays sound, so only this member can be the reason for a refusal.
    record[key] = value;
    return Json{{"records", Json::array({record})}}.dump();
}

// Takes the record as raw text, so that a case can hold what dumping a Json value would not
// produce, such as NaN or 1e999.
std::string recordsText(const std::string& recordText)
{
    return "{\"records\": [" + recordText + "]}";
}

FinishedRace aRace()
{
    // The laps add up to the race time, 30 + 28 + 29 = 87, so the race is not faster than its
    // fastest lap. The track and ship differ from those in validRecord, so the two never stand for
    // the same record.
    return FinishedRace{"track1", "ekiben", {30.0, 28.0, 29.0}, 87.0, 4};
}

// `json` followed by spaces up to `bytes` bytes.
std::string padded(const std::string& json, std::size_t bytes)
{
    // The size asked for must not be below json.size(): the subtraction is unsigned and would wrap
    // to a huge count. JSON allows spaces after the value, so the padded text still parses and its
    // size is all that can be wrong with it.
    return json + std::string(bytes - json.size(), ' ');
}

// Which store a case damages, and what "starting with defaults" means for it.
enum class Store { settings, records };

// One row of the damage table. The contents become the store's file, and the reason need only
// occur somewhere in the message's parentheses, so a row may give just the telling part of it.
struct DamagedCase {
    const char* name;
    Store store;
    // A std::string and not a C string, because two rows hold a NUL byte that would end a C string
    // early.
    std::string contents;
    const char* reason;  // in the message, after "starting with defaults"
};

// The rows go from text that does not parse, through JSON of the wrong shape, to single values
// that are refused. Numbers are often placed just outside their range: volume 11 for 0 to 10,
// placings 0 and 10 for 1 to 9. Rows that set a single key or button, such as throttle to left,
// expect a clash with an action the file does not mention, so the bindings have to be compared
// after the defaults are filled in.
std::vector<DamagedCase> damagedCases()
{
    // A hundred arrays inside the object of the row that uses them make 101 levels, well past 64.
    // The brackets balance, so the depth is the only thing wrong.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    // The settings row with a NUL gives its length, 2 for the braces + 1 for the NUL + 7 for the
    // word = 10, because a plain literal would stop at the NUL and leave a valid empty object. Its
    // message counts bytes from zero, so the NUL is at byte 2. The row one byte too large has
    // 4194304 + 1 bytes.
    return {
        {"settings cut short", Store::settings, "{\"window\": {\"width\": 800, \"hei", "it is not JSON"},
        {"settings empty", Store::settings, "", "it is not JSON"},
        {"settings not JSON", Store::settings, "full_screen = yes\n", "it is not JSON"},
        {"settings a list", Store::settings, "[1, 2]", "it is not a JSON object"},
        {"settings nested too deep", Store::settings, "{\"x\": " + deep + "}", "nested deeper than 64 levels"},
        {"settings bytes that are no UTF-8", Store::settings, "{\"quality\": \"h\xff\"}", "it is not JSON"},
        {"volume as text", Store::settings, R"({"effects_volume": "loud"})", "effects_volume is not a whole number"},
        {"volume 11", Store::settings, R"({"effects_volume": 11})", "effects_volume is not a whole number from 0 to 10"},
        {"volume a fraction", Store::settings, R"({"effects_volume": 2.5})", "effects_volume is not a whole number"},
        {"music volume 11", Store::settings, R"({"music_volume": 11})", "music_volume is not a whole number from 0 to 10"},
        {"music volume negative", Store::settings, R"({"effects_volume": 3, "music_volume": -1})",
         "music_volume is not a whole number"},
        {"music volume as text", Store::settings, R"({"music_volume": "soft"})", "music_volume is not a whole number"},
        {"window width 0", Store::settings, R"({"window": {"width": 0, "height": 600}})", "window.width is not"},
        {"window width negative", Store::settings, R"({"window": {"width": -800, "height": 600}})",
         "window.width is not"},
        {"window width only", Store::settings, R"({"window": {"width": 800}})", "only one of width and height"},
        {"window a number", Store::settings, R"({"window": 800})", "window is not an object"},
        {"full screen as text", Store::settings, R"({"window": {"full_screen": "yes"}})",
         "window.full_screen is not true or false"},
        {"vsync as a number", Store::settings, R"({"vsync": 1})", "vsync is not true or false"},
        {"quality unknown", Store::settings, R"({"quality": "ultra"})", "quality is not"},
        {"key name unknown", Store::settings, R"({"keys": {"fire": "banana"}})", "keys.fire names no key"},
        {"key as a number", Store::settings, R"({"keys": {"fire": 32}})", "keys.fire names no key"},
        {"key fixed (Escape)", Store::settings, R"({"keys": {"fire": "escape"}})", "keys.fire is a fixed key"},
        {"key fixed (F3)", Store::settings, R"({"keys": {"left": "f3"}})", "keys.left is a fixed key"},
        {"key doing two things", Store::settings, R"({"keys": {"throttle": "left"}})", "would do two things"},
        {"two actions on one key", Store::settings, R"({"keys": {"throttle": "w", "fire": "W"}})",
         "would do two things"},
        {"gamepad button 256", Store::settings, R"({"gamepad": {"fire": 256}})", "gamepad.fire is not a button"},
        {"gamepad buttons shared", Store::settings, R"({"gamepad": {"fire": 0}})", "one button would do two things"},
        {"brake on the throttle's button", Store::settings, R"({"gamepad": {"brake": 0}})",
         "one button would do two things"},
        {"brake button 256", Store::settings, R"({"gamepad": {"brake": 256}})", "gamepad.brake is not a button"},
        {"brake on the throttle's key", Store::settings, R"({"keys": {"brake": "up"}})", "would do two things"},
        {"driving assist unknown", Store::settings, R"({"driving_assist": "full"})", "driving_assist is not"},
        {"records cut short", Store::records, recordWith("races", 4).substr(0, 40), "it is not JSON"},
        {"records not JSON", Store::records, "track1 ekiben 25.5\n", "it is not JSON"},
        {"records without the list", Store::records, R"({"best": []})", "no \"records\" list"},
        {"record not an object", Store::records, recordsText("7"), "record 1 is not an object"},
        {"record missing a member", Store::records, recordsText(R"({"track": "track1", "ship": "f2"})"),
         "record 1 has no best_lap_seconds"},
        {"negative lap", Store::records, recordWith("best_lap_seconds", -25.5), "not a positive number of seconds"},
        {"zero race time", Store::records, recordWith("best_race_seconds", 0), "not a positive number of seconds"},
        {"NaN time", Store::records, recordsText(R"({"best_lap_seconds": NaN})"), "it is not JSON"},
        {"time past a double (1e999)", Store::records,
         recordsText(R"({"track": "track2", "ship": "f14", "best_lap_seconds": 1e999, "best_race_seconds": 2e999,
                         "best_placing": 3, "races": 4, "date": "2024-05-01T18:30:00Z"})"),
         "a number out of range (1e999)"},
        {"settings with a NUL byte and then garbage", Store::settings, std::string("{}\0garbage", 10),
         "it is not JSON (a NUL byte at byte 2)"},
        {"records with a NUL byte and then garbage", Store::records, recordWith("races", 4) + '\0' + "]]",
         "it is not JSON (a NUL byte at byte"},
        {"settings one byte larger than any player file", Store::settings, padded("{}", PlayerFile::kMostFileBytes + 1),
         "4194305 bytes, more than the 4194304 a player file may hold"},
        {"time as text", Store::records, recordWith("best_lap_seconds", "25.5"), "not a positive number of seconds"},
        {"time null", Store::records, recordWith("best_race_seconds", nullptr), "not a positive number of seconds"},
        {"race faster than its lap", Store::records, recordWith("best_race_seconds", 20.0),
         "race faster than its fastest lap"},
        {"unknown track", Store::records, recordWith("track", "track9"), "names no known track"},
        {"unknown ship", Store::records, recordWith("ship", "zeppelin"), "names no known ship"},
        {"placing 0", Store::records, recordWith("best_placing", 0), "place that is not 1 to 9"},
        {"placing 10", Store::records, recordWith("best_placing", 10), "place that is not 1 to 9"},
        {"race count a fraction", Store::records, recordWith("races", 2.5), "race count"},
        {"race count 0", Store::records, recordWith("races", 0), "race count"},
        {"date a number", Store::records, recordWith("date", 20240501), "date that is not text"},
        {"assisted as text", Store::records, recordWith("assisted", "yes"), "assisted mark that is not a list of its bests"},
        {"assisted as the old true", Store::records, recordWith("assisted", true), "assisted mark that is not a list of its bests"},
        {"an assisted best twice", Store::records, recordWith("assisted", Json::array({"best_placing", "best_placing"})),
         "assisted mark that is not a list of its bests"},
        {"an assisted best that is none", Store::records, recordWith("assisted", Json::array({"races"})),
         "assisted mark that is not a list of its bests"},
        {"the same track and ship twice", Store::records,
         recordsText(validRecord().dump() + "," + validRecord().dump()), "repeats an earlier record"},
    };
}

// The name serves both for the path given to the store and as the prefix by which the tests find
// the files that appear beside it.
const char* fileName(Store store)
{
    return store == Store::settings ? "settings.json" : "records.json";
}

// Loads the store, checks that it started from the defaults, and saves once
// through it; returns whether the save wrote the file.
bool loadExpectDefaultsAndSave(Store store, const std::string& path)
{
    if (store == Store::settings) {
        // The constructor does the loading, so a message about damage is already on stderr before
        // anything is saved.
        SettingsStore settings(path);
        EXPECT_EQ(SettingsStore::toDocument(settings.settings()), SettingsStore::toDocument(Settings{}));
        Settings changed;
        // Within 0 to 10, so the new file would be accepted when loaded again.
        changed.effectsVolume = 4;
        settings.change(changed);
        return settings.save();
    }
    RecordsStore records(path);
    EXPECT_TRUE(records.records().empty());
    // noteRace saves by itself, so there is no separate save call in this branch. savesToFile is
    // false after a save that failed or a file that was left alone, and so serves as the result.
    records.noteRace(aRace(), "2024-06-01T10:00:00Z");
    return records.file().savesToFile();
}

// The files in `directory` whose names start with `prefix`.
std::vector<fs::path> filesStartingWith(const fs::path& directory, const std::string& prefix)
{
    std::vector<fs::path> found;
    // With position 0, rfind can match only at the very start, which makes it a prefix test. The
    // iterator's order is unspecified, so callers look at the count, or at the first entry once
    // they know it is the only one.
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

// Each row goes through load, defaults and save. Afterwards two files must exist: the damaged
// bytes under their new name, and a fresh file at the original path.
TEST(PlayerFileTest, EveryKindOfDamageIsSetAsideSaidOnceAndTheDefaultsUsed)
{
    // The widths 34 and 36 are repeated in the rows the later tests print, so that their lines
    // fall into the same columns.
    std::printf("%-34s | %-36s | %s\n", "case", "what happened", "message");
    for (const DamagedCase& c : damagedCases()) {
        // All rows fail at the same source lines, so the trace is what tells which one it was.
        SCOPED_TRACE(c.name);
        // A new directory for each row, or the kept files of earlier rows would add to the count
        // of one expected below.
        const TempDirectory directory;
        const std::string path = directory.file(fileName(c.store));
        directory.write(fileName(c.store), c.contents);

        ::testing::internal::CaptureStderr();
        // The capture spans the save as well as the load, so a second message given while saving
        // would also fail the match.
        const bool saved = loadExpectDefaultsAndSave(c.store, path);
        const std::string messages = ::testing::internal::GetCapturedStderr();

        const auto kept = filesStartingWith(directory.path(), std::string(fileName(c.store)) + ".damaged-");
        // Has to end the test when it fails, because kept[0] is read next.
        ASSERT_EQ(kept.size(), 1u) << "the damaged file is kept under one new name";
        EXPECT_EQ(directory.read(kept[0].filename().string()), c.contents) << "kept byte for byte";
        // regex_match must use up the whole output, so any further line fails it. The time stamp
        // has the form 20240601T100000Z, and the one capture group takes the reason between the
        // parentheses, which may not contain a line break.
        const std::regex expected("hoverline: " + path + " is damaged; kept as " + path +
                                  R"(\.damaged-\d{8}T\d{6}Z; starting with defaults \(([^\n]*)\)\n)");
        // smatch holds iterators into the string it matched, so messages must be a named string
        // that lives as long as match is used.
        std::smatch match;
        ASSERT_TRUE(std::regex_match(messages, match, expected)) << "one message, exactly:\n" << messages;
        EXPECT_NE(match[1].str().find(c.reason), std::string::npos) << match[1].str();
        EXPECT_TRUE(saved) << "a new file is written in its place";
        EXPECT_FALSE(directory.read(fileName(c.store)).empty());
        std::printf("%-34s | %-36s | %s", c.name,
                    "set aside, defaults, saved anew",
                    messages.c_str());
    }
}

// Loads and saves through the store in a bounded child (a FIFO must not
// hang the test), as the player `asPlayer` would when the test runs as root.
ChildRun loadAndSaveInChild(Store store, const std::string& path, bool asPlayer = false)
{
    // The returned number becomes the child's exit code: 1 for saved, 0 for not saved. A failure
    // to give up root has its own code 2, so that it cannot pass for the 0 the callers expect.
    return runInBoundedChild([=] {
        // Root is not held back by file permissions, so the switch must come before the store
        // first touches the path.
        if (asPlayer && !giveUpRoot())
            return 2;
        return loadExpectDefaultsAndSave(store, path) ? 1 : 0;
    });
}

TEST(PlayerFileTest, ADirectoryWhereTheFileShouldBeIsLeftAloneAndNothingIsSaved)
{
    for (const Store store : {Store::settings, Store::records}) {
        const TempDirectory directory;
        // Writing a file below the name makes the name itself a directory. The file inside also
        // shows later that the contents were not touched.
        directory.write(std::string(fileName(store)) + "/inside.txt", "the player's own");
        const std::string path = directory.file(fileName(store));

        const ChildRun run = loadAndSaveInChild(store, path);

        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0) << "nothing saved";
        EXPECT_EQ(run.messages, "hoverline: " + path + " is a directory; starting with defaults without saving\n");
        EXPECT_EQ(directory.read(std::string(fileName(store)) + "/inside.txt"), "the player's own");
        // The prefix ends in a dot, so it finds kept, backup and temporary names alike but not the
        // directory itself.
        EXPECT_TRUE(filesStartingWith(directory.path(), std::string(fileName(store)) + ".").empty());
        std::printf("%-34s | %-36s | %s", (std::string("a directory as ") + fileName(store)).c_str(),
                    "left alone, defaults, nothing saved", run.messages.c_str());
    }
}

TEST(PlayerFileTest, ASpecialFileOrAnUnreachableNameIsLeftAloneSaidInItsOwnWordsAndNothingIsSaved)
{
    struct Case {
        std::string name;
        // Called once for each store with a fresh directory. It returns the path because two of
        // the cases do not put the file directly in that directory.
        std::function<std::string(const TempDirectory&, const std::string& fileName)> make;  // gives the path
        std::string words;
        bool asPlayer;
    };
    std::vector<Case> cases;
    // The kind is copied into the function because it is called in the later loop, when the
    // element that special refers to is gone.
    for (const SpecialFileCase& special : specialFileCases())
        cases.push_back({special.name,
                         [kind = special.kind](const TempDirectory& directory, const std::string& fileName) {
                             makeSpecialFile(kind, directory.file(fileName));
                             return directory.file(fileName);
                         },
                         special.words, false});
    cases.push_back({"a name too long",
                     [](const TempDirectory& directory, const std::string& fileName) {
                         // A single name of 300 bytes is over the usual limit of 255, so every
                         // lookup of the path fails and nothing needs to be created.
                         return directory.file(std::string(300, 'n') + "/" + fileName);
                     },
                     "cannot be read (File name too long)", false});
    cases.push_back({"in a directory that cannot be entered",
                     [](const TempDirectory& directory, const std::string& fileName) {
                         // The file is written before the mode is set to 0, since the directory
                         // can then no longer be entered without root's rights. The file does
                         // exist, so the expected words are about permission and not about a
                         // missing file.
                         directory.write("locked/" + fileName, "{}");
                         ::chmod(directory.file("locked").c_str(), 0);
                         return directory.file("locked/" + fileName);
                     },
                     "cannot be read (Permission denied)", true});
    for (const Case& c : cases) {
        for (const Store store : {Store::settings, Store::records}) {
            SCOPED_TRACE(c.name + " as " + fileName(store));
            const TempDirectory directory;
            const std::string path = c.make(directory, fileName(store));
            // With an error_code the lookup does not throw, which the name that is too long would
            // otherwise make it do.
            std::error_code unreachable;
            // symlink_status looks at the name itself and does not follow a link, so a link
            // replaced by a regular file would show as a change of type.
            const auto kindBefore = fs::symlink_status(path, unreachable).type();

            // Only the case of the locked directory asks for root to be given up; the others fail
            // for root as well.
            const ChildRun run = loadAndSaveInChild(store, path, c.asPlayer);

            ::chmod(directory.file("locked").c_str(), 0700);
            ASSERT_TRUE(run.ended) << "the read blocked";
            EXPECT_EQ(run.exitCode, 0) << "nothing saved";
            EXPECT_EQ(run.messages, "hoverline: " + path + " " + c.words + "; starting with defaults without saving\n");
            EXPECT_EQ(fs::symlink_status(path, unreachable).type(), kindBefore) << "left as it was";
            EXPECT_TRUE(filesStartingWith(directory.path(), std::string(fileName(store)) + ".").empty());
            std::printf("%-34s | %-36s | %s", (c.name + " as " + fileName(store)).c_str(),
                        "left alone, defaults, nothing saved", run.messages.c_str());
        }
    }
}

// A sparse file of gigabytes costs no disk, and read whole it would cost
// the memory and the seconds of its size.
TEST(PlayerFileTest, AFileLargerThanAnyPlayerFileIsSetAsideUnreadAndOneAtTheLimitIsRead)
{
    // Widened before the shift, because 4 << 30 is 2 to the power of 32 and does not fit a 32-bit
    // int.
    constexpr uintmax_t kFourGigabytes = uintmax_t(4) << 30;
    struct Case {
        const char* what;
        uintmax_t bytes;
        bool setAside;
    };
    const Case cases[] = {
        {"a sparse 4 GiB records file", kFourGigabytes, true},
        {"one byte past the limit", PlayerFile::kMostFileBytes + 1, true},
        {"exactly at the limit", PlayerFile::kMostFileBytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDirectory directory;
        const std::string path = directory.file("records.json");
        // At most 4194305 bytes are really written, and the resize stretches only the 4 GiB case
        // beyond that. At the limit the minimum is 4194304 and the resize changes nothing, so that
        // file is an empty records list followed by spaces and has to load.
        const uintmax_t written = std::min<uintmax_t>(c.bytes, PlayerFile::kMostFileBytes + 1);
        directory.write("records.json", padded("{\"records\": []}", std::size_t(written)));
        fs::resize_file(path, c.bytes);  // the rest a hole

        // In a bounded child, so that a store which did read all four gigabytes could not hold up
        // the whole test run.
        const ChildRun run = runInBoundedChild([&path] {
            const RecordsStore records(path);
            return int(records.records().size());
        });

        ASSERT_TRUE(run.ended);
        const auto kept = filesStartingWith(directory.path(), "records.json.damaged-");
        if (!c.setAside) {
            // No message and no kept file together mean that the file was read and accepted.
            EXPECT_EQ(run.messages, "");
            EXPECT_TRUE(kept.empty());
            continue;
        }
        ASSERT_EQ(kept.size(), 1u);
        // Only the size is compared, since reading the kept file back would load the very
        // gigabytes the store avoided.
        EXPECT_EQ(fs::file_size(kept[0]), c.bytes) << "kept whole";
        // The number in the message is the size of the whole file, 4294967296 for 4 GiB, and not
        // the amount that was looked at.
        const std::regex said("hoverline: " + path + " is damaged; kept as " + path +
                              R"(\.damaged-\d{8}T\d{6}Z; starting with defaults \()" + std::to_string(c.bytes) +
                              R"( bytes, more than the 4194304 a player file may hold\)\n)");
        EXPECT_TRUE(std::regex_match(run.messages, said)) << run.messages;
        std::printf("%-34s | %-36s | %s", c.what, "set aside unread, defaults", run.messages.c_str());
    }
}

// A directory cannot be created below a regular file, and that holds for root too. The test
// therefore needs neither a child process nor a change of user.
TEST(PlayerFileTest, APlaceThatCannotBeWrittenWarnsOnceAndThePlayGoesOn)
{
    const TempDirectory directory;
    directory.write("blocker", "a file where the data directory should be");
    const std::string path = directory.file("blocker/hoverline/records.json");
    // Loaded before the capture begins, so the messages compared below come from saving alone.
    RecordsStore records(path);

    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(records.noteRace(aRace(), "2024-06-01T10:00:00Z")) << "the record still counts for this run";
    FinishedRace faster = aRace();
    faster.raceSeconds = 80.0;
    // This second race would need saving too, 80.0 being faster than 87.0, but it must not bring a
    // second warning.
    EXPECT_TRUE(records.noteRace(faster, "2024-06-01T10:05:00Z"));
    const std::string messages = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(records.file().savesToFile());
    // Both races are counted in memory although neither reached the disk.
    EXPECT_EQ(records.recordFor("track1", "ekiben")->races, 2);
    const std::regex once("hoverline: cannot save " + path + R"( \(creating [^\n]*: Not a directory\); playing on without saving\n)");
    EXPECT_TRUE(std::regex_match(messages, once)) << messages;
    EXPECT_EQ(directory.read("blocker"), "a file where the data directory should be");
    std::printf("%-34s | %-36s | %s", "an unwritable data directory", "records kept for the run, saving off",
                messages.c_str());
}

// The warning names the file being saved, not the copy of the previous one
// that is written first and is what fails.
TEST(PlayerFileTest, AReadOnlyDirectoryIsNamedForTheFileBeingSaved)
{
    for (const Store store : {Store::settings, Store::records}) {
        const TempDirectory directory;
        const std::string name = std::string("data/") + fileName(store);
        // A sound file has to be there already, because the backup is the step expected to fail
        // and it is made only when there is an earlier file to keep.
        const std::string sound = store == Store::settings ? "{}" : "{\"records\": []}";
        directory.write(name, sound);
        const std::string path = directory.file(name);
        ::chmod(directory.path().c_str(), 0755);
        ::chmod(directory.file("data").c_str(), 0555);

        // The outer directory is open to others and the inner one has mode 0555, so a child
        // without root's rights can reach and read the file but create nothing beside it.
        const ChildRun run = loadAndSaveInChild(store, path, true);

        ::chmod(directory.file("data").c_str(), 0755);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0) << "nothing saved";
        EXPECT_EQ(run.messages, "hoverline: cannot save " + path + " (keeping its previous copy as " + path +
                                    ".bak: creating a temporary file beside it: Permission denied); playing on "
                                    "without saving\n");
        // The failed backup stops the save before the file itself is touched.
        EXPECT_EQ(directory.read(name), sound);
        std::printf("%-34s | %-36s | %s", (std::string("a read-only directory for ") + fileName(store)).c_str(),
                    "read, saving off", run.messages.c_str());
    }
}

// The config and data directories do not exist either, so an empty directory at the end also shows
// that loading does not create the parents of its file.
TEST(PlayerFileTest, AMissingFileGivesTheDefaultsSilentlyAndCreatesNothing)
{
    const TempDirectory directory;
    ::testing::internal::CaptureStderr();
    const SettingsStore settings(directory.file("config/settings.json"));
    const RecordsStore records(directory.file("data/records.json"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(records.records().empty());
    EXPECT_EQ(SettingsStore::toDocument(settings.settings()), SettingsStore::toDocument(Settings{}));
    EXPECT_TRUE(fs::is_empty(directory.path())) << "reading writes nothing";
}

TEST(PlayerFileTest, SavingKeepsThePreviousCopyAsBak)
{
    const TempDirectory directory;
    const std::string path = directory.file("data/records.json");
    RecordsStore records(path);
    records.noteRace(aRace(), "2024-06-01T10:00:00Z");
    // Read between the two races, because the second save replaces these contents.
    const std::string first = directory.read("data/records.json");
    EXPECT_FALSE(fs::exists(path + ".bak")) << "no earlier copy to keep";
    FinishedRace faster = aRace();
    // Faster than 87.0 but still slower than the fastest lap of 28.0, so the changed record
    // remains a valid one.
    faster.raceSeconds = 80.0;
    records.noteRace(faster, "2024-06-01T10:05:00Z");
    EXPECT_EQ(directory.read("data/records.json.bak"), first);
    EXPECT_NE(directory.read("data/records.json"), first);
    EXPECT_EQ(filesStartingWith(directory.path() / "data", "records.json.tmp").size(), 0u) << "no temporary left";
}

// A crash between writing the new contents and renaming them into place:
// the child process stages the new file and is killed before the rename.
TEST(PlayerFileTest, AKillBetweenWriteAndRenameLeavesTheOldFileWhole)
{
    const TempDirectory directory;
    const std::string path = directory.file("records.json");
    // Holds one record where the child stages an empty list, so the two contents cannot be
    // mistaken for each other.
    const std::string old = Json{{"records", Json::array({validRecord()})}}.dump(2);
    directory.write("records.json", old);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGKILL cannot be caught and no destructor runs after it, so the staged file stays on
        // the disk as it would after a real crash. The write comes first, or there would be
        // nothing to find.
        StagedFile staged(path);
        staged.write(Json{{"records", Json::array()}}.dump());
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Makes sure the child died from the signal. Had it ended in another way, the checks below
    // would say nothing about a crash.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(directory.read("records.json"), old);
    const auto leftOver = filesStartingWith(directory.path(), "records.json.tmp-");
    ASSERT_EQ(leftOver.size(), 1u) << "the killed write had written its temporary file";
    EXPECT_EQ(directory.read(leftOver[0].filename().string()), "{\"records\":[]}");
    ::testing::internal::CaptureStderr();
    // The next load must pass over the leftover file without a word and take the record from the
    // old file.
    const RecordsStore records(path);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(records.records().size(), 1u);
    // 25.5 has an exact binary form, so plain equality is enough after the trip through text.
    EXPECT_EQ(records.records()[0].bestLapSeconds, 25.5);
}

// The counterpart to the killed child: here the destructor does run, and it has to remove the
// temporary file.
TEST(PlayerFileTest, AStageThatIsNeverCommittedLeavesNothingBehind)
{
    const TempDirectory directory;
    directory.write("settings.json", "{}");
    {
        // The inner block ends the life of the staged file before the directory is examined.
        StagedFile staged(directory.file("settings.json"));
        ASSERT_TRUE(staged.write("{\"vsync\": false}"));
    }
    EXPECT_EQ(directory.read("settings.json"), "{}");
    EXPECT_EQ(filesStartingWith(directory.path(), "settings.json.tmp").size(), 0u);
}

// What games killed while saving left beside records.json, and whether the
// next save removes it: only the game's own temporary names for the files
// that save writes, and only once no one has written them for a minute.
TEST(PlayerFileTest, SavingRemovesOnlyStaleTemporaryFilesOfTheFilesItWrites)
{
    using Kind = Leftover::Kind;
    // Each row holds a name, an age in seconds, a kind and whether the save removes it. A name
    // counts only with exactly six letters or digits after the hyphen: AbC12 has five, AbC1234 has
    // seven and AbC_23 has an underscore. An age of 120 is past the minute and 5 is not. The
    // directory and the link have fitting names and ages, so their kind alone spares them.
    const std::vector<Leftover> leftovers = {
        {"records.json.tmp-AbC123", 3600, Kind::file, true},
        {"records.json.tmp-zz09ZZ", 120, Kind::file, true},
        {"records.json.bak.tmp-AbC123", 3600, Kind::file, true},
        {"records.json.tmp-AbC124", 5, Kind::file, false},  // being written by a game now
        {"records.json.tmp-AbC12", 3600, Kind::file, false},
        {"records.json.tmp-AbC1234", 3600, Kind::file, false},
        {"records.json.tmp-AbC_23", 3600, Kind::file, false},
        {"records.json.tmp-", 3600, Kind::file, false},
        {"records.json.TMP-AbC123", 3600, Kind::file, false},
        {"settings.json.tmp-AbC123", 3600, Kind::file, false},
        {"xrecords.json.tmp-AbC123", 3600, Kind::file, false},
        {"records.json.tmp-Dir123", 3600, Kind::directory, false},
        {"records.json.tmp-Link12", 3600, Kind::link, false},
    };
    const TempDirectory directory;
    // Because a file is already there, the save writes a backup as well, which is why stale
    // temporary names of the .bak file are among those it removes.
    directory.write("records.json", Json{{"records", Json::array({validRecord()})}}.dump());
    const fs::path elsewhere = directory.path() / "elsewhere";
    placeLeftovers(directory.path(), elsewhere, leftovers);

    RecordsStore records(directory.file("records.json"));
    records.noteRace(aRace(), "2024-06-01T10:00:00Z");
    // Checked first, since after a failed save the leftovers could remain for quite another
    // reason.
    ASSERT_TRUE(records.file().savesToFile());

    expectOnlyTheStaleRemoved(directory.path(), elsewhere, leftovers);
}

// The JSON type is decisive as well as the value: whole numbers pass, signed or unsigned, if they
// lie in the range.
TEST(PlayerFileTest, ReadsOnlyWholeNumbersWithinTheirRange)
{
    EXPECT_TRUE(PlayerFile::isWholeNumberIn(Json(3), 1, 9));
    EXPECT_TRUE(PlayerFile::isWholeNumberIn(Json(-2), -5, 0));
    // The library stores unsigned numbers as a type of their own, which must be accepted too. The
    // value also shows that the upper end belongs to the range.
    EXPECT_TRUE(PlayerFile::isWholeNumberIn(Json(uint64_t(9)), 1, 9));
    // 3.0 is stored as a floating-point number and is refused for that, although its value is
    // whole.
    EXPECT_FALSE(PlayerFile::isWholeNumberIn(Json(3.0), 1, 9)) << "a count written as a fraction";
    EXPECT_FALSE(PlayerFile::isWholeNumberIn(Json(10), 1, 9));
    EXPECT_FALSE(PlayerFile::isWholeNumberIn(Json(uint64_t(18446744073709551615u)), 1, 9));
    // As a number, true would be 1 and lie within 0 to 9, so the refusal has to come from the
    // type.
    EXPECT_FALSE(PlayerFile::isWholeNumberIn(Json(true), 0, 9));
    EXPECT_FALSE(PlayerFile::isWholeNumberIn(Json("3"), 0, 9));
}

}  // namespace
