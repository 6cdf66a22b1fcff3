// Replay files as the game reads them: any bytes are either refused with a
// reason or give a replay that holds together (every count within its limit
// and consistent with the ticks), and what is written out of it reads back
// the same.
#include "FuzzExpect.h"

#include "game/RaceNames.h"
#include "replay/ReplayCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The order of the checks matters to the later ones: the setup's lap count and computer ships are
// checked first, then the placing and the lap times are measured against them.
void expectHoldsTogether(const Replay& replay)
{
    fuzzExpect(replay.track >= 0 && replay.track < int32_t(kTrackCount), "a known track");
    fuzzExpect(replay.ship >= 0 && replay.ship < int32_t(kShipModelCount), "a known ship");
    fuzzExpect(replay.ticks() <= ReplayCodec::kMostTicks, "at most an hour of ticks");
    // The number of inputs is the yardstick: hashes, brakes and poses are each measured against
    // it, so code walking the ticks can use one index for all of them.
    fuzzExpect(replay.tickHashes.size() == replay.inputs.size(), "a state hash for every tick");
    fuzzExpect(replay.brakes.size() == replay.inputs.size(), "a brake for every tick");
    for (const uint8_t brake : replay.brakes)
        fuzzExpect(brake <= TickInput::kMostPerKey, "at most three brake entries");
    // One pose belongs to tick 0 and one to each full interval after it. Were the interval 6, a
    // replay of 20 ticks would need 20 / 6 + 1 = 4 poses, for ticks 0, 6, 12 and 18.
    fuzzExpect(replay.poses.size() == replay.inputs.size() / Replay::kPoseEveryTicks + 1, "the ghost's poses cover the ticks");
    const RaceSetup& setup = replay.setup;
    fuzzExpect(RaceSetup::isValidLaps(setup.laps), "1 to 9 laps");
    fuzzExpect(RaceSetup::isValidComputerShips(setup.computerShips), "0 to 8 computer ships");
    fuzzExpect(setup.difficulty <= RaceSetup::kLastDifficulty && setup.assist <= RaceSetup::kLastAssist,
               "a known difficulty and assist");
    fuzzExpect(replay.placing >= 1 && replay.placing <= setup.lastPlacing(), "a place within the field");
    fuzzExpect(replay.lapTicks.size() <= std::size_t(setup.laps), "the race's laps at most");
    for (const int32_t lap : replay.lapTicks)
        fuzzExpect(lap >= 1 && lap <= replay.ticks(), "laps within the race");
    // Together with the upper limit above, this fixes the lap count of a finished race exactly. In
    // a race of 3 laps an unfinished replay may hold 0 to 3 lap times, a finished one must hold 3.
    fuzzExpect(!replay.finished || replay.lapTicks.size() == std::size_t(setup.laps), "a finished race has its laps");
}

bool same(const Replay& a, const Replay& b)
{
    // Indexes both lists by the length of the first, so it may run only once the sizes are known
    // to match; the && chain below calls it last for that reason. Coordinates are compared as
    // numbers, so a NaN would differ even from itself.
    auto samePoses = [&] {
        for (std::size_t i = 0; i < a.poses.size(); ++i)
            if (a.poses[i].x != b.poses[i].x || a.poses[i].y != b.poses[i].y || a.poses[i].z != b.poses[i].z ||
                a.poses[i].pitch != b.poses[i].pitch || a.poses[i].yaw != b.poses[i].yaw ||
                a.poses[i].roll != b.poses[i].roll)
                return false;
        return true;
    };
    // A field added to Replay has to be added here as well, or losing it in encoding would go
    // unnoticed.
    return a.gameVersion == b.gameVersion && a.track == b.track && a.ship == b.ship && a.seed == b.seed &&
           a.autopilot == b.autopilot && a.setup == b.setup && a.inputs == b.inputs && a.brakes == b.brakes &&
           a.tickHashes == b.tickHashes &&
           a.finalHash == b.finalHash && a.finished == b.finished && a.placing == b.placing &&
           a.lapTicks == b.lapTicks && a.poses.size() == b.poses.size() && samePoses();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto replay = ReplayCodec::decode(bytes, problem);
    if (!replay) {
        fuzzExpect(!problem.empty(), "a refused file has a reason");
        fuzzExpect(problem.find('\n') == std::string::npos, "the reason is one line");
        return 0;
    }
    expectHoldsTogether(*replay);
    std::string again;
    // Compares decoded replays, not bytes: the encoder may lay a replay out differently from the
    // input, as long as decoding gives the same values.
    const auto reread = ReplayCodec::decode(ReplayCodec::encode(*replay), again);
    fuzzExpect(reread.has_value(), "what the game writes it reads again");
    fuzzExpect(same(*reread, *replay), "the replay reads back the same");
    return 0;
}
