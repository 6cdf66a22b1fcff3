// Finding resources by name and type inside the resource directory only,
// reading them whole, and choosing that directory in the first place.
#include "platform/ResourceDirectory.h"
#include "support/BoundedChild.h"
#include "support/SpecialFiles.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A throw-away resource directory, made the current one for the test, with
// room beside it for what must stay out of reach.
class ResourceDirectoryTest : public ::testing::Test {
protected:
    // The current directory is static state shared by the whole program. Setting it before each
    // test undoes whatever an earlier test left there.
    void SetUp() override
    {
        fs::create_directories(root / "resources" / "sub");
        ResourceDirectory::setDirectory((root / "resources").string());
    }

    // Paths start at root, not at the resource directory, so a test can also place files outside
    // it, such as secret.txt.
    void write(const fs::path& relative, const std::string& contents) const
    {
        folder.write(relative.string(), contents);
    }

    // Declared before root, which is initialised from it; members are initialised in the order of
    // their declaration.
    TempDirectory folder;
    const fs::path root = folder.path();
};

TEST_F(ResourceDirectoryTest, FindsNameDotTypeAndNothingElse)
{
    write("resources/track1.path", "1");
    write("resources/sub/inner.txt", "1");
    // A real file just outside, so that a lookup which escaped the directory would find something.
    write("secret.txt", "outside");
    EXPECT_EQ(ResourceDirectory::pathForResource("track1", "path"), (root / "resources" / "track1.path").string());
    EXPECT_EQ(ResourceDirectory::pathForResource("track1", "octree"), std::nullopt);
    EXPECT_EQ(ResourceDirectory::pathForResource("missing", "path"), std::nullopt);
    EXPECT_EQ(ResourceDirectory::pathForResource("sub", ""), std::nullopt) << "a directory is no resource";
}

TEST_F(ResourceDirectoryTest, NamesCannotLeaveTheDirectory)
{
    write("secret.txt", "outside");
    write("resources/sub/inner.txt", "1");
    // Name and type are both tried as the way out. "secret" with "/../../secret.txt" joins to
    // "secret./../../secret.txt", which by its text leads to the file beside the resource
    // directory. "sub/inner" is refused even though that file exists inside: a name may not reach
    // into a subdirectory.
    const std::pair<const char*, const char*> attempts[] = {
        {"../secret", "txt"}, {"..", "txt"}, {"sub/inner", "txt"}, {"secret", "/../../secret.txt"},
        {"sub\\inner", "txt"}, {"", "txt"}, {"x", "txt/.."}};
    for (const auto& [name, type] : attempts)
        EXPECT_EQ(ResourceDirectory::pathForResource(name, type), std::nullopt) << name << " . " << type;
}

TEST_F(ResourceDirectoryTest, ReadsWholeFilesAsTextOrBytes)
{
    // The length is given because a string built from the bare literal would end at the zero byte.
    // That byte and the "\r\n" show that reading neither stops early nor converts line ends.
    const std::string contents("a\0b\r\nc", 6);
    write("resources/blob.bin", contents);
    const auto path = ResourceDirectory::pathForResource("blob", "bin");
    EXPECT_EQ(ResourceDirectory::readText(path), contents);
    EXPECT_EQ(ResourceDirectory::readBytes(path), (std::vector<uint8_t>{'a', 0, 'b', '\r', '\n', 'c'}));
    // No path and a missing file both give no value, while the empty file below gives an empty
    // text, so a caller can tell the two apart.
    EXPECT_EQ(ResourceDirectory::readText(std::nullopt), std::nullopt);
    EXPECT_EQ(ResourceDirectory::readBytes((root / "nothing-here").string()), std::nullopt);
    write("resources/empty.txt", "");
    EXPECT_EQ(ResourceDirectory::readText(ResourceDirectory::pathForResource("empty", "txt")), "");
}

TEST_F(ResourceDirectoryTest, ASpecialFileIsNoResourceAndIsNeverWaitedOn)
{
    for (const SpecialFileCase& c : specialFileCases()) {
        SCOPED_TRACE(c.name);
        const fs::path path = root / "resources" / "special.octree";
        ASSERT_TRUE(makeSpecialFile(c.kind, path.string()));
        // A blocked read would hang the test program, so the reads run in a child with limited
        // time. Both read calls get the path directly, since the lookup should already have
        // refused it and would leave them untested.
        const ChildRun run = runInBoundedChild([&path] {
            const bool found = ResourceDirectory::pathForResource("special", "octree").has_value();
            const bool readAsText = ResourceDirectory::readText(path.string()).has_value();
            const bool readAsBytes = ResourceDirectory::readBytes(path.string()).has_value();
            return found || readAsText || readAsBytes ? 1 : 0;
        });
        // Removed before the checks, as the next kind of special file is made under the same name.
        fs::remove(path);
        ASSERT_TRUE(run.ended) << "a read blocked";
        EXPECT_EQ(run.exitCode, 0) << "not found, and not read when named directly";
    }
}

TEST_F(ResourceDirectoryTest, LocatesCommandLineThenEnvironmentThenBesideTheExecutable)
{
    ::setenv(ResourceDirectory::kEnvironmentVariable, "/from/environment", 1);
    // The environment variable is set at this point, so this shows that the command line wins over
    // it.
    ResourceDirectory::locate(std::string("/from/command/line"));
    EXPECT_EQ(ResourceDirectory::directory(), "/from/command/line");
    EXPECT_EQ(ResourceDirectory::origin(), "--resources");
    ResourceDirectory::locate(std::nullopt);
    EXPECT_EQ(ResourceDirectory::directory(), "/from/environment");
    EXPECT_EQ(ResourceDirectory::origin(), "HOVERLINE_RESOURCES");
    ::unsetenv(ResourceDirectory::kEnvironmentVariable);
    // With no argument and the variable just removed, only the default is left. The removal also
    // keeps the variable from later tests in this process.
    ResourceDirectory::locate(std::nullopt);
    // On Linux this link names the running program, here the test executable itself.
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(ResourceDirectory::directory(), (executable.parent_path() / "resources").string());
    EXPECT_EQ(ResourceDirectory::origin(), ResourceDirectory::kDefaultOrigin);
}

// Each way a resource directory can be no game's, with what is said about it;
// only a directory that is there without the file counts as the file missing.
TEST_F(ResourceDirectoryTest, SaysWhyADirectoryWithoutItsInfoFileIsNone)
{
    struct Case {
        const char* what;
        std::function<std::string()> make;  // makes the case, gives the directory
        const char* problem;                // {dir} stands for the directory
        bool onlyFileMissing;
    };
    const fs::path resources = root / "resources";
    // The functions are called one at a time in the loop, not while the table is built, because
    // most of them put a different thing under the same name, Info.txt.
    const Case cases[] = {
        {"no such directory", [&] { return (root / "nowhere").string(); }, "does not exist", false},
        {"a file", [&] { write("plain", "x"); return (root / "plain").string(); }, "is not a directory", false},
        {"an empty directory", [&] { return resources.string(); },
         "has no readable Info.txt ({dir}/Info.txt does not exist)", true},
        {"Info.txt a directory", [&] { fs::create_directory(resources / "Info.txt"); return resources.string(); },
         "has no readable Info.txt ({dir}/Info.txt is a directory)", false},
        {"Info.txt a FIFO", [&] { ::mkfifo((resources / "Info.txt").c_str(), 0644); return resources.string(); },
         "has no readable Info.txt ({dir}/Info.txt is not a regular file)", false},
        {"Info.txt a link to itself",
         [&] { fs::create_symlink("Info.txt", resources / "Info.txt"); return resources.string(); },
         "has no readable Info.txt ({dir}/Info.txt cannot be reached (Too many levels of symbolic links))", false},
        {"Info.txt a link to nowhere",
         [&] { fs::create_symlink("/nonexistent", resources / "Info.txt"); return resources.string(); },
         "has no readable Info.txt ({dir}/Info.txt does not exist)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case made, whether a directory, a FIFO or a link; a link is
        // removed itself and not followed.
        fs::remove_all(resources / "Info.txt");
        const std::string directory = c.make();
        ResourceDirectory::setDirectory(directory, "--resources");
        const auto problem = ResourceDirectory::problemWithout("Info.txt");
        ASSERT_TRUE(problem.has_value());
        std::string expected = c.problem;
        // Texts without the placeholder, such as "does not exist", stay as they are.
        if (const std::size_t at = expected.find("{dir}"); at != std::string::npos)
            expected.replace(at, 5, directory);
        EXPECT_EQ(problem->what, expected);
        // True for the empty directory and for the link to nowhere, where opening Info.txt finds
        // nothing. Something unusable under that name does not count as missing.
        EXPECT_EQ(problem->onlyFileMissing, c.onlyFileMissing);
    }
    // The last case leaves a link to nowhere, and writing through it would aim at the link's
    // target instead of making a file here.
    fs::remove_all(resources / "Info.txt");
    write("resources/Info.txt", "SimulationClass = Simulation\n");
    ResourceDirectory::setDirectory(resources.string());
    EXPECT_FALSE(ResourceDirectory::problemWithout("Info.txt")) << "a readable Info.txt";
}

// An installed game keeps its resources apart from its executable, found
// relative to it; a build tree keeps them beside it, and that wins.
TEST_F(ResourceDirectoryTest, DefaultIsBesideTheExecutableElseTheInstalledDirectoryRelativeToIt)
{
    struct Case {
        std::vector<std::string> made;  // made under root, a directory when ending in '/', else a file
        const char* installed;          // the installed directory, relative to prefix/games
        const char* expected;           // the directory chosen, relative to root
    };
    // The executable's directory is prefix/games, so "../share/games/hoverline" means
    // prefix/share/games/hoverline. The installed directory is chosen only when it is there as a
    // directory and none stands beside the executable. A plain file in either place does not
    // count, and when neither is usable the answer is the one beside the executable.
    const Case cases[] = {
        {{}, "../share/games/hoverline", "prefix/games/resources"},
        {{"prefix/share/games/hoverline/"}, "../share/games/hoverline", "prefix/share/games/hoverline"},
        {{"prefix/share/hoverline/"}, "../share/hoverline", "prefix/share/hoverline"},
        {{"prefix/games/resources/", "prefix/share/games/hoverline/"}, "../share/games/hoverline",
         "prefix/games/resources"},
        {{"prefix/games/resources", "prefix/share/games/hoverline/"}, "../share/games/hoverline",
         "prefix/share/games/hoverline"},
        {{"prefix/share/games/hoverline"}, "../share/games/hoverline", "prefix/games/resources"},
        {{"prefix/share/games/hoverline/"}, "../share/hoverline", "prefix/games/resources"},
        {{"prefix/share/games/hoverline/"}, "", "prefix/games/resources"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root / "prefix");
        // The executable's directory exists in each case, so a path that goes through it and back
        // up with ".." can be resolved.
        fs::create_directories(root / "prefix" / "games");
        std::string made;
        for (const std::string& path : c.made) {
            if (path.back() == '/') {
                fs::create_directories(root / path);
            } else {
                fs::create_directories((root / path).parent_path());
                write(path, "a file, not a directory");
            }
            made += path + " ";
        }
        // Compared as text, so the chosen path must come back with its ".." already resolved.
        EXPECT_EQ(ResourceDirectory::defaultDirectory(root / "prefix" / "games", c.installed),
                  (root / c.expected).string())
            << "with " << made << "made and " << c.installed << " installed";
    }
}

}  // namespace
