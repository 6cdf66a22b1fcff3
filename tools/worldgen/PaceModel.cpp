#include "worldgen/PaceModel.h"

#include "game/RaceLayout.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
// The computer ships' step: 1 + (-log10(|turn| + 0.2) - trackSpeed), turns capped at 4 degrees.
constexpr double kTurnOffsetDegrees = 0.2;
constexpr double kTurnCapDegrees = 4.0;
// The player's handling: full throttle and full steering give a sideways push
// of kSteerGain * (speed + kSteerBase) per tick; drag takes speed / kDragTicks.
constexpr double kSteerGain = 10.0 / 500.0;
constexpr double kSteerBase = 0.1;
constexpr double kDragTicks = 40.0;
constexpr double kStepUnits = 1.0;       // integration step along the lap
constexpr int kSpeedPasses = 2;          // forward and backward sweeps, twice round the loop
constexpr double kMinSpacing = 0.4, kMaxSpacing = 4.0;
constexpr int kBisectionSteps = 60;
}  // namespace

double PaceModel::enemyPointsPerTick(double turnDegrees, double trackSpeed)
{
    const double turn = std::min(std::fabs(turnDegrees), kTurnCapDegrees);
    return 1.0 - std::log10(turn + kTurnOffsetDegrees) - trackSpeed;
}

double PaceModel::enemyLapTicks(const std::vector<TrackDesign::Piece>& pieces, double spacing, double trackSpeed)
{
    double ticks = 0.0;
    for (const TrackDesign::Piece& p : pieces) {
        const double turn = std::fabs(p.curvature) * spacing * 180.0 / kPi;
        ticks += (p.length / spacing) / enemyPointsPerTick(turn, trackSpeed);
    }
    return ticks;
}

double PaceModel::playerCornerSpeed(double radius)
{
    // v^2 / R = gain * (v + base)
    const double b = kSteerGain * radius;
    const double v = 0.5 * (b + std::sqrt(b * b + 4.0 * b * kSteerBase));
    return std::min(v, RaceLayout::kPlayerTopSpeed);
}

double PaceModel::playerLapTicks(const std::vector<TrackDesign::Piece>& pieces)
{
    std::vector<double> limit;
    for (const TrackDesign::Piece& p : pieces) {
        const int steps = std::max(1, int(std::lround(p.length / kStepUnits)));
        const double v = p.curvature == 0.0 ? RaceLayout::kPlayerTopSpeed
                                            : playerCornerSpeed(1.0 / std::fabs(p.curvature));
        limit.insert(limit.end(), std::size_t(steps), v);
    }
    const std::size_t n = limit.size();
    std::vector<double> speed = limit;
    const double top = RaceLayout::kPlayerTopSpeed;
    for (int pass = 0; pass < kSpeedPasses; ++pass) {
        // Accelerating: dv/ds = (top - v) / (drag * v).
        for (std::size_t i = 1; i <= n; ++i) {
            const double v = speed[(i - 1) % n];
            const double reachable = v + kStepUnits * (top - v) / (kDragTicks * v);
            speed[i % n] = std::min(speed[i % n], reachable);
        }
        // Coasting into a bend: dv/ds = -1 / drag, so the speed must already fall before it.
        for (std::size_t i = n; i-- > 0;) {
            const double after = speed[(i + 1) % n];
            speed[i] = std::min(speed[i], after + kStepUnits / kDragTicks);
        }
    }
    double ticks = 0.0;
    for (double v : speed)
        ticks += kStepUnits / v;
    return ticks;
}

double PaceModel::fairSpacing(const std::vector<TrackDesign::Piece>& pieces, double trackSpeed, double ratio)
{
    const double target = ratio * playerLapTicks(pieces);
    double low = kMinSpacing, high = kMaxSpacing;
    // Wider spacing means fewer points per lap: the lap gets shorter in ticks.
    for (int step = 0; step < kBisectionSteps; ++step) {
        const double mid = 0.5 * (low + high);
        if (enemyLapTicks(pieces, mid, trackSpeed) > target)
            low = mid;
        else
            high = mid;
    }
    return 0.5 * (low + high);
}
