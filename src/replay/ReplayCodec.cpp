/*
 * Turns a recorded race into the bytes of a replay file and back. Both directions go through the
 * same sections in the same order: header, runs of inputs, runs of brakes where the version has
 * them, state hashes and outcome, ghost poses. A change to one writer therefore needs the same
 * change in its reader. Reading checks each section against what came before, such as the tick
 * count and the race's setup, and the first mismatch throws a Refusal that decode() turns into a
 * reason. Writing makes no such checks.
 */
#include "replay/ReplayCodec.h"

#include "game/RaceNames.h"
#include "platform/RegularFile.h"
#include "platform/StagedFile.h"
#include "replay/ByteReader.h"
#include "replay/ByteWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

constexpr uint32_t kAutopilotFlag = 1u;
// readHeader() refuses a file with a bit outside this mask, so a new flag has to be added here
// too.
constexpr uint32_t kKnownFlags = kAutopilotFlag;
// Counts said as words in the reasons, one to nine.
constexpr std::array<const char*, RaceSetup::kMostLaps + 1> kCountWords = {
    "none", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
constexpr std::size_t kPoseFloats = 6;
constexpr std::size_t kFloatBytes = 4;
constexpr std::size_t kHashBytes = 2;

// Thrown inside decode() only, with the reason; never leaves it.
struct Refusal {
    std::string reason;
};

// The reason is built before the call even when the condition is false, so whatever it indexes or
// reads must be valid in both cases.
void refuseIf(bool condition, const std::string& reason)
{
    if (condition)
        throw Refusal{reason};
}

// Turns a failed read into a refusal, so the value is taken only when there is one. `where` ends
// the sentence, as in "cut short in the header".
template <typename T>
T need(const std::optional<T>& value, const char* where)
{
    refuseIf(!value, std::string("cut short in ") + where);
    return *value;
}

// A number that runs on past 64 bits is damage, not a file cut short.
uint64_t needNumber(ByteReader& in, const char* where)
{
    const std::optional<uint64_t> value = in.varint();
    // This has to come before need(), which would report the same missing value as a file cut
    // short.
    refuseIf(!value && in.numberTooLong(), std::string("a number longer than 64 bits in ") + where);
    return need(value, where);
}

// A race on the unarmed Hard is kept in the version that says so; it had no brake.
uint32_t formatVersionOf(const Replay& replay)
{
    // The version goes into the header and also decides in encode() whether brake runs follow, so
    // both places must ask this function.
    return replay.setup.difficulty == Difficulty::kHard && replay.setup.unarmedHard ? ReplayCodec::kSetupFormatVersion
                                                                                     : ReplayCodec::kFormatVersion;
}

void writeHeader(ByteWriter& out, const Replay& replay)
{
    // The length is kept in one byte and readHeader() refuses a longer text, so it is cut here.
    const std::string version = replay.gameVersion.substr(0, ReplayCodec::kLongestVersion);
    out.raw(std::string(ReplayCodec::kMagic, ReplayCodec::kMagicBytes)).u16(formatVersionOf(replay));
    out.u8(uint32_t(version.size())).raw(version);
    out.u8(uint32_t(replay.track)).u8(uint32_t(replay.ship)).u32(replay.seed);
    out.u8(replay.autopilot ? kAutopilotFlag : 0u);
    out.u8(uint32_t(replay.setup.difficulty)).u8(uint32_t(replay.setup.laps));
    out.u8(uint32_t(replay.setup.computerShips)).u8(uint32_t(replay.setup.assist));
    // The tick count closes the header, but decode() reads it itself, after readHeader() returns.
    out.u32(uint32_t(replay.ticks()));
}

// Runs of equal inputs: a held key costs two or three bytes however long it is held.
void writeRuns(ByteWriter& out, const std::vector<uint8_t>& inputs)
{
    // The runs are gathered in a writer of their own because their count stands before them and is
    // known only after the last one.
    ByteWriter runs;
    uint64_t runCount = 0;
    for (std::size_t start = 0; start < inputs.size();) {
        // Inputs 5, 5, 5, 0 become two runs, 5 for 3 ticks and 0 for 1. No inputs at all give just
        // a run count of 0.
        std::size_t end = start;
        while (end < inputs.size() && inputs[end] == inputs[start])
            ++end;
        runs.u8(inputs[start]).varint(end - start);
        ++runCount;
        start = end;
    }
    out.varint(runCount).raw(runs.bytes());
}

// A tick past the end of the brake's record held no brake.
std::vector<uint8_t> brakesOf(const Replay& replay)
{
    // One entry per input tick, since readRuns() refuses brake runs that do not cover the header's
    // tick count. Entries past the last input are dropped.
    std::vector<uint8_t> brakes(replay.inputs.size(), 0);
    std::copy_n(replay.brakes.begin(), std::min(replay.brakes.size(), brakes.size()), brakes.begin());
    return brakes;
}

void writeOutcome(ByteWriter& out, const Replay& replay)
{
    // No count is written for the hashes: readOutcome() takes one per tick, so there must be as
    // many as there are inputs.
    for (const uint16_t hash : replay.tickHashes)
        out.u16(hash);
    out.u64(replay.finalHash).u8(replay.finished ? 1u : 0u).u8(uint32_t(replay.placing));
    out.u8(uint32_t(replay.lapTicks.size()));
    for (const int32_t lap : replay.lapTicks)
        out.u32(uint32_t(lap));
}

void writePoses(ByteWriter& out, const Replay& replay)
{
    out.u16(uint32_t(Replay::kPoseEveryTicks)).u32(uint32_t(replay.poses.size()));
    for (const ShipPose& pose : replay.poses)
        out.f32(pose.x).f32(pose.y).f32(pose.z).f32(pose.pitch).f32(pose.yaw).f32(pose.roll);
}

void readSetup(ByteReader& in, RaceSetup& setup)
{
    const uint32_t difficulty = need(in.u8(), "the race's setup");
    // The number is checked before the cast, so an unknown one is refused and never becomes a
    // Difficulty. The assist below is handled the same way.
    refuseIf(difficulty > uint32_t(RaceSetup::kLastDifficulty), "difficulty " + std::to_string(difficulty));
    setup.difficulty = Difficulty(difficulty);
    setup.laps = int32_t(need(in.u8(), "the race's setup"));
    refuseIf(!RaceSetup::isValidLaps(setup.laps), "a race of " + std::to_string(setup.laps) + " laps");
    setup.computerShips = int32_t(need(in.u8(), "the race's setup"));
    refuseIf(!RaceSetup::isValidComputerShips(setup.computerShips),
             "a field of " + std::to_string(setup.computerShips) + " computer ships");
    const uint32_t assist = need(in.u8(), "the race's setup");
    refuseIf(assist > uint32_t(RaceSetup::kLastAssist), "driving assist " + std::to_string(assist));
    setup.assist = DrivingAssist(assist);
}

uint32_t readHeader(ByteReader& in, Replay& replay)
{
    const auto magic = in.raw(ReplayCodec::kMagicBytes);
    // A file too short to hold the magic is reported as a bad magic too, not as cut short.
    refuseIf(!magic || *magic != std::string(ReplayCodec::kMagic, ReplayCodec::kMagicBytes),
             "not a Hoverline replay (bad magic)");
    const uint32_t version = need(in.u16(), "the header");
    // Checked before the rest is read, because the version decides which fields follow.
    refuseIf(version < ReplayCodec::kOldestFormatVersion || version > ReplayCodec::kFormatVersion,
             "replay format version " + std::to_string(version) + ", this game reads versions " +
                 std::to_string(ReplayCodec::kOldestFormatVersion) + " to " +
                 std::to_string(ReplayCodec::kFormatVersion));
    const uint32_t versionLength = need(in.u8(), "the header");
    refuseIf(versionLength > ReplayCodec::kLongestVersion, "game version text too long");
    replay.gameVersion = need(in.raw(versionLength), "the header");
    replay.track = int32_t(need(in.u8(), "the header"));
    // The number came from one byte and cannot be negative, so an upper bound is enough; the
    // ship's is the same.
    refuseIf(replay.track >= int32_t(kTrackCount), "track " + std::to_string(replay.track) + " does not exist");
    replay.ship = int32_t(need(in.u8(), "the header"));
    refuseIf(replay.ship >= int32_t(kShipModelCount), "ship " + std::to_string(replay.ship) + " does not exist");
    replay.seed = need(in.u32(), "the header");
    const uint32_t flags = need(in.u8(), "the header");
    refuseIf((flags & ~kKnownFlags) != 0, "unknown flags " + std::to_string(flags));
    replay.autopilot = (flags & kAutopilotFlag) != 0;
    // An older file has no setup bytes, and reading them would swallow the tick count; the setup
    // keeps its defaults.
    if (version >= ReplayCodec::kSetupFormatVersion)
        readSetup(in, replay.setup);
    // Hard's field was armed, and made faster, with the brake's format.
    replay.setup.unarmedHard = replay.setup.difficulty == Difficulty::kHard && version < ReplayCodec::kBrakeFormatVersion;
    return version;
}

// `what` names the runs in the reasons: "input" or "brake".
std::vector<uint8_t> readRuns(ByteReader& in, uint32_t ticks, const std::string& what, const char* where)
{
    const uint64_t runs = needNumber(in, where);
    // Every run takes two bytes at least and one tick at least.
    refuseIf(runs > ticks, "more " + what + " runs than ticks");
    // Dividing what remains, rather than doubling the count read from the file, cannot overflow.
    refuseIf(runs > in.remaining() / 2, std::string("cut short in ") + where);
    std::vector<uint8_t> values;
    // decode() has already limited `ticks`, which bounds this allocation.
    values.reserve(ticks);
    for (uint64_t run = 0; run < runs; ++run) {
        const uint8_t value = uint8_t(need(in.u8(), where));
        const uint64_t length = needNumber(in, where);
        // With 10 ticks and 7 filled, a run of 4 is refused because 3 are left. As this holds
        // after every run, the subtraction cannot wrap below zero.
        refuseIf(length == 0 || length > ticks - values.size(), what + " runs do not add up to the ticks");
        values.insert(values.end(), std::size_t(length), value);
    }
    // The loop stops runs that go too far; this catches those that end early, such as 4 and 5
    // ticks out of 10.
    refuseIf(values.size() != ticks, what + " runs cover " + std::to_string(values.size()) +
                                         " ticks, the header says " + std::to_string(ticks));
    return values;
}

// Before the brake there was none: every tick held no brake.
void readInputs(ByteReader& in, Replay& replay, uint32_t ticks, uint32_t version)
{
    // The inputs come first, as readOutcome() and readPoses() take the tick count from their size.
    replay.inputs = readRuns(in, ticks, "input", "the inputs");
    if (version < ReplayCodec::kBrakeFormatVersion) {
        replay.brakes.assign(ticks, 0);
        return;
    }
    replay.brakes = readRuns(in, ticks, "brake", "the brake");
    for (const uint8_t brake : replay.brakes)
        refuseIf(brake > TickInput::kMostPerKey, "a brake of " + std::to_string(brake) + " entries");
}

void readOutcome(ByteReader& in, Replay& replay)
{
    const std::size_t ticks = replay.inputs.size();
    // The whole block is checked before memory is reserved: 1199 bytes left hold 599 hashes, too
    // few for 600 ticks.
    refuseIf(in.remaining() / kHashBytes < ticks, "cut short in the state hashes");
    replay.tickHashes.reserve(ticks);
    for (std::size_t tick = 0; tick < ticks; ++tick)
        replay.tickHashes.push_back(uint16_t(need(in.u16(), "the state hashes")));
    replay.finalHash = need(in.u64(), "the final state");
    const uint32_t finished = need(in.u8(), "the final state");
    refuseIf(finished > 1, "the finish flag is neither 0 nor 1");
    replay.finished = finished == 1;
    replay.placing = int32_t(need(in.u8(), "the final state"));
    // The last place depends on the race's setup, so the header must have been read by now.
    refuseIf(replay.placing < 1 || replay.placing > replay.setup.lastPlacing(),
             "placing " + std::to_string(replay.placing));
    const uint32_t raceLaps = uint32_t(replay.setup.laps);
    const uint32_t laps = need(in.u8(), "the final state");
    refuseIf(laps > raceLaps, std::to_string(laps) + " laps recorded, " + kCountWords[raceLaps] + " at most");
    for (uint32_t lap = 0; lap < laps; ++lap) {
        const uint32_t lapTicks = need(in.u32(), "the lap times");
        refuseIf(lapTicks == 0 || lapTicks > ticks, "a lap of " + std::to_string(lapTicks) + " ticks");
        replay.lapTicks.push_back(int32_t(lapTicks));
    }
    // A race that was not finished may hold fewer laps, even none.
    refuseIf(replay.finished && laps != raceLaps,
             std::string("a finished race without ") + kCountWords[raceLaps] + (raceLaps == 1 ? " lap" : " laps"));
}

void readPoses(ByteReader& in, Replay& replay)
{
    const uint32_t every = need(in.u16(), "the ghost's path");
    // This also makes `every` a known nonzero number before the division below.
    refuseIf(every != uint32_t(Replay::kPoseEveryTicks), "a ghost's pose every " + std::to_string(every) + " ticks");
    const uint32_t count = need(in.u32(), "the ghost's path");
    // The extra one is the pose at tick 0. With a pose every 6 ticks, 600 ticks need 101 poses,
    // and so do 605, as the last 5 do not reach another.
    const std::size_t expected = replay.inputs.size() / std::size_t(every) + 1;
    refuseIf(count != expected, std::to_string(count) + " ghost poses for " + std::to_string(replay.ticks()) +
                                    " ticks");
    // A pose takes 24 bytes, six floats of four, so a large count is refused before anything is
    // reserved for it.
    refuseIf(in.remaining() / (kPoseFloats * kFloatBytes) < count, "cut short in the ghost's path");
    replay.poses.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        float values[kPoseFloats];
        for (float& value : values) {
            value = need(in.f32(), "the ghost's path");
            // Infinities are refused here as well as NaN.
            refuseIf(!std::isfinite(value), "a ghost's pose is not a number");
        }
        replay.poses.push_back(ShipPose{values[0], values[1], values[2], values[3], values[4], values[5]});
    }
}

}  // namespace

std::string ReplayCodec::encode(const Replay& replay)
{
    ByteWriter out;
    writeHeader(out, replay);
    writeRuns(out, replay.inputs);
    // This must match the test in readInputs(), or the reader would take brake runs for hashes or
    // hashes for brake runs.
    if (formatVersionOf(replay) >= kBrakeFormatVersion)
        writeRuns(out, brakesOf(replay));
    writeOutcome(out, replay);
    writePoses(out, replay);
    return out.bytes();
}

std::optional<Replay> ReplayCodec::decode(const std::string& bytes, std::string& problem)
{
    try {
        refuseIf(bytes.size() > kMostFileBytes, "larger than any replay");
        ByteReader in(bytes);
        Replay replay;
        const uint32_t version = readHeader(in, replay);
        const uint32_t ticks = need(in.u32(), "the header");
        // Must come before readInputs(), which reserves one byte per tick.
        refuseIf(ticks > uint32_t(kMostTicks), std::to_string(ticks) + " ticks, more than an hour");
        readInputs(in, replay, ticks, version);
        readOutcome(in, replay);
        readPoses(in, replay);
        // Every section has been read by now, so leftover bytes mean the file does not match its
        // own counts.
        refuseIf(in.remaining() != 0, std::to_string(in.remaining()) + " bytes after the end");
        problem.clear();
        return replay;
    } catch (const Refusal& refusal) {
        // Only a Refusal is caught; another exception, such as running out of memory, goes on to
        // the caller.
        problem = refusal.reason;
        return std::nullopt;
    }
}

std::optional<Replay> ReplayCodec::readFile(const std::string& path, std::string& problem)
{
    RegularFile file(path);
    // At most one byte past the limit is read: enough for decode() to refuse it.
    const std::optional<std::string> bytes = file.read(kMostFileBytes + 1);
    if (!bytes) {
        problem = path + ": " + file.problem();
        return std::nullopt;
    }
    // decode() gives the bare reason, and the path is put before it only on failure, so `problem`
    // stays empty after a good read.
    std::optional<Replay> replay = decode(*bytes, problem);
    if (!replay)
        problem = path + ": " + problem;
    return replay;
}

bool ReplayCodec::writeFile(const std::string& path, const Replay& replay, std::string& problem)
{
    StagedFile staged(path);
    // commit() is tried only after a write that succeeded; a failure of either ends in the message
    // below.
    if (staged.write(encode(replay)) && staged.commit())
        return true;
    problem = path + ": " + staged.error();
    return false;
}
