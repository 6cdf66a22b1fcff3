// Opening a file to read it whole: only a regular file is opened, nothing
// blocks on a FIFO, and what is refused is said in the system's words or
// in plain ones, never taken for a missing file when it is not.
#include "platform/RegularFile.h"
#include "support/BoundedChild.h"
#include "support/SpecialFiles.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a RegularFile made of a name said, read in a bounded child.
struct Opened {
    bool open;
    bool missing;
    std::string problem;
    std::string refusal;
};

// Opens `path` in a child process (a FIFO must not hang the test) and
// reports back through its standard error.
ChildRun openInChild(const std::string& path)
{
    return runInBoundedChild([&path] {
        const RegularFile file(path);
        const auto refusal = RegularFile::refusal(path);
        std::fprintf(stderr, "%d|%d|%s|%s", file.isOpen(), file.missing(), file.problem().c_str(),
                     refusal.value_or("").c_str());
        return 0;
    });
}

std::string said(bool open, bool missing, const std::string& problem, const std::string& refusal)
{
    return std::to_string(open) + "|" + std::to_string(missing) + "|" + problem + "|" + refusal;
}

TEST(RegularFileTest, EachSpecialFileIsRefusedInItsOwnWordsWithoutBlocking)
{
    for (const SpecialFileCase& c : specialFileCases()) {
        SCOPED_TRACE(c.name);
        const TempDirectory directory;
        const std::string path = directory.file("special");
        ASSERT_TRUE(makeSpecialFile(c.kind, path));
        const ChildRun run = openInChild(path);
        ASSERT_TRUE(run.ended) << "the open blocked";
        EXPECT_EQ(run.messages, said(false, false, c.words, c.words));
    }
}

TEST(RegularFileTest, ANameThatCannotBeOpenedGivesTheSystemsReason)
{
    const TempDirectory directory;
    directory.write("plain", "a file, not a directory");
    const std::string tooLong = directory.file(std::string(300, 'n'));
    struct Case {
        const char* what;
        std::string path;
        std::string said;
    };
    const Case cases[] = {
        {"no such file", directory.file("absent"),
         said(false, true, "cannot be read (No such file or directory)", "cannot be read (No such file or directory)")},
        {"a file where a directory should be", directory.file("plain/inside"),
         said(false, true, "cannot be read (Not a directory)", "cannot be read (Not a directory)")},
        {"a name too long", tooLong,
         said(false, false, "cannot be read (File name too long)", "cannot be read (File name too long)")},
        {"a regular file", directory.file("plain"), said(true, false, "", "")},
    };
    for (const Case& c : cases) {
        const ChildRun run = openInChild(c.path);
        ASSERT_TRUE(run.ended) << c.what;
        EXPECT_EQ(run.messages, c.said) << c.what;
    }
}

// Run as root, the test's own directory (only root's) is the one the child
// cannot enter.
TEST(RegularFileTest, ADirectoryThatCannotBeEnteredIsNoMissingFile)
{
    const TempDirectory directory;
    directory.write("locked/settings.json", "{}");
    ASSERT_EQ(::chmod(directory.file("locked").c_str(), 0), 0);
    const std::string path = directory.file("locked/settings.json");
    const ChildRun run = runInBoundedChild([&path] {
        if (!giveUpRoot())
            return 2;
        const RegularFile file(path);
        std::fprintf(stderr, "%d|%d|%s", file.isOpen(), file.missing(), file.problem().c_str());
        return 0;
    });
    ::chmod(directory.file("locked").c_str(), 0700);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.exitCode, 0) << "could not give up root";
    EXPECT_EQ(run.messages, "0|0|cannot be read (Permission denied)");
}

TEST(RegularFileTest, ReadsAtMostWhatIsAskedAndGoesOnFromThere)
{
    const TempDirectory directory;
    directory.write("six", "abcdef");
    RegularFile file(directory.file("six"));
    ASSERT_TRUE(file.isOpen()) << file.problem();
    EXPECT_EQ(file.size(), 6u);
    EXPECT_EQ(file.read(4), "abcd");
    EXPECT_EQ(file.read(4), "ef");
    EXPECT_EQ(file.read(4), "");
    RegularFile absent(directory.file("absent"));
    EXPECT_FALSE(absent.read(4)) << "nothing is read from a file never opened";
}

}  // namespace
