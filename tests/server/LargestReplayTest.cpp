#include "LargestReplay.h"

#include "replay/ReplayCodec.h"

#include <gtest/gtest.h>

namespace {

// The largest race a replay can hold: the longest the reader accepts, nine
// laps, a full field, the longest game version, and keys and brake that change
// on every tick (no two ticks share a run).
Replay largestRace(std::int32_t ticks)
{
    Replay replay;
    replay.gameVersion = std::string(ReplayCodec::kLongestVersion, 'v');
    replay.track = std::int32_t(kTrackCount) - 1;
    replay.ship = std::int32_t(kShipModelCount) - 1;
    replay.seed = 0xFFFFFFFFu;
    replay.setup.difficulty = Difficulty::kHard;
    replay.setup.laps = RaceSetup::kMostLaps;
    replay.setup.computerShips = RaceSetup::kMostComputerShips;
    replay.setup.assist = RaceSetup::kLastAssist;
    for (std::int32_t tick = 0; tick < ticks; ++tick) {
        replay.inputs.push_back(std::uint8_t(tick % 2 ? 0x05 : 0x0A));
        replay.brakes.push_back(std::uint8_t(tick % 2));
        replay.tickHashes.push_back(std::uint16_t(tick));
    }
    replay.finished = true;
    replay.placing = 1;
    replay.lapTicks.assign(std::size_t(RaceSetup::kMostLaps), ticks / RaceSetup::kMostLaps);
    replay.poses.assign(std::size_t(ticks / Replay::kPoseEveryTicks + 1), ShipPose{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    return replay;
}

TEST(LargestReplay, IsTheSizeOfTheLargestRaceTheGameWrites)
{
    const std::string file = ReplayCodec::encode(largestRace(ReplayCodec::kMostTicks));
    EXPECT_EQ(file.size(), LargestReplay::bytes) << "the replay's layout changed: work the limit out again";
    EXPECT_EQ(LargestReplay::bytes, 2'160'141u);
    std::string problem;
    EXPECT_TRUE(ReplayCodec::decode(file, problem)) << "the largest race is not a replay: " << problem;
}

TEST(LargestReplay, HasNoLongerRaceAboveIt)
{
    std::string problem;
    const std::string longer = ReplayCodec::encode(largestRace(ReplayCodec::kMostTicks + 1));
    EXPECT_FALSE(ReplayCodec::decode(longer, problem)) << "a race one tick longer is read";
    EXPECT_NE(problem.find("more than an hour"), std::string::npos) << problem;
}

} // namespace
