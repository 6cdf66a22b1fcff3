// The replay file: what is written reads back the same, little-endian on
// every machine, and a damaged or foreign file is refused with its reason,
// never read past its end.
#include "input/TickInput.h"
#include "replay/ByteReader.h"
#include "replay/ByteWriter.h"
#include "replay/ReplayCodec.h"
#include "support/BoundedChild.h"
#include "support/SpecialFiles.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A file laid out field by field as the format says, independently of the
// codec's writer, so that each field can be damaged on its own.
struct Layout {
    // Eight bytes with no length before them, so the offsets counted in the tests below start from
    // a fixed 8.
    std::string magic = "HOVRPLAY";
    // With version 1 as the default, the setup and the brake runs below stay out of the file until
    // a test raises this to 2 or 3.
    uint32_t version = 1;
    std::string gameVersion = "0.1.0";
    uint32_t track = 1;
    uint32_t ship = 2;
    uint32_t seed = 77;
    uint32_t flags = 0;
    // Difficulty, laps, computer ships and assist: written when the version is 2 or later.
    std::array<uint32_t, 4> setup = {2, 5, 3, 1};
    // Other counts hang on this one: the input runs 6 + 6 and the brake runs 4 + 8 both add up to
    // 12, each tick has a hash, and poses at ticks 0, 6 and 12 make three. Changing it alone makes
    // the layout unsound.
    uint32_t ticks = 12;
    std::vector<std::pair<uint32_t, uint64_t>> runs = {{0x00, 6}, {0x05, 6}};  // input, length
    // While this is unset the runs are written as usual. Setting it lets a test place bytes that a
    // correct varint writer would not produce, such as a number of eleven bytes.
    std::optional<std::string> inputBytes;  // in place of the run count and the runs
    // The brake's runs (entries, length): written when the version is 3 or later.
    std::vector<std::pair<uint32_t, uint64_t>> brakeRuns = {{0, 4}, {2, 8}};
    uint32_t hashes = 12;
    uint32_t finished = 0;
    // Last place in the setup's field: three computer ships and the player make four, so 5 is
    // already refused in a file that carries this setup.
    uint32_t placing = 4;
    std::vector<uint32_t> laps;
    uint32_t poseEvery = 6;
    uint32_t poses = 3;
    // Lets the stated count disagree with the poses that follow; left unset, the file states the
    // number it really holds.
    std::optional<uint32_t> declaredPoses;  // a count other than the poses written
    float poseValue = 1.5f;
    std::string trailing;
};

// Writes the layout without checking it, so an impossible value reaches the decoder as it stands.
// The order of the calls is the format itself: the fields carry no tags, so one left out or moved
// makes the decoder read the later ones from the wrong bytes.
std::string bytesOf(const Layout& l)
{
    ByteWriter out;
    // The text's length goes before it in a single byte. The 33 characters of the overlong case
    // still fit that byte, so the case is refused for its length and not for a wrapped count.
    out.raw(l.magic).u16(l.version).u8(uint32_t(l.gameVersion.size())).raw(l.gameVersion);
    out.u8(l.track).u8(l.ship).u32(l.seed).u8(l.flags);
    if (l.version >= 2)
        for (const uint32_t value : l.setup)
            out.u8(value);
    out.u32(l.ticks);
    if (l.inputBytes) {
        out.raw(*l.inputBytes);
    } else {
        out.varint(l.runs.size());
        for (const auto& [input, length] : l.runs)
            out.u8(input).varint(length);
    }
    if (l.version >= 3) {
        out.varint(l.brakeRuns.size());
        for (const auto& [brake, length] : l.brakeRuns)
            out.u8(brake).varint(length);
    }
    // No count goes before the hashes: the reader takes as many as the header has ticks. The
    // twelve default values reach 11000 and so fit 16 bits.
    for (uint32_t hash = 0; hash < l.hashes; ++hash)
        out.u16(hash * 1000);
    out.u64(0x0123456789ABCDEFull).u8(l.finished).u8(l.placing).u8(uint32_t(l.laps.size()));
    for (const uint32_t lap : l.laps)
        out.u32(lap);
    out.u16(l.poseEvery).u32(l.declaredPoses.value_or(l.poses));
    // Six floats of four bytes make one pose, so the default three poses are 18 values. They are
    // all alike, so a NaN in poseValue spoils each pose.
    for (uint32_t value = 0; value < l.poses * 6; ++value)
        out.f32(l.poseValue);
    return out.raw(l.trailing).bytes();
}

// A race the decoder accepts: finished with three laps of three, the 165 lap ticks within the 200
// driven, and third in a field of six. The bytes of the seed and of the final hash are unequal, so
// a wrong byte order would show.
Replay sampleReplay()
{
    Replay replay;
    replay.gameVersion = "9.8.7";
    replay.track = 2;
    replay.ship = 4;
    replay.seed = 0x01020304;
    replay.autopilot = true;
    replay.setup = RaceSetup{Difficulty::kHard, 3, 5, DrivingAssist::kBrake};
    // The keys change at every 50th tick and around every 7th, the brake at every 30th, so the two
    // records break into runs at different places and cannot stand in for each other.
    for (int tick = 0; tick < 200; ++tick) {
        replay.inputs.push_back(TickInput{uint32_t(tick / 50 % 2), 0, uint32_t(tick % 7 == 0), 0}.packed());
        replay.brakes.push_back(uint8_t(tick / 30 % 2));
        // The product outgrows 16 bits near the end and wraps: at tick 198 it is 65538, which is
        // kept as 2.
        replay.tickHashes.push_back(uint16_t(tick * 331));
    }
    replay.finalHash = 0xFEDCBA9876543210ull;
    replay.finished = true;
    replay.placing = 3;
    replay.lapTicks = {60, 50, 55};
    // The bound is inclusive because there is a pose at tick 0 as well as one after each full
    // interval. At six ticks a pose, 200 ticks give 33 + 1 = 34.
    for (int pose = 0; pose <= 200 / Replay::kPoseEveryTicks; ++pose)
        replay.poses.push_back(ShipPose{float(pose), -2.5f, 1e6f, 0.0f, -179.5f, 12.25f});
    return replay;
}

void expectSame(const Replay& a, const Replay& b)
{
    EXPECT_EQ(a.gameVersion, b.gameVersion);
    EXPECT_EQ(a.track, b.track);
    EXPECT_EQ(a.ship, b.ship);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.autopilot, b.autopilot);
    EXPECT_EQ(a.setup, b.setup);
    EXPECT_EQ(a.inputs, b.inputs);
    EXPECT_EQ(a.brakes, b.brakes);
    EXPECT_EQ(a.tickHashes, b.tickHashes);
    EXPECT_EQ(a.finalHash, b.finalHash);
    EXPECT_EQ(a.finished, b.finished);
    EXPECT_EQ(a.placing, b.placing);
    EXPECT_EQ(a.lapTicks, b.lapTicks);
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves this helper
    // at once, but the test that called it goes on.
    ASSERT_EQ(a.poses.size(), b.poses.size());
    for (std::size_t i = 0; i < a.poses.size(); ++i) {
        EXPECT_EQ(a.poses[i].x, b.poses[i].x);
        EXPECT_EQ(a.poses[i].yaw, b.poses[i].yaw);
        EXPECT_EQ(a.poses[i].roll, b.poses[i].roll);
    }
}

TEST(ReplayCodecTest, WhatIsWrittenReadsBackTheSame)
{
    const Replay replay = sampleReplay();
    std::string problem;
    const auto read = ReplayCodec::decode(ReplayCodec::encode(replay), problem);
    // The optional is dereferenced next, so a refusal has to end the test here, with the decoder's
    // reason in the message.
    ASSERT_TRUE(read.has_value()) << problem;
    expectSame(*read, replay);
}

TEST(ReplayCodecTest, NumbersAreLittleEndianAndHeldKeysTakeARunEach)
{
    const std::string bytes = ReplayCodec::encode(sampleReplay());
    // Magic 8, version 2, text length 1, the text "9.8.7" 5, track 1 and ship 1: the seed starts
    // at byte 18.
    const std::size_t seedAt = 8 + 2 + 1 + 5 + 1 + 1;
    EXPECT_EQ(bytes.substr(seedAt, 4), std::string("\x04\x03\x02\x01", 4));
    // A run for each change of the keys (the throttle flips every 50 ticks,
    // the right key is tapped every 7th): far fewer than the 200 ticks.
    const std::vector<uint8_t>& inputs = sampleReplay().inputs;
    // The first run begins without a change, hence 1. The taps make 57 changes and the throttle 3,
    // but the flip at tick 50 coincides with a release, so the sample has 1 + 57 + 2 = 60 runs.
    uint64_t changes = 1;
    for (std::size_t tick = 1; tick < inputs.size(); ++tick)
        changes += inputs[tick] != inputs[tick - 1];
    ByteReader in(bytes);
    // Skips to the input run count at byte 31: past the seed of 4 bytes, the flags of 1, the setup
    // of 4 and the tick count of 4.
    in.raw(seedAt + 4 + 1 + 4 + 4);
    EXPECT_EQ(in.varint(), changes);
    EXPECT_LT(changes, 70u);
}

// The tests that damage a layout rest on this one: unless the undamaged file decodes, a refusal
// proves nothing about the damage.
TEST(ReplayCodecTest, TheLaidOutSampleIsSound)
{
    std::string problem;
    const auto replay = ReplayCodec::decode(bytesOf(Layout{}), problem);
    ASSERT_TRUE(replay.has_value()) << problem;
    EXPECT_EQ(replay->ticks(), 12);
    // Tick 7 lies in the second run, ticks 6 to 11, whose byte 0x05 holds a 1 in each of its two
    // lowest pairs of bits.
    EXPECT_EQ(TickInput::unpacked(replay->inputs[7]), (TickInput{1, 1, 0, 0}));
}

// Each case spoils an otherwise sound layout and expects the full text of the reason, so a file
// refused by some other check fails as well. Reordering the decoder's checks can change which
// reason comes first.
TEST(ReplayCodecTest, ADamagedOrForeignFileIsRefusedWithItsReason)
{
    struct Case {
        const char* what;
        // Changes the layout before it is turned into bytes, so the text length and the run and
        // lap counts follow the change by themselves.
        std::function<void(Layout&)> damage;
        std::string problem;
    };
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // With five hashes for twelve ticks, the reader takes 24 bytes as hashes out of the 10 + 17
    // that are left, and three bytes remain for the eight-byte final hash; poses would have filled
    // that gap, so they are dropped. The runs {0, 12}, {1, 0} do add up, yet the empty run is
    // refused. In the ten-byte run length, nine bytes carry 63 bits and the tenth has room for one
    // more, so 0x02 is a bit too far.
    const std::vector<Case> cases = {
        {"another program's file", [](Layout& l) { l.magic = "PK\x03\x04zip!"; }, "not a Hoverline replay (bad magic)"},
        {"a newer format", [](Layout& l) { l.version = 4; }, "replay format version 4, this game reads versions 1 to 3"},
        {"no format at all", [](Layout& l) { l.version = 0; }, "replay format version 0, this game reads versions 1 to 3"},
        {"a version text too long", [](Layout& l) { l.gameVersion = std::string(33, '1'); },
         "game version text too long"},
        {"a track that does not exist", [](Layout& l) { l.track = 3; }, "track 3 does not exist"},
        {"a ship that does not exist", [](Layout& l) { l.ship = 200; }, "ship 200 does not exist"},
        {"unknown flags", [](Layout& l) { l.flags = 6; }, "unknown flags 6"},
        {"more than an hour", [](Layout& l) { l.ticks = 216001; }, "216001 ticks, more than an hour"},
        {"more runs than ticks", [](Layout& l) { l.runs.assign(13, {0, 1}); }, "more input runs than ticks"},
        {"a run of no ticks", [](Layout& l) { l.runs = {{0, 12}, {1, 0}}; }, "input runs do not add up to the ticks"},
        {"runs longer than the race", [](Layout& l) { l.runs = {{0, 6}, {1, 1ull << 40}}; },
         "input runs do not add up to the ticks"},
        {"runs shorter than the race", [](Layout& l) { l.runs = {{0, 11}}; },
         "input runs cover 11 ticks, the header says 12"},
        {"hashes missing", [](Layout& l) { l.hashes = 5; l.poses = 0; l.poseEvery = 0; },
         "cut short in the final state"},
        {"a finish flag of 2", [](Layout& l) { l.finished = 2; }, "the finish flag is neither 0 nor 1"},
        {"placing 0", [](Layout& l) { l.placing = 0; }, "placing 0"},
        {"placing 10", [](Layout& l) { l.placing = 10; }, "placing 10"},
        {"four laps", [](Layout& l) { l.laps = {1, 2, 3, 4}; }, "4 laps recorded, three at most"},
        {"a lap longer than the race", [](Layout& l) { l.laps = {13}; }, "a lap of 13 ticks"},
        {"a lap of no ticks", [](Layout& l) { l.laps = {0}; }, "a lap of 0 ticks"},
        {"finished without three laps", [](Layout& l) { l.finished = 1; l.laps = {5, 6}; },
         "a finished race without three laps"},
        {"poses at another rate", [](Layout& l) { l.poseEvery = 5; }, "a ghost's pose every 5 ticks"},
        {"too few poses", [](Layout& l) { l.poses = 2; }, "2 ghost poses for 12 ticks"},
        {"a pose count beyond the file", [](Layout& l) { l.declaredPoses = 0xFFFFFFFF; }, "4294967295 ghost poses for 12 ticks"},
        {"a pose that is not a number", [notANumber](Layout& l) { l.poseValue = notANumber; },
         "a ghost's pose is not a number"},
        {"bytes after the end", [](Layout& l) { l.trailing = "x"; }, "1 bytes after the end"},
        {"a run count of eleven bytes", [](Layout& l) { l.inputBytes = std::string(11, '\xFF'); },
         "a number longer than 64 bits in the inputs"},
        {"a run length of eleven bytes",
         [](Layout& l) { l.inputBytes = std::string("\x01\x00", 2) + std::string(11, '\x80'); },
         "a number longer than 64 bits in the inputs"},
        {"a run length past 64 bits in ten bytes",
         [](Layout& l) { l.inputBytes = std::string("\x01\x00", 2) + std::string(9, '\xFF') + "\x02"; },
         "a number longer than 64 bits in the inputs"},
    };
    for (const Case& c : cases) {
        // A new layout for each case keeps one case's damage out of the next.
        Layout layout;
        c.damage(layout);
        std::string problem;
        EXPECT_FALSE(ReplayCodec::decode(bytesOf(layout), problem).has_value()) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
    }
}

TEST(ReplayCodecTest, AVersionOneFileIsTheStandardRaceAndAVersionTwoFileCarriesItsSetup)
{
    std::string problem;
    const auto old = ReplayCodec::decode(bytesOf(Layout{}), problem);
    ASSERT_TRUE(old.has_value()) << problem;
    // A version 1 file has no room for the layout's Hard race of five laps, so the decoder has to
    // fill in the defaults of RaceSetup.
    EXPECT_EQ(old->setup, RaceSetup{});

    // Hard was raced unarmed and 1 % faster before the brake's format: a
    // version 2 Hard race re-runs so, and is written back as version 2;
    // any other version 2 race is written again as the current version.
    struct Case {
        Difficulty difficulty;
        bool unarmedHard;
        // The version encode picks for the decoded race, which need not be the version it was read
        // from.
        uint32_t writtenVersion;
    };
    const Case cases[] = {
        {Difficulty::kEasy, false, 3},
        {Difficulty::kNormal, false, 3},
        {Difficulty::kHard, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RaceSetup::difficultyWord(c.difficulty));
        Layout layout;
        layout.version = 2;
        // The cases differ in the difficulty alone; five laps, three computer ships and the brake
        // assist come from the layout and return in the expected setup.
        layout.setup[0] = uint32_t(c.difficulty);
        const auto current = ReplayCodec::decode(bytesOf(layout), problem);
        ASSERT_TRUE(current.has_value()) << problem;
        EXPECT_EQ(current->setup, (RaceSetup{c.difficulty, 5, 3, DrivingAssist::kBrake, c.unarmedHard}));
        EXPECT_EQ(current->brakes, std::vector<uint8_t>(12, 0)) << "no brake before version 3";
        // From here the layout describes what encode writes and no longer what was read. For Hard
        // it stays at version 2, where bytesOf leaves the brake runs out; for the other two, one
        // run of twelve zeros is added.
        layout.version = c.writtenVersion;
        layout.brakeRuns = {{0, 12}};  // a brake that was never held, where the version has one
        EXPECT_EQ(ReplayCodec::encode(*current), bytesOf(layout));
        // The second pass catches a race that survives reading but not writing: Hard written as
        // version 3 would come back with unarmedHard false, as a different race.
        const auto again = ReplayCodec::decode(ReplayCodec::encode(*current), problem);
        ASSERT_TRUE(again.has_value()) << problem;
        EXPECT_EQ(again->setup, current->setup) << "read back as the same race";
    }

    // The layout's setup is Hard by default, so the version number is what separates this race
    // from the unarmed one above.
    Layout armed;
    armed.version = 3;
    const auto hard = ReplayCodec::decode(bytesOf(armed), problem);
    ASSERT_TRUE(hard.has_value()) << problem;
    EXPECT_FALSE(hard->setup.unarmedHard) << "version 3 races Hard's armed field";
}

TEST(ReplayCodecTest, AVersionThreeFileCarriesTheBrakeTickByTick)
{
    Layout layout;
    layout.version = 3;
    std::string problem;
    const auto read = ReplayCodec::decode(bytesOf(layout), problem);
    ASSERT_TRUE(read.has_value()) << problem;
    EXPECT_EQ(read->brakes, (std::vector<uint8_t>{0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2}));
    // The brake changes at tick 4 and the other keys at tick 6, so tick 3 lies before both changes
    // and tick 8 after both.
    EXPECT_EQ(read->input(3), (TickInput{0, 0, 0, 0, 0}));
    EXPECT_EQ(read->input(8), (TickInput{1, 1, 0, 0, 2})) << "the brake beside the tick's other keys";
    // The bytes can be equal because neighbouring runs in the layout differ, which leaves the
    // encoder nothing to merge.
    EXPECT_EQ(ReplayCodec::encode(*read), bytesOf(layout)) << "written as read";

    Replay shortBrakes = *read;
    // Leaves {0, 0, 0, 0, 2} for twelve ticks of input. The encoder fills up with zeros and does
    // not repeat the last entry, so the 2 stays a single tick.
    shortBrakes.brakes.resize(5);
    const auto padded = ReplayCodec::decode(ReplayCodec::encode(shortBrakes), problem);
    ASSERT_TRUE(padded.has_value()) << problem;
    EXPECT_EQ(padded->brakes, (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}))
        << "ticks past the brake's record held none";
}

TEST(ReplayCodecTest, ADamagedBrakeRecordIsRefusedWithItsReason)
{
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint64_t>> brakeRuns;
        std::string problem;
    };
    // The thirteen runs need the vector's type spelled out, because plain braces would list
    // elements and not repeat one. In the last case the runs add up to 12, so the entry 4 itself,
    // one above the largest count kept, is what gets the file refused.
    const std::vector<Case> cases = {
        {"more runs than ticks", std::vector<std::pair<uint32_t, uint64_t>>(13, {0, 1}), "more brake runs than ticks"},
        {"a run of no ticks", {{0, 12}, {1, 0}}, "brake runs do not add up to the ticks"},
        {"runs longer than the race", {{0, 6}, {1, 1ull << 40}}, "brake runs do not add up to the ticks"},
        {"runs shorter than the race", {{0, 11}}, "brake runs cover 11 ticks, the header says 12"},
        {"four brake entries", {{0, 6}, {4, 6}}, "a brake of 4 entries"},
    };
    for (const Case& c : cases) {
        Layout layout;
        layout.version = 3;
        layout.brakeRuns = c.brakeRuns;
        std::string problem;
        EXPECT_FALSE(ReplayCodec::decode(bytesOf(layout), problem).has_value()) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
    }
}

// The outcome is checked against the setup in the same file and not against the standard race. The
// layouts start at version 2, the first that stores a setup.
TEST(ReplayCodecTest, ASetupOutsideItsRangesOrNotMatchingTheOutcomeIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(Layout&)> damage;
        std::string problem;
    };
    // Six laps of one tick fit into the twelve ticks, which leaves their number as the reason. The
    // one-lap race is marked finished while the layout records no lap.
    const std::vector<Case> cases = {
        {"an unknown difficulty", [](Layout& l) { l.setup[0] = 3; }, "difficulty 3"},
        {"a race of no laps", [](Layout& l) { l.setup[1] = 0; }, "a race of 0 laps"},
        {"a race of ten laps", [](Layout& l) { l.setup[1] = 10; }, "a race of 10 laps"},
        {"nine computer ships", [](Layout& l) { l.setup[2] = 9; }, "a field of 9 computer ships"},
        {"an unknown assist", [](Layout& l) { l.setup[3] = 3; }, "driving assist 3"},
        {"a place behind the field", [](Layout& l) { l.placing = 5; }, "placing 5"},
        {"more laps than the race has", [](Layout& l) { l.laps = {1, 1, 1, 1, 1, 1}; },
         "6 laps recorded, five at most"},
        {"finished a lap short", [](Layout& l) { l.finished = 1; l.laps = {1, 1, 1, 1}; },
         "a finished race without five laps"},
        {"finished a one-lap race without it", [](Layout& l) { l.setup[1] = 1; l.finished = 1; },
         "a finished race without one lap"},
    };
    for (const Case& c : cases) {
        Layout layout;
        layout.version = 2;
        c.damage(layout);
        std::string problem;
        EXPECT_FALSE(ReplayCodec::decode(bytesOf(layout), problem).has_value()) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
    }
}

TEST(ReplayCodecTest, EveryCutOfAFileIsRefusedAsCutShort)
{
    const std::string bytes = ReplayCodec::encode(sampleReplay());
    // Stops one byte short of the full size, since the whole file is sound.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        std::string problem;
        ASSERT_FALSE(ReplayCodec::decode(bytes.substr(0, length), problem).has_value()) << length << " bytes";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. A cut within the eight magic bytes cannot be told from a foreign file, hence the
        // second reason.
        const bool said = problem.rfind("cut short in ", 0) == 0 || problem == "not a Hoverline replay (bad magic)";
        // ASSERT stops at the first cut that goes wrong, where EXPECT could repeat the same
        // mistake for hundreds of lengths.
        ASSERT_TRUE(said) << length << " bytes: " << problem;
    }
}

TEST(ReplayCodecTest, FilesAreWrittenWholeAndTheReasonNamesTheFile)
{
    const TempDirectory directory;
    const std::string path = directory.file("race.replay");
    std::string problem;
    ASSERT_TRUE(ReplayCodec::writeFile(path, sampleReplay(), problem)) << problem;
    const auto read = ReplayCodec::readFile(path, problem);
    ASSERT_TRUE(read.has_value()) << problem;
    expectSame(*read, sampleReplay());

    directory.write("empty.replay", "");
    EXPECT_FALSE(ReplayCodec::readFile(directory.file("empty.replay"), problem));
    // readFile puts the path and a colon before the reason the decoder gave.
    EXPECT_EQ(problem, directory.file("empty.replay") + ": not a Hoverline replay (bad magic)");
    EXPECT_FALSE(ReplayCodec::readFile(directory.file("missing.replay"), problem));
    EXPECT_EQ(problem, directory.file("missing.replay") + ": cannot be read (No such file or directory)");
    // Directories on the way to the file are not created, so the write fails. The check covers the
    // path and the colon and leaves the wording after them open.
    EXPECT_FALSE(ReplayCodec::writeFile(directory.file("no/such/dir/race.replay"), sampleReplay(), problem));
    EXPECT_EQ(problem.rfind(directory.file("no/such/dir/race.replay") + ": ", 0), 0u) << problem;
}

// Each of the first four counts takes two bits, the first one lowest: {2, 1, 3, 1} is 2 + 1 * 4 +
// 3 * 16 + 1 * 64 = 118, which is 0x76.
TEST(TickInputTest, PackingKeepsEachKeysCountUpToThree)
{
    struct Case {
        TickInput input;
        uint8_t packed;
        // Differs from the input where a count above three was cut: 7 and 4 both come back as 3.
        TickInput read;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0x00, {0, 0, 0, 0}},
        {{1, 0, 0, 0}, 0x01, {1, 0, 0, 0}},
        {{0, 1, 0, 0}, 0x04, {0, 1, 0, 0}},
        {{0, 0, 1, 0}, 0x10, {0, 0, 1, 0}},
        {{0, 0, 0, 1}, 0x40, {0, 0, 0, 1}},
        {{2, 1, 3, 1}, 0x76, {2, 1, 3, 1}},
        {{7, 0, 0, 4}, 0xC3, {3, 0, 0, 3}},  // more than three are kept as three
        {{0, 0, 0, 0, 2}, 0x00, {0, 0, 0, 0, 2}},  // the brake beside the byte, not in it
        {{1, 2, 0, 0, 9}, 0x09, {1, 2, 0, 0, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.input.packed(), c.packed);
        // The byte has no room for the brake, so it is handed over separately. The last case shows
        // that it ends at three as well, 9 becoming 3.
        EXPECT_EQ(TickInput::unpacked(c.packed, c.input.brake), c.read);
    }
}

TEST(ByteReaderTest, ReadsWhatTheWriterWroteAndNeverPastTheEnd)
{
    // Values at the edges of the encoding, which puts seven bits in a byte, lowest first: 127 is
    // the largest in one byte, 128 the first to need two, and the 64-bit maximum takes ten. 300 is
    // 2 * 128 + 44, so 0xAC and then 0x02.
    const std::vector<uint64_t> varints = {0, 127, 128, 300, std::numeric_limits<uint64_t>::max()};
    ByteWriter out;
    out.u8(0xAB).u16(0xBEEF).u32(0xDEADBEEF).u64(0x0102030405060708ull).f32(-0.5f);
    for (const uint64_t value : varints)
        out.varint(value);
    ByteReader in(out.bytes());
    // The bytes carry no types, so the reads must follow the writes in order and width.
    EXPECT_EQ(in.u8(), 0xABu);
    EXPECT_EQ(in.u16(), 0xBEEFu);
    EXPECT_EQ(in.u32(), 0xDEADBEEFu);
    EXPECT_EQ(in.u64(), 0x0102030405060708ull);
    EXPECT_EQ(in.f32(), -0.5f);
    for (const uint64_t value : varints)
        EXPECT_EQ(in.varint(), value);
    EXPECT_EQ(in.remaining(), 0u);
    // With no bytes left the read returns no value, and failed() reports it afterwards.
    EXPECT_FALSE(in.u8());
    EXPECT_TRUE(in.failed());

    const std::string eleven(11, '\xFF');
    ByteReader tooLong(eleven);
    EXPECT_FALSE(tooLong.varint()) << "a varint of more than ten bytes";
    EXPECT_TRUE(tooLong.numberTooLong());
    ByteReader shortRaw(std::string_view("abc"));
    // Asking for four of three bytes gives nothing and also uses up the reader, so a later read
    // cannot take the three bytes for something else.
    EXPECT_FALSE(shortRaw.raw(4));
    EXPECT_EQ(shortRaw.remaining(), 0u);
}

// Both failures make varint return nothing, so numberTooLong is what separates a malformed number
// from a file that was cut.
TEST(ByteReaderTest, ANumberTooLongIsToldFromBytesRunningOut)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<uint64_t> value;
        bool tooLong;
    };
    // Nine bytes of seven bits hold 63, so the tenth may add one: 0x01 there completes the
    // maximum, 0x02 would be the 65th bit. Each of the three 0xFF bytes announces another byte,
    // and the last of those does not come.
    const Case cases[] = {
        {"the largest, in ten bytes", std::string(9, '\xFF') + "\x01", std::numeric_limits<uint64_t>::max(), false},
        {"ten bytes holding a 65th bit", std::string(9, '\xFF') + "\x02", std::nullopt, true},
        {"eleven bytes", std::string(10, '\x80') + "\x01", std::nullopt, true},
        {"cut short after three bytes", "\xFF\xFF\xFF", std::nullopt, false},
        {"nothing at all", "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        ByteReader in(c.bytes);
        EXPECT_EQ(in.varint(), c.value) << c.what;
        EXPECT_EQ(in.numberTooLong(), c.tooLong) << c.what;
        EXPECT_TRUE(in.failed() == !c.value.has_value()) << c.what;
    }
}

TEST(ReplayCodecTest, ASpecialFileIsRefusedForWhatItIsWithoutBlocking)
{
    for (const SpecialFileCase& c : specialFileCases()) {
        SCOPED_TRACE(c.name);
        const TempDirectory directory;
        const std::string path = directory.file("race.replay");
        ASSERT_TRUE(makeSpecialFile(c.kind, path));
        // The read runs in a bounded child process, so waiting on a FIFO with no writer becomes a
        // failed check and not a test run that hangs.
        const ChildRun run = runInBoundedChild([&path] {
            std::string problem;
            const bool read = ReplayCodec::readFile(path, problem).has_value();
            // The child's variables do not reach this process. The reason travels through stderr,
            // without a newline so that it can be compared exactly, and the outcome through the
            // exit code, where 0 means refused.
            std::fputs(problem.c_str(), stderr);
            return read ? 1 : 0;
        });
        // Checked first, because a child that did not end by itself has no exit code worth
        // comparing.
        ASSERT_TRUE(run.ended) << "the read blocked";
        EXPECT_EQ(run.exitCode, 0) << "refused";
        EXPECT_EQ(run.messages, path + ": " + c.words);
    }
}

}  // namespace
