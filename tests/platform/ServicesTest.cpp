// The application services: resource lookup and reading, the info
// dictionary, construction by type name, the wall clock and sound.
#include "engine/SimulationRegistry.h"
#include "platform/InfoDictionary.h"
#include "platform/ResourceDirectory.h"
#include "platform/SoundPlayer.h"
#include "platform/WallClock.h"
#include "support/BoundedChild.h"
#include "support/SpecialFiles.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A throw-away resource directory, made the current one for the test.
class ResourceFixture : public ::testing::Test {
protected:
    // The test's name is part of the path, so the tests here that use this fixture do not see each
    // other's files. The current resource directory is shared by the whole program, which is why
    // each test sets it anew.
    void SetUp() override
    {
        root = fs::temp_directory_path() /
               ("hoverline-resources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "resources" / "sub");
        ResourceDirectory::setDirectory((root / "resources").string());
    }
    // Removes the files but leaves the current directory pointing at the removed path; the next
    // SetUp replaces it.
    void TearDown() override { fs::remove_all(root); }

    // The parent directory must already exist, because an ofstream does not create one. The stream
    // is a temporary, so the file is closed and complete when this returns, and binary mode keeps
    // the bytes as given.
    void write(const fs::path& relative, const std::string& contents)
    {
        std::ofstream(root / relative, std::ios::binary) << contents;
    }

    fs::path root;
};

using ResourceDirectoryTest = ResourceFixture;

TEST_F(ResourceDirectoryTest, FindsNameDotTypeAndNothingElse)
{
    write("resources/track1.path", "1");
    write("resources/sub/inner.txt", "1");
    // Lies one level above the resource directory, so an escaping lookup would have something to
    // find.
    write("secret.txt", "outside");
    EXPECT_EQ(ResourceDirectory::pathForResource("track1", "path"), (root / "resources" / "track1.path").string());
    EXPECT_EQ(ResourceDirectory::pathForResource("track1", "octree"), std::nullopt);
    EXPECT_EQ(ResourceDirectory::pathForResource("missing", "path"), std::nullopt);
    // With an empty type the lookup must refuse the existing directory "sub", not merely fail to
    // find it.
    EXPECT_EQ(ResourceDirectory::pathForResource("sub", ""), std::nullopt) << "a directory is no resource";
}

TEST_F(ResourceDirectoryTest, NamesCannotLeaveTheDirectory)
{
    write("secret.txt", "outside");
    write("resources/sub/inner.txt", "1");
    // Each pair has a separator, a parent step or an empty name in one of its halves. The
    // "sub/inner" pair names a file that does exist, so it is refused for its form and not for
    // being absent; the backslash is refused as well, although it is no separator on Linux.
    const std::pair<const char*, const char*> attempts[] = {
        {"../secret", "txt"}, {"..", "txt"}, {"sub/inner", "txt"}, {"secret", "/../../secret.txt"},
        {"sub\\inner", "txt"}, {"", "txt"}, {"x", "txt/.."}};
    for (const auto& [name, type] : attempts)
        EXPECT_EQ(ResourceDirectory::pathForResource(name, type), std::nullopt) << name << " . " << type;
}

TEST_F(ResourceDirectoryTest, ReadsWholeFilesAsTextOrBytes)
{
    // Six bytes with a zero in the middle, given with their length so that the string does not end
    // at the zero.
    const std::string contents("a\0b\r\nc", 6);
    write("resources/blob.bin", contents);
    const auto path = ResourceDirectory::pathForResource("blob", "bin");
    EXPECT_EQ(ResourceDirectory::readText(path), contents);
    EXPECT_EQ(ResourceDirectory::readBytes(path), (std::vector<uint8_t>{'a', 0, 'b', '\r', '\n', 'c'}));
    EXPECT_EQ(ResourceDirectory::readText(std::nullopt), std::nullopt);
    EXPECT_EQ(ResourceDirectory::readBytes((root / "nothing-here").string()), std::nullopt);
    write("resources/empty.txt", "");
    // An empty file is a successful read of nothing, unlike the two failures above, which give no
    // value.
    EXPECT_EQ(ResourceDirectory::readText(ResourceDirectory::pathForResource("empty", "txt")), "");
}

TEST_F(ResourceDirectoryTest, ASpecialFileIsNoResourceAndIsNeverWaitedOn)
{
    for (const SpecialFileCase& c : specialFileCases()) {
        SCOPED_TRACE(c.name);
        const fs::path path = root / "resources" / "special.octree";
        ASSERT_TRUE(makeSpecialFile(c.kind, path.string()));
        // Opening a FIFO to read can wait forever for a writer, so the three calls run in a child
        // that can be given up on. It exits with 1 if even one of them accepts the file.
        const ChildRun run = runInBoundedChild([&path] {
            const bool found = ResourceDirectory::pathForResource("special", "octree").has_value();
            const bool readAsText = ResourceDirectory::readText(path.string()).has_value();
            const bool readAsBytes = ResourceDirectory::readBytes(path.string()).has_value();
            return found || readAsText || readAsBytes ? 1 : 0;
        });
        // Each kind is made under the same path, so it has to be gone before the next round.
        fs::remove(path);
        ASSERT_TRUE(run.ended) << "a read blocked";
        EXPECT_EQ(run.exitCode, 0) << "not found, and not read when named directly";
    }
}

TEST_F(ResourceDirectoryTest, LocatesCommandLineThenEnvironmentThenBesideTheExecutable)
{
    ::setenv(ResourceDirectory::kEnvironmentVariable, "/from/environment", 1);
    // The variable is already set here and must lose to the argument.
    ResourceDirectory::locate(std::string("/from/command/line"));
    EXPECT_EQ(ResourceDirectory::directory(), "/from/command/line");
    EXPECT_EQ(ResourceDirectory::origin(), "--resources");
    // Without an argument the variable decides, and the origin becomes the variable's name, which
    // tells where the directory came from.
    ResourceDirectory::locate(std::nullopt);
    EXPECT_EQ(ResourceDirectory::directory(), "/from/environment");
    EXPECT_EQ(ResourceDirectory::origin(), "HOVERLINE_RESOURCES");
    ::unsetenv(ResourceDirectory::kEnvironmentVariable);
    // The variable has been removed, so the search falls through to the default place.
    ResourceDirectory::locate(std::nullopt);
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
    // Building this table creates nothing: each function runs later in the loop, after the
    // previous case has been cleared away. They capture by reference and use the fixture's write,
    // so they are valid only inside this test.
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
        // Does nothing when Info.txt is absent, as in the first round, and removes a link without
        // touching its target.
        fs::remove_all(resources / "Info.txt");
        // Called before the directory is set, as the call both prepares the case and gives the
        // path to test.
        const std::string directory = c.make();
        ResourceDirectory::setDirectory(directory, "--resources");
        const auto problem = ResourceDirectory::problemWithout("Info.txt");
        // Stops the test here, since the checks below look inside the value.
        ASSERT_TRUE(problem.has_value());
        std::string expected = c.problem;
        // Fills in the directory, known only at run time; for /a/b the text becomes "has no
        // readable Info.txt (/a/b/Info.txt does not exist)".
        if (const std::size_t at = expected.find("{dir}"); at != std::string::npos)
            expected.replace(at, 5, directory);
        EXPECT_EQ(problem->what, expected);
        EXPECT_EQ(problem->onlyFileMissing, c.onlyFileMissing);
    }
    // The link to nowhere from the last case must go first, or the write would follow it.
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
    // The first row has neither directory and still expects the place beside the executable, so
    // the result can be a path that does not exist. The fourth row has both, and the one beside
    // the executable wins. In the fifth that name is taken by a plain file, so the installed
    // directory is used; in the sixth the installed one is the plain file and loses.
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
        // Each row starts from an empty prefix, otherwise directories made for an earlier row
        // would change the choice.
        fs::remove_all(root / "prefix");
        fs::create_directories(root / "prefix" / "games");
        std::string made;
        for (const std::string& path : c.made) {
            if (path.back() == '/') {
                fs::create_directories(root / path);
            } else {
                // A file needs its parent directory first, as write does not make one.
                fs::create_directories((root / path).parent_path());
                write(path, "a file, not a directory");
            }
            made += path + " ";
        }
        EXPECT_EQ(ResourceDirectory::defaultDirectory(root / "prefix" / "games", c.installed),
                  (root / c.expected).string())
            << "with " << made << "made and " << c.installed << " installed";
    }
}

TEST(InfoDictionary, ReadsKeyValueLinesAndSkipsTheRest)
{
    // Lines with no "=", with nothing before it, or starting with "#" are skipped. Spaces around
    // key and value are trimmed, and so is the "\r" of a Windows line end. Only the first "="
    // separates, so "Path = a=b" gives the value "a=b".
    const InfoDictionary info = InfoDictionary::fromText(
        "# comment = not a key\n"
        "  SimulationClass =  Simulation \r\n"
        "\n"
        "no equals sign here\n"
        " = orphan value\n"
        "Empty =\n"
        "Path = a=b\n");
    EXPECT_EQ(info.valueForKey("SimulationClass"), "Simulation");
    // A key with nothing after its "=" is present with an empty value, which differs from the
    // absent key below.
    EXPECT_EQ(info.valueForKey("Empty"), "");
    EXPECT_EQ(info.valueForKey("Path"), "a=b");
    EXPECT_EQ(info.valueForKey("# comment"), std::nullopt);
    EXPECT_EQ(info.valueForKey("Missing"), std::nullopt);
}

using InfoDictionaryResources = ResourceFixture;

TEST_F(InfoDictionaryResources, ComesFromInfoTxtAndIsEmptyWithoutIt)
{
    // Nothing has been written yet, so a missing Info.txt gives a dictionary without the key and
    // no failure. The second call must see the file written in between, so the first result may
    // not be remembered.
    EXPECT_EQ(InfoDictionary::fromResources().valueForKey("SimulationClass"), std::nullopt);
    write("resources/Info.txt", "SimulationClass = Race\n");
    EXPECT_EQ(InfoDictionary::fromResources().valueForKey("SimulationClass"), "Race");
}

// The smallest type the registry can construct. Its counter is static, so it outlives the objects
// and counts them across the whole program.
class CountingSimulation : public Simulator {
public:
    CountingSimulation() { ++constructed; }
    void update() override {}
    void render() override {}
    static inline int constructed = 0;
};

TEST(SimulationRegistry, ConstructsRegisteredTypesByName)
{
    SimulationRegistry::registerType<CountingSimulation>("CountingSimulation");
    // Read after registering and compared by its growth, so objects made earlier do not disturb
    // the count: from 0 it has to reach 2.
    const int before = CountingSimulation::constructed;
    const auto first = SimulationRegistry::construct("CountingSimulation");
    const auto second = SimulationRegistry::construct("CountingSimulation");
    // The registry hands out the base type, so the cast is what shows that the registered type was
    // built.
    ASSERT_NE(dynamic_cast<CountingSimulation*>(first.get()), nullptr);
    // Both objects are still alive here, so equal addresses could not come from reused memory.
    EXPECT_NE(first.get(), second.get()) << "every call makes a new object";
    EXPECT_EQ(CountingSimulation::constructed, before + 2);
    // Names are matched with their case, and an unknown name gives null.
    EXPECT_EQ(SimulationRegistry::construct("countingsimulation"), nullptr);
    EXPECT_EQ(SimulationRegistry::construct(""), nullptr);
}

TEST(WallClock, MeasuresIntervalsAndCanRunOnSimulatedTime)
{
    const WallTime real = WallClock::now();
    // A billion seconds is more than 31 years, so a time stamp that starts as the distant past
    // counts as long expired.
    EXPECT_GT(WallClock::interval(WallClock::distantPast(), real), 1e9);
    EXPECT_LT(WallClock::distantPast().seconds, real.seconds);

    double simulated = 2.5;
    // The function reads the variable by reference, so assigning to it moves the clock. It must be
    // taken out again before this test returns, or the clock would read a variable that no longer
    // exists.
    WallClock::useSimulatedTime([&] { return simulated; });
    const WallTime start = WallClock::now();
    simulated = 3.49;
    // The interval is the second time minus the first, 3.49 - 2.5 = 0.99; swapping them below
    // turns the sign.
    EXPECT_DOUBLE_EQ(WallClock::interval(start, WallClock::now()), 0.99);
    EXPECT_DOUBLE_EQ(WallClock::interval(WallClock::now(), start), -0.99);
    // An empty function brings the real clock back, which later tests in this program rely on.
    WallClock::useSimulatedTime({});
    // Equality is allowed, as the real clock may not have ticked since the first reading.
    EXPECT_GE(WallClock::now().seconds, real.seconds);
}

using SoundPlayerTest = ResourceFixture;

// A 10 ms mono 8-bit WAV of silence.
std::string silentWav()
{
    constexpr uint32_t kRate = 8000;
    constexpr uint32_t kSamples = 80;
    // WAV numbers are stored with the lowest byte first: 8000 is 0x1F40 and becomes 40 1F 00 00.
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size counts everything after its own field: 36 bytes of header and 80 samples make
    // 116. With one channel of one byte per sample, the bytes per second equal the sample rate,
    // which is why kRate appears twice. Samples of 8 bits are unsigned, so silence is the midpoint
    // 128 and not 0.
    return "RIFF" + le32(36 + kSamples) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(kRate) + le32(kRate) +
           le16(1) + le16(8) + "data" + le32(kSamples) + std::string(kSamples, char(128));
}

TEST_F(SoundPlayerTest, LoadsWavesByNameAndIgnoresUnknownNames)
{
    // One playable file, one with the right ending but contents that are no wave, and one with
    // another ending: only the first may become a sound.
    write("resources/go.wav", silentWav());
    write("resources/broken.wav", "not a wave");
    write("resources/notes.txt", "not a sound");
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // SDL reads the driver's name while starting, so the variable is set before this. The dummy
    // driver needs no sound hardware, and a driver already chosen in the environment is left in
    // place.
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SoundPlayer::open();
    EXPECT_TRUE(SoundPlayer::hasSound("go"));
    EXPECT_FALSE(SoundPlayer::hasSound("broken"));
    EXPECT_FALSE(SoundPlayer::hasSound("notes"));
    // Playing gives no result to check; the two calls show only that a known and an unknown name
    // both return normally.
    SoundPlayer::play("go");
    SoundPlayer::play("three");  // no such sound: plays nothing, no error
    SDL_Quit();
}

TEST_F(SoundPlayerTest, TheEffectsVolumeRunsFromSilenceToTheMixersFullVolume)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SoundPlayer::open();
    // The mixer's full volume is 128, so level 5 of 10 gives 64 and level 3 gives 38.4, cut to 38.
    // Levels outside the range are held to its ends: 11 acts as 10 and -1 as 0. The last entry
    // shows that full volume comes back after silence.
    const std::pair<int, int> levels[] = {{0, 0},  {5, MIX_MAX_VOLUME / 2}, {10, MIX_MAX_VOLUME}, {3, 38},
                                          {11, MIX_MAX_VOLUME}, {-1, 0}, {10, MIX_MAX_VOLUME}};
    for (const auto& [level, volume] : levels) {
        SoundPlayer::setEffectsVolume(level, 10);
        EXPECT_EQ(SoundPlayer::effectsVolume(), volume) << "level " << level;
    }
    // Shuts SDL down so that it does not stay initialised for whatever test runs next.
    SDL_Quit();
}

}  // namespace
