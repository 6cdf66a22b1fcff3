// The nine racing lines of each track: closed, dense, indexed alike from the
// start line, the eight computer lines spread across the road, and spaced so
// that the computer ships are a fair match for a player at full throttle.
#include "PathGeometry.h"
#include "RaceFacts.h"
#include "WorldFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using G = PathGeometry;

constexpr float kMinSpacing = 0.5f, kMaxSpacing = 3.0f;   // units between consecutive points
constexpr float kCountTolerance = 0.02f;                  // enemy counts within 2 % of the track path's
constexpr float kRoadHalfWidth = 12.0f;                   // the walls stand this far out
constexpr float kStartLineSlack = 0.05f;                  // along the road, units
constexpr float kMinLaneGap = 2.0f;                       // computer ships side by side, units apart
constexpr float kMinLaneSpread = 12.0f;                   // outermost lanes this far apart
constexpr int kLaneSamples = 97;                          // indices checked around the lap
// The fair band: a computer ship's lap against an ideal full-throttle lap.
constexpr double kFairLow = 0.9, kFairHigh = 1.25;
// On a straight a computer ship should go about as fast as the player.
constexpr double kStraightLow = 0.85, kStraightHigh = 1.3;

// Ticks a computer ship needs for one lap of `line`, by the race's rule:
// 1 + (-log10(|turn| + 0.2) - trackSpeed) points per tick, turns capped at 4 degrees.
int enemyLapTicks(const std::vector<Vector3D>& line, float trackSpeed)
{
    const int n = int(line.size());
    float index = 0.0f;
    int ticks = 0;
    bool lapped = false;
    while (!lapped) {
        ++ticks;
        index += 1.0f;
        if (index > float(n - 1)) {
            index -= float(n);
            lapped = true;
        }
        const int curr = int(index);
        const int next = int(index + 1.0f) > n - 1 ? int(index + 1.0f) - n : int(index + 1.0f);
        const int prev = index - 1.0f >= 0.0f ? int(index - 1.0f) : n - 1;
        Vector3D u = G::minus(line[std::size_t(curr)], line[std::size_t(prev)]);
        Vector3D w = G::minus(line[std::size_t(next)], line[std::size_t(curr)]);
        u.y = w.y = 0.0f;
        const float c = G::dot(u, w) / (G::length(u) * G::length(w));
        float theta = std::acos(std::clamp(c, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
        if (std::isnan(theta))
            theta = 0.0f;
        theta = std::min(theta, 4.0f);
        index += -std::log10(theta + 0.2f) - trackSpeed;
        if (index > float(n - 1)) {
            index -= float(n);
            lapped = true;
        }
    }
    return ticks;
}

// Ticks an ideal player needs for a lap along `line` at full throttle: top
// speed 2.04, drag speed/40 per tick, and no faster in a bend than full
// steering (a sideways push of (speed + 0.1) / 50) can hold on it.
double playerLapTicks(const std::vector<Vector3D>& line)
{
    const std::size_t n = line.size();
    constexpr std::size_t kReach = 6;  // points either side for the bend's radius
    std::vector<double> limit(n), step(n);
    for (std::size_t k = 0; k < n; ++k) {
        step[k] = G::flatDistance(line[k], line[(k + 1) % n]);
        const Vector3D a = line[(k + n - kReach) % n], b = line[k], c = line[(k + kReach) % n];
        const double ab = G::flatDistance(a, b), bc = G::flatDistance(b, c), ca = G::flatDistance(c, a);
        const double cross = std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
        const double radius = cross > 1e-6 ? ab * bc * ca / (2.0 * cross) : 1e9;
        const double g = radius / 50.0;
        limit[k] = std::min(double(RaceFacts::kPlayerTopSpeed), 0.5 * (g + std::sqrt(g * g + 0.4 * g)));
    }
    std::vector<double> v = limit;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 1; i <= n; ++i) {
            const double from = v[(i - 1) % n];
            v[i % n] = std::min(v[i % n], from + step[(i - 1) % n] * (RaceFacts::kPlayerTopSpeed - from) / (40.0 * from));
        }
        for (std::size_t i = n; i-- > 0;)
            v[i] = std::min(v[i], v[(i + 1) % n] + step[i] / 40.0);
    }
    double ticks = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        ticks += step[k] / v[k];
    return ticks;
}

class RacingLinesTest : public ::testing::TestWithParam<int> {
protected:
    int track() const { return GetParam(); }
    const std::vector<Vector3D>& line(int slot) const { return WorldFiles::racingLine(track(), slot); }
};

TEST_P(RacingLinesTest, AllNineHaveAboutTheSameNumberOfPoints)
{
    const float n = float(line(-1).size());
    for (int slot = 0; slot < RaceFacts::kEnemySlots; ++slot)
        EXPECT_NEAR(float(line(slot).size()), n, n * kCountTolerance) << "slot " << slot;
}

TEST_P(RacingLinesTest, AreClosedAndDense)
{
    for (int slot = -1; slot < RaceFacts::kEnemySlots; ++slot) {
        const auto& points = line(slot);
        float shortest = 1e9f, longest = 0.0f;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const float d = G::length(G::minus(points[(k + 1) % points.size()], points[k]));
            shortest = std::min(shortest, d);
            longest = std::max(longest, d);
        }
        EXPECT_GT(shortest, kMinSpacing) << "slot " << slot;
        EXPECT_LT(longest, kMaxSpacing) << "slot " << slot << ", the last step closes the loop";
    }
}

TEST_P(RacingLinesTest, PointZeroOfEveryLineIsOnTheStartLine)
{
    const auto& path = line(-1);
    const Vector3D ahead = G::forward(path, 0);
    for (int slot = 0; slot < RaceFacts::kEnemySlots; ++slot) {
        const Vector3D offset = G::minus(line(slot)[0], path[0]);
        EXPECT_NEAR(G::dot(offset, ahead), 0.0f, kStartLineSlack) << "slot " << slot << " starts off the line";
        EXPECT_LT(G::flatDistance(line(slot)[0], path[0]), kRoadHalfWidth) << "slot " << slot;
    }
}

TEST_P(RacingLinesTest, AreIndexedAlikeAllRoundTheLap)
{
    const auto& path = line(-1);
    for (int slot = 0; slot < RaceFacts::kEnemySlots; ++slot) {
        const auto& enemy = line(slot);
        for (std::size_t k = 0; k < enemy.size(); k += 7) {
            const std::size_t j = k * path.size() / enemy.size();
            EXPECT_LT(G::flatDistance(enemy[k], path[j]), kRoadHalfWidth) << "slot " << slot << " point " << k;
        }
    }
}

TEST_P(RacingLinesTest, ComputerLinesAreSpreadAcrossTheRoad)
{
    const auto& path = line(-1);
    for (int sample = 0; sample < kLaneSamples; ++sample) {
        const std::size_t k = std::size_t(sample) * path.size() / kLaneSamples;
        std::vector<float> across;
        for (int slot = 0; slot < RaceFacts::kEnemySlots; ++slot)
            across.push_back(G::dot(G::minus(line(slot)[k], path[k]), G::right(path, k)));
        std::sort(across.begin(), across.end());
        for (std::size_t i = 1; i < across.size(); ++i)
            EXPECT_GT(across[i] - across[i - 1], kMinLaneGap) << "point " << k;
        EXPECT_GT(across.back() - across.front(), kMinLaneSpread) << "point " << k;
        EXPECT_LT(std::max(-across.front(), across.back()), kRoadHalfWidth - 1.0f) << "point " << k;
    }
}

TEST_P(RacingLinesTest, ComputerShipsAreAFairMatchForAFullThrottlePlayer)
{
    const double player = playerLapTicks(line(-1));
    for (int slot = 0; slot < RaceFacts::kEnemySlots; ++slot) {
        const double enemy = enemyLapTicks(line(slot), RaceFacts::kTrackSpeed[std::size_t(track())]);
        EXPECT_GT(enemy / player, kFairLow) << "slot " << slot << ": " << enemy << " ticks against " << player;
        EXPECT_LT(enemy / player, kFairHigh) << "slot " << slot << ": " << enemy << " ticks against " << player;
    }
}

TEST_P(RacingLinesTest, OnAStraightComputerShipsGoAboutThePlayersTopSpeed)
{
    const auto& path = line(-1);
    // Point 0 lies on the start straight: 1 - log10(0.2) - trackSpeed points per tick there.
    const double pointsPerTick = 1.0 - std::log10(0.2) - RaceFacts::kTrackSpeed[std::size_t(track())];
    const double speed = pointsPerTick * G::flatDistance(path[0], path[1]);
    EXPECT_GT(speed, kStraightLow * RaceFacts::kPlayerTopSpeed);
    EXPECT_LT(speed, kStraightHigh * RaceFacts::kPlayerTopSpeed);
    EXPECT_NEAR(G::turnDegrees(path, 0), 0.0f, 0.01f) << "the start lies on a straight";
}

INSTANTIATE_TEST_SUITE_P(Tracks, RacingLinesTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& testCase) { return "track" + std::to_string(testCase.param + 1); });

}  // namespace
