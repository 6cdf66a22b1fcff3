/*
 * Checks the speed plan that PathPlan derives from a closed racing line, using shapes whose right
 * answers are known from geometry. Circles give one radius everywhere, and stadiums give long
 * straights with two equal bends. The shapes do not repeat their first point at the end, because
 * the plan itself joins the last point to point 0. Most tests turn a distance into a point with
 * indexAhead and then compare the limit, radius or distance there with the calculated value.
 */
#include "game/PathPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

// A closed circle of `radius` drawn with points about `spacing` apart.
std::vector<Vector3D> circle(float radius, float spacing)
{
    // The count is rounded down and the angle divided by it, so the gaps stay equal: radius 45 at
    // spacing 1.5 gives 188 points about 1.504 apart.
    const int n = int(2 * kPi * radius / spacing);
    std::vector<Vector3D> points;
    for (int k = 0; k < n; ++k) {
        const float angle = 2 * kPi * float(k) / float(n);
        points.push_back({radius * std::cos(angle), 5.0f, radius * std::sin(angle)});
    }
    return points;
}

// Two straights of `straight` units joined by half circles of `radius`,
// points 1.5 units apart; point 0 starts the first straight, along +x.
std::vector<Vector3D> stadium(float straight, float radius)
{
    constexpr float kSpacing = 1.5f;
    std::vector<Vector3D> points;
    // Each of the four pieces stops short of its end, which the next piece supplies, so no point
    // is doubled. With 600 and 15 they hold 400, 31, 400 and 31 points.
    for (float x = 0; x < straight; x += kSpacing)
        points.push_back({x, 0, 0});
    const int arc = int(kPi * radius / kSpacing);
    for (int k = 0; k < arc; ++k) {
        const float a = kPi * float(k) / float(arc);
        points.push_back({straight + radius * std::sin(a), 0, radius - radius * std::cos(a)});
    }
    for (float x = straight; x > 0; x -= kSpacing)
        points.push_back({x, 0, 2 * radius});
    for (int k = 0; k < arc; ++k) {
        const float a = kPi * float(k) / float(arc);
        points.push_back({-radius * std::sin(a), 0, radius + radius * std::cos(a)});
    }
    return points;
}

TEST(PathPlanTest, MeasuresTheBendOfACircleAtEveryPoint)
{
    for (const float radius : {45.0f, 120.0f, 400.0f}) {
        const PathPlan plan(circle(radius, 1.5f));
        EXPECT_NEAR(plan.length(), 2 * kPi * radius, 0.01f * radius);
        // A step of 37 samples the whole ring, including points whose neighbours lie across the
        // join at point 0.
        for (int32_t i = 0; i < plan.size(); i += 37)
            EXPECT_NEAR(plan.radiusAt(i), radius, 0.02f * radius) << "radius " << radius << ", point " << i;
    }
}

TEST(PathPlanTest, CornerSpeedIsWhatThePlannedSteeringHolds)
{
    // At the corner speed the push of the planned share of full lock,
    // 1.4 × 10/500 × (v + 0.1), is exactly the centripetal v²/r.
    for (const float radius : {10.0f, 20.0f, 45.0f}) {
        const float v = PathPlan::cornerSpeed(radius);
        EXPECT_NEAR(v * v / radius, 1.4f * 0.02f * (v + 0.1f), 1e-5f) << radius;
    }
    // For radius 45 the equation becomes v² = 1.26v + 0.126, whose positive root is about 1.353.
    EXPECT_NEAR(PathPlan::cornerSpeed(45.0f), 1.353f, 0.001f);
    // On so wide a bend the equation alone would allow about 28000, so the cap must decide.
    EXPECT_FLOAT_EQ(PathPlan::cornerSpeed(1.0e6f), PathPlan::kTopSpeed);
}

TEST(PathPlanTest, BrakesAheadOfABendAtTheCoastingRate)
{
    constexpr float kStraight = 600.0f, kRadius = 15.0f;
    const PathPlan plan(stadium(kStraight, kRadius));
    const float bend = PathPlan::cornerSpeed(kRadius);
    const int32_t bendStart = plan.indexAhead(0, kStraight);

    EXPECT_FLOAT_EQ(plan.speedLimitAt(plan.indexAhead(0, 200.0f)), PathPlan::kTopSpeed)
        << "far from the bends the ship may go flat out";
    // A quarter turn past the start of the half circle is its middle, as far as possible from both
    // straights.
    EXPECT_NEAR(plan.speedLimitAt(plan.indexAhead(bendStart, kPi * kRadius / 2)), bend, 0.02f)
        << "mid-bend: the corner speed";
    // Approaching the bend the limit falls by 1/40 per unit of distance.
    const int32_t before20 = plan.indexAhead(0, kStraight - 20.0f - PathPlan::kBendHalfSpan);
    const int32_t before30 = plan.indexAhead(0, kStraight - 30.0f - PathPlan::kBendHalfSpan);
    // Points are 1.5 apart, so the two samples are not exactly 10 units from each other; the
    // measured distance is used instead. Ten units would mean a difference of 0.25.
    EXPECT_NEAR(plan.speedLimitAt(before30) - plan.speedLimitAt(before20),
                plan.distanceAlong(before30, before20) / 40.0f, 1e-3f);
    // These bounds show that the farther sample lies on the slope, neither down at the corner
    // speed nor up at the cap.
    EXPECT_GT(plan.speedLimitAt(before30), bend);
    EXPECT_LT(plan.speedLimitAt(before30), PathPlan::kTopSpeed);
}

TEST(PathPlanTest, LimitsCarryBackOverTheStartLine)
{
    // The bend right after point 0 must slow the ship already on the last points.
    std::vector<Vector3D> points = stadium(600.0f, 15.0f);
    // The bend began at point 400, so it now begins at point 5, and the last point is the old 394,
    // 9 units before it. The slowing has to pass from point 0 back to the end of the array.
    std::rotate(points.begin(), points.begin() + 395, points.end());  // point 0 just before a bend
    const PathPlan plan(points);
    EXPECT_LT(plan.speedLimitAt(plan.size() - 1), PathPlan::kTopSpeed);
}

TEST(PathPlanTest, WalksRoundTheClosedPath)
{
    const PathPlan plan(circle(100.0f, 1.5f));
    const int32_t n = plan.size();
    // Gaps are about 1.5, so a distance of 1.0 ends between two points and the later one is
    // returned.
    EXPECT_EQ(plan.indexAhead(n - 2, 1.0f), n - 1);
    EXPECT_EQ(plan.indexAhead(n - 1, 1.0f), 0) << "after the last point comes point 0";
    EXPECT_EQ(plan.indexAhead(5, 0.0f), 5);
    EXPECT_NEAR(plan.distanceAlong(n - 1, 1), plan.distanceAlong(0, 2), 1e-3f);
    // Going from 3 to 2 runs forward round the whole circle except for the single gap between
    // them.
    EXPECT_NEAR(plan.distanceAlong(3, 2), plan.length() - plan.distanceAlong(2, 3), 1e-2f);
    EXPECT_EQ(plan.indexAhead(7, 10 * plan.length()), 7) << "at most one lap";
}

TEST(PathPlanTest, NeedsThreePoints)
{
    EXPECT_THROW(PathPlan({{0, 0, 0}, {1, 0, 0}}), std::invalid_argument);
    // The smallest path accepted, with corners far sharper than a real track's, must still give
    // finite limits.
    const PathPlan triangle({{0, 0, 0}, {10, 0, 0}, {0, 0, 10}});
    EXPECT_EQ(triangle.size(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(triangle.speedLimitAt(i)));
}

}  // namespace
