/*
 * Checks how parseCommandLine() turns an argument list into CommandLineOptions: the short options,
 * the long ones, their defaults and what is refused. The parse() helpers put a program name in
 * front, so a test lists only its own arguments. Refusals are read from options.errors, where each
 * refused command line is expected to leave exactly one message, while an unknown long option
 * should only warn on standard error. The last test holds usageText() to a list of option names.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

// Index 0 is the program's name, which is not an option: for {"-t2"} the parser gets a count of 2
// and finds the option at index 1.
CommandLineOptions parse(std::initializer_list<const char*> arguments)
{
    std::vector<const char*> argv = {"hoverline"};
    argv.insert(argv.end(), arguments);
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// For tables whose rows hold their arguments in a vector, which does not convert to an
// initializer_list. A braced list, even the empty one in parse({}), picks the overload above.
CommandLineOptions parse(const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv = {"hoverline"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// One command line and the values expected once all of it has been read. The test also expects no
// errors from any row, so arguments that are refused belong in another table.
struct ShortOptionCase {
    std::vector<const char*> arguments;
    int32_t disablevbl;
    int32_t trackNum;
    int32_t shipNum;
};

class ShortOptionsTest : public ::testing::TestWithParam<ShortOptionCase> {};

TEST_P(ShortOptionsTest, LookOnlyAtTheSecondCharacter)
{
    const ShortOptionCase& c = GetParam();
    std::vector<const char*> argv = {"hoverline"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandLineOptions options = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.disablevbl, c.disablevbl);
    EXPECT_EQ(options.trackNum, c.trackNum);
    EXPECT_EQ(options.shipNum, c.shipNum);
    EXPECT_TRUE(options.errors.empty());
}

// Each row states all three values, so it also shows that an option leaves the other two alone. In
// {"-t2", "-t"} the track is first 2, then the bare -t reads as 0 and overwrites it.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ShortOptionsTest,
    ::testing::Values(ShortOptionCase{{}, 0, 0, 0},
                      ShortOptionCase{{"-t2", "-s1"}, 0, 2, 1},
                      ShortOptionCase{{"-t2", "-t"}, 0, 0, 0},          // -t alone is 0, later wins
                      ShortOptionCase{{"/s3", "xt1"}, 0, 1, 3},         // the first character is not examined
                      ShortOptionCase{{"-v1"}, 1, 0, 0},
                      ShortOptionCase{{"-v0"}, 0, 0, 0},
                      ShortOptionCase{{"-v"}, 0, 0, 0},
                      ShortOptionCase{{"-vfast"}, 0, 0, 0},             // non-numeric rest reads as 0
                      ShortOptionCase{{"-s 2"}, 0, 0, 2},               // atoi skips leading blanks
                      ShortOptionCase{{"-t1laps"}, 0, 1, 0},            // trailing text ignored
                      ShortOptionCase{{"-x9", "t", "-"}, 0, 0, 0}));    // unknown and too short: ignored

TEST(CommandLineTest, LongOptions)
{
    // All in one call, so the test also shows that these options do not disturb one another.
    const CommandLineOptions options = parse({"--windowed", "--fixed-step", "--resources=/data/hl",
                                              "--frames=60", "--screenshot=out.png", "--seed=42",
                                              "--no-anisotropy"});
    EXPECT_TRUE(options.errors.empty());
    EXPECT_TRUE(options.windowed);
    EXPECT_TRUE(options.fixedStep);
    EXPECT_TRUE(options.noAnisotropy);
    EXPECT_FALSE(parse({}).noAnisotropy);
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.resourceDirectory, "/data/hl");
    EXPECT_EQ(options.frameLimit, 60);
    EXPECT_EQ(options.screenshotPath, "out.png");
    EXPECT_EQ(options.seed, 42u);
    EXPECT_TRUE(parse({"--help"}).help);
    // No limit is an empty optional rather than a count of 0, which RejectsMalformedLongOptions
    // expects to be refused.
    EXPECT_FALSE(parse({}).frameLimit.has_value());
}

TEST(CommandLineTest, VersionIsASwitchOfItsOwn)
{
    const CommandLineOptions options = parse({"--version"});
    EXPECT_TRUE(options.errors.empty());
    EXPECT_TRUE(options.version);
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(parse({}).version);
    EXPECT_FALSE(parse({"--help"}).version);
    ::testing::internal::CaptureStderr();
    // An unknown name can print a warning, so standard error is captured around this line to keep
    // it out of the test's output.
    EXPECT_FALSE(parse({"--versions"}).version) << "only the whole name counts";
    ::testing::internal::GetCapturedStderr();
}

TEST(CommandLineTest, PlayerDataDirectoriesAndTheVsyncChoice)
{
    const CommandLineOptions options = parse({"--config-dir=/tmp/c", "--data-dir=rel/d", "-v0"});
    EXPECT_TRUE(options.errors.empty());
    EXPECT_EQ(options.configDirectory, "/tmp/c");
    EXPECT_EQ(options.dataDirectory, "rel/d");
    EXPECT_TRUE(options.vsyncGiven) << "-v0 asks for vsync even when the settings file turns it off";
    // This 0 is also the default, so it could not show by itself that the option was given;
    // vsyncGiven does that.
    EXPECT_EQ(options.disablevbl, 0);
    const CommandLineOptions none = parse({});
    EXPECT_FALSE(none.vsyncGiven);
    EXPECT_FALSE(none.configDirectory.has_value());
    EXPECT_FALSE(none.dataDirectory.has_value());
    // An empty value and a missing = are both errors, so neither passes for an option that was not
    // given.
    EXPECT_EQ(parse({"--config-dir="}).errors.size(), 1u);
    EXPECT_EQ(parse({"--data-dir"}).errors.size(), 1u);
}

TEST(CommandLineTest, AttractAndMeasurementOptions)
{
    const CommandLineOptions options =
        parse({"--autopilot", "--exit-at-finish", "--no-culling", "--motion-blur", "--report=run.json",
               "--screenshots=shots", "--rendering-mode=3", "--ticks-per-frame=10", "--random-keys=9", "--menu"});
    EXPECT_TRUE(options.errors.empty());
    EXPECT_TRUE(options.autopilot);
    EXPECT_TRUE(options.menu);
    EXPECT_TRUE(options.exitAtFinish);
    EXPECT_TRUE(options.noCulling);
    EXPECT_TRUE(options.motionBlur);
    EXPECT_EQ(options.reportPath, "run.json");
    EXPECT_EQ(options.screenshotDirectory, "shots");
    // The highest mode accepted: 4 and -1 are among the malformed options below.
    EXPECT_EQ(options.renderingMode, 3);
    EXPECT_EQ(options.ticksPerFrame, 10);
    EXPECT_EQ(options.randomKeysSeed, 9u);

    const CommandLineOptions defaults = parse({});
    // Joined into one check, so a failure says that some switch is on by default but not which
    // one.
    EXPECT_FALSE(defaults.autopilot || defaults.exitAtFinish || defaults.noCulling || defaults.motionBlur ||
                 defaults.menu);
    EXPECT_FALSE(defaults.reportPath || defaults.screenshotDirectory || defaults.renderingMode ||
                 defaults.randomKeysSeed);
    // Unlike the options checked above, this one has a working value when it is not given.
    EXPECT_EQ(defaults.ticksPerFrame, 1);
}

TEST(CommandLineTest, QualityPresetAndAnisotropy)
{
    struct Case {
        const char* argument;
        std::optional<RenderQuality> quality;
    };
    // Each element names Case because the loop cannot deduce a type from bare nested braces.
    for (const Case c : {Case{"--quality=high", RenderQuality::kHigh}, Case{"--quality=medium", RenderQuality::kMedium},
                         Case{"--quality=low", RenderQuality::kLow}}) {
        const CommandLineOptions options = parse({c.argument});
        EXPECT_TRUE(options.errors.empty()) << c.argument;
        EXPECT_EQ(options.quality, c.quality) << c.argument;
    }
    const CommandLineOptions defaults = parse({});
    EXPECT_FALSE(defaults.quality) << "no preset chosen: the renderer's kind decides the filtering";
    // Both are false by default, so having given neither differs from having given either one.
    EXPECT_FALSE(defaults.anisotropy || defaults.noAnisotropy);
    EXPECT_TRUE(parse({"--anisotropy"}).anisotropy);
}

TEST(CommandLineTest, RejectsOutOfRangeIndicesNamingTheRange)
{
    struct Case {
        const char* argument;
        const char* range;
    };
    // -t3 and -s5 are one past the highest index. In -t-1 and -s-2 the minus sign belongs to the
    // number after the letter, so they read as -1 and -2 and fall below the range.
    for (const Case c : {Case{"-t3", "0 to 2"}, Case{"-t-1", "0 to 2"}, Case{"-s5", "0 to 4"},
                         Case{"-s-2", "0 to 4"}}) {
        const CommandLineOptions options = parse({c.argument});
        // An ASSERT, because front() on an empty container is undefined: without an error the test
        // must end here.
        ASSERT_EQ(options.errors.size(), 1u) << c.argument;
        EXPECT_NE(options.errors.front().find(c.range), std::string::npos) << options.errors.front();
    }
    // The highest index of each range must still pass; with -t3 and -s5 refused above, this fixes
    // both upper limits exactly.
    EXPECT_TRUE(parse({"-t2", "-s4"}).errors.empty());
}

TEST(CommandLineTest, RejectsMalformedLongOptions)
{
    // Numbers past a limit stand beside values of the wrong shape. 4294967296 is 2 to the power
    // 32, one more than 32 unsigned bits hold, and 99999999999 is larger still. Plain switches
    // such as --windowed take no value at all. Words must match exactly: High and Novice fail on
    // their capital, and the last --assist on the blank after it.
    for (const char* argument : {"--frames=0", "--frames=ten", "--frames=", "--frames", "--frames=99999999999",
                                 "--seed=-1", "--seed=4294967296", "--windowed=yes", "--help=me",
                                 "--resources=", "--screenshot", "--autopilot=1", "--report=", "--report",
                                 "--screenshots=", "--rendering-mode=4", "--rendering-mode=-1",
                                 "--rendering-mode=vbo", "--ticks-per-frame=0", "--ticks-per-frame=3601",
                                 "--random-keys", "--random-keys=-3", "--version=1",
                                 "--quality", "--quality=", "--quality=ultra", "--quality=High", "--anisotropy=1",
                                 "--tick-title=1", "--driver", "--driver=", "--driver=autopilot",
                                 "--driver=Novice", "--difficulty=medium", "--difficulty=", "--difficulty",
                                 "--assist=on", "--assist=brake and steering", "--assist=brake_and_steering "})
        EXPECT_EQ(parse({argument}).errors.size(), 1u) << argument;
}

TEST(CommandLineTest, DriverDifficultyAndAssistSetTheBareRaceAndNameTheirWordsWhenRefused)
{
    const CommandLineOptions defaults = parse({});
    EXPECT_FALSE(defaults.novice || defaults.difficulty || defaults.assist) << "the race as it always was";

    // The difficulty and the assist are optionals, so --difficulty=normal is kept as a choice and
    // differs from saying nothing; novice is a plain switch, and --driver=player leaves it false.
    struct Accepted {
        const char* argument;
        bool novice;
        std::optional<Difficulty> difficulty;
        std::optional<DrivingAssist> assist;
    };
    // Each row gives one option and expects the other two to stay unset.
    const Accepted accepted[] = {
        {"--driver=novice", true, std::nullopt, std::nullopt},
        {"--driver=player", false, std::nullopt, std::nullopt},
        {"--difficulty=easy", false, Difficulty::kEasy, std::nullopt},
        {"--difficulty=normal", false, Difficulty::kNormal, std::nullopt},
        {"--difficulty=hard", false, Difficulty::kHard, std::nullopt},
        {"--assist=off", false, std::nullopt, DrivingAssist::kOff},
        {"--assist=brake", false, std::nullopt, DrivingAssist::kBrake},
        {"--assist=brake_and_steering", false, std::nullopt, DrivingAssist::kBrakeAndSteering},
    };
    for (const Accepted& c : accepted) {
        const CommandLineOptions options = parse({c.argument});
        EXPECT_TRUE(options.errors.empty()) << c.argument;
        EXPECT_EQ(options.novice, c.novice) << c.argument;
        EXPECT_EQ(options.difficulty, c.difficulty) << c.argument;
        EXPECT_EQ(options.assist, c.assist) << c.argument;
    }

    // The messages are compared whole, with their newline, where the other refusal tests look only
    // for a part: a changed wording has to be changed here too. The arguments are a vector because
    // a conflict takes two of them.
    struct Refused {
        std::vector<const char*> arguments;
        const char* error;
    };
    // The pairs come in both orders. --difficulty=easy stands before --menu, for example, so a
    // check made on meeting --difficulty, knowing only the arguments before it, would miss that
    // conflict.
    const Refused refused[] = {
        {{"--driver=robot"}, "Error: --driver=robot needs player or novice\n"},
        {{"--difficulty=Hard"}, "Error: --difficulty=Hard needs easy, normal or hard\n"},
        {{"--assist=steering"}, "Error: --assist=steering needs off, brake or brake_and_steering\n"},
        {{"--driver=novice", "--autopilot"}, "Error: --driver=novice and --autopilot do not go together\n"},
        {{"--menu", "--driver=novice"},
         "Error: --driver=novice does not go with --menu (the front end sets up its own races)\n"},
        {{"--difficulty=easy", "--menu"},
         "Error: --difficulty does not go with --menu (the front end sets up its own races)\n"},
        {{"--assist=brake", "--replay=a.replay"},
         "Error: --assist does not go with --replay (a replay races as it was recorded)\n"},
        {{"--replay=a.replay", "--driver=novice"},
         "Error: --driver=novice does not go with --replay (a replay races as it was recorded)\n"},
    };
    for (const Refused& c : refused) {
        const CommandLineOptions options = parse(c.arguments);
        ASSERT_EQ(options.errors.size(), 1u) << c.error;
        EXPECT_EQ(options.errors.front(), c.error);
    }
    // The same --autopilot and --menu that are refused beside --driver=novice above.
    EXPECT_TRUE(parse({"--driver=player", "--autopilot", "--menu"}).errors.empty()) << "the player is the default";
    // Recording takes a race set up by all three options; of the two replay options only --replay,
    // which brings its own setup, refuses them.
    EXPECT_TRUE(parse({"--driver=novice", "--difficulty=hard", "--assist=brake", "--record=a.replay"}).errors.empty());
}

TEST(CommandLineTest, RecordAndReplayNameTheirFilesAndGoWithNeitherTheMenuNorEachOther)
{
    const CommandLineOptions recording = parse({"--record=race.replay", "--autopilot", "--fixed-step"});
    EXPECT_TRUE(recording.errors.empty());
    EXPECT_EQ(recording.recordPath, "race.replay");
    EXPECT_FALSE(recording.replayPath);
    const CommandLineOptions replaying = parse({"--replay=race.replay", "--ticks-per-frame=7"});
    EXPECT_TRUE(replaying.errors.empty());
    EXPECT_EQ(replaying.replayPath, "race.replay");

    struct Case {
        std::vector<const char*> arguments;
        const char* error;
    };
    // Both ways of leaving out the path are here, an empty value and no = at all. One wording
    // serves --record and --replay beside --menu, so those two rows share their text and differ in
    // the order of the arguments.
    const Case refused[] = {
        {{"--record="}, "--record= needs a path"},
        {{"--replay"}, "--replay needs a path"},
        {{"--menu", "--record=a.replay"}, "do not go with --menu"},
        {{"--replay=a.replay", "--menu"}, "do not go with --menu"},
        {{"--record=a.replay", "--replay=b.replay"}, "do not go together"},
    };
    for (const Case& c : refused) {
        const CommandLineOptions options = parse(c.arguments);
        ASSERT_EQ(options.errors.size(), 1u) << c.error;
        EXPECT_NE(options.errors.front().find(c.error), std::string::npos) << options.errors.front();
    }
}

TEST(CommandLineTest, TheTickTitleIsForTheRaceWithoutTheMenu)
{
    EXPECT_FALSE(parse({}).tickTitle);
    const CommandLineOptions race = parse({"--tick-title", "--windowed"});
    EXPECT_TRUE(race.errors.empty());
    EXPECT_TRUE(race.tickTitle);
    // Only the pairing with --menu is refused; the same switch passes above beside --windowed.
    const CommandLineOptions menu = parse({"--menu", "--tick-title"});
    ASSERT_EQ(menu.errors.size(), 1u);
    EXPECT_NE(menu.errors.front().find("--tick-title does not go with --menu"), std::string::npos)
        << menu.errors.front();
}

TEST(CommandLineTest, ArgumentsItDoesNotKnowAreIgnoredAsBefore)
{
    ::testing::internal::CaptureStderr();
    // An unknown long name, a bare --, and two arguments with '-' in second place, where a short
    // option has its letter. None of them may become an error.
    const CommandLineOptions options = parse({"--bogus", "--", "/-x", "a-t2"});
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(options.errors.empty());
    EXPECT_EQ(options.trackNum, 0) << "a-t2 has '-' as its second character: not the t option";
    // Only --bogus has to be named; the test leaves open whether the other three are warned about.
    EXPECT_NE(warnings.find("--bogus"), std::string::npos) << warnings;
}

TEST(CommandLineTest, UsageNamesEveryOption)
{
    const std::string usage = usageText();
    // This list is kept by hand, so a new option is checked only once its name is added here. The
    // = is part of the text looked for: --screenshot= is not found in --screenshots=, so each of
    // the two needs its own place in the usage.
    for (const char* option : {"-tN", "-sN", "-vN", "--windowed", "--resources=", "--frames=", "--screenshot=",
                               "--fixed-step", "--seed=", "--no-anisotropy", "--autopilot", "--exit-at-finish",
                               "--ticks-per-frame=", "--report=", "--screenshots=", "--rendering-mode=",
                               "--no-culling", "--motion-blur", "--random-keys=", "--menu", "--config-dir=",
                               "--data-dir=", "--record=", "--replay=", "--help", "--version", "--quality=",
                               "--anisotropy", "--tick-title", "--driver=", "--difficulty=", "--assist="})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
