// Listing a directory for the saves that look around it: every name there,
// and nothing (never an exception) where there is no directory to read.
#include "platform/DirectoryEntries.h"
#include "platform/StagedFile.h"
#include "replay/ReplayLibrary.h"
#include "support/BoundedChild.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include <cerrno>
#include <cstdio>
#include <exception>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// Reads of a directory that still succeed before every further one fails
// as a disk, a network file system or a FUSE one can; unlimited when negative.
int readsLeftBeforeFailing = -1;

template <typename Entry>
Entry* readOrFail(DIR* directory, const char* name)
{
    if (readsLeftBeforeFailing == 0) {
        errno = EIO;
        return nullptr;
    }
    if (readsLeftBeforeFailing > 0)
        --readsLeftBeforeFailing;
    using Read = Entry* (*)(DIR*);
    static const Read next = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, name));
    return next(directory);
}

}  // namespace

// The test program's own readdir comes before the C library's, for the
// standard library's directory iterators too.
extern "C" struct dirent* readdir(DIR* directory)
{
    return readOrFail<struct dirent>(directory, "readdir");
}
extern "C" struct dirent64* readdir64(DIR* directory)
{
    return readOrFail<struct dirent64>(directory, "readdir64");
}

namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const std::string& directory)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : directoryEntries(directory))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(DirectoryEntriesTest, ListsEveryNameWhateverItIsWithoutFollowingLinks)
{
    // More names than the system hands over in one read of the directory.
    constexpr std::size_t kManyFiles = 2000;
    const TempDirectory directory;
    directory.write("records.json", "{}");
    directory.write("replays/race-000001-20240101T000000Z.replay", "a race");
    fs::create_symlink("/nonexistent", directory.path() / "dangling");
    ASSERT_EQ(::mkfifo(directory.file("fifo").c_str(), 0644), 0);
    for (std::size_t n = 0; n < kManyFiles; ++n)
        directory.write("many/file-" + std::to_string(n), "");

    EXPECT_EQ(namesIn(directory.path().string()),
              (std::set<std::string>{"records.json", "replays", "dangling", "fifo", "many"}));
    EXPECT_EQ(namesIn(directory.file("many")).size(), kManyFiles);
    const auto entries = directoryEntries(directory.path().string());
    const auto link = std::find_if(entries.begin(), entries.end(), [](const fs::directory_entry& entry) {
        return entry.path().filename() == "dangling";
    });
    ASSERT_NE(link, entries.end());
    EXPECT_TRUE(link->is_symlink()) << "the link itself, not its target";
}

TEST(DirectoryEntriesTest, WhatIsNoReadableDirectoryListsNothingWithoutThrowing)
{
    const TempDirectory directory;
    // The player (nobody, when the tests run as root) may enter the test's directory.
    fs::permissions(directory.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    directory.write("a file", "not a directory");
    fs::create_directories(directory.path() / "locked");
    fs::permissions(directory.path() / "locked", fs::perms::none);
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"no such directory", directory.file("missing")},
        {"a regular file", directory.file("a file")},
        {"a directory the player may not read", directory.file("locked")},
        {"an empty name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildRun run = runInBoundedChild([&c] {
            if (!giveUpRoot())
                return 2;
            return directoryEntries(c.path).empty() ? 0 : 1;
        });
        ASSERT_TRUE(run.ended) << "it threw or hung: " << run.messages;
        EXPECT_EQ(run.exitCode, 0);
    }
    fs::permissions(directory.path() / "locked", fs::perms::owner_all);
}

// A read that fails part way through the directory (an I/O error, a
// network file system gone) ends the listing: the names read so far are
// given, and a save that looks around the directory never throws for it.
TEST(DirectoryEntriesTest, AReadFailingPartWayEndsTheListWithoutThrowing)
{
    constexpr int kReadsBeforeFailing = 5;
    struct Case {
        const char* what;
        std::function<bool(const std::string& dataDirectory)> work;
    };
    Replay replay;
    replay.gameVersion = "test";
    const Case cases[] = {
        {"listing",
         [](const std::string& data) {
             // "." and ".." may be among the reads, never among the names.
             return directoryEntries(data + "/replays").size() <= std::size_t(kReadsBeforeFailing);
         }},
        {"a player file's save", [](const std::string& data) {
             StagedFile staged(data + "/replays/notes.txt");
             return staged.write("saved") && staged.commit();
         }},
        {"keeping a race", [&replay](const std::string& data) {
             return ReplayLibrary(data).keep(replay).has_value();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDirectory directory;
        for (int n = 0; n < 20; ++n)
            directory.write("replays/race-00000" + std::to_string(n) + "-20240101T000000Z.replay", "a race");
        const ChildRun run = runInBoundedChild([&c, &directory] {
            readsLeftBeforeFailing = kReadsBeforeFailing;
            // Caught here, or the child would carry on with gtest's other tests.
            try {
                return c.work(directory.path().string()) ? 0 : 1;
            } catch (const std::exception& thrown) {
                std::fprintf(stderr, "threw: %s\n", thrown.what());
                return 2;
            }
        });
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0) << run.messages;
    }
}

}  // namespace
