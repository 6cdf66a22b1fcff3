/*
 * Checks the geometry behind ray picking on triangles: the angle between two unit vectors, the
 * inside test that sums such angles around a point, the ray tests against a plane and a triangle,
 * and a filter for points far outside. The ray functions return the distance t in units of the
 * direction vector, or kNoRayHit, and may write the plane point through an optional pointer. Each
 * out-vector is filled with kUntouched beforehand, so a write on a miss can be told from none.
 * Most cases use one small triangle in z = 0, whose answers can be worked out by hand.
 */
#include "math/RayTriangle.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>

namespace {

using Vec3 = std::array<float, 3>;

constexpr float kPi = 3.14159265f;
constexpr float kAngleTolerance = 1e-6f;
// Marks an out-vector the function must leave alone.
constexpr Vec3 kUntouched = {-777, -777, -777};

// The triangle of every ray case: the unit right triangle in z = 0.
const Vec3 kC1 = {0, 0, 0}, kC2 = {1, 0, 0}, kC3 = {0, 1, 0};
const Vec3 kUp = {0, 0, 1};

// --------------------------------------------------------- vector angle

TEST(PointInTriangleTest, AngleBetweenUnitVectorsInRadians) {
    struct Case {
        const char *name;
        Vec3 v1, v2;
        float radians;
    };
    // Makes {h, h, 0} a unit vector, as h * h + h * h = 1; its dot product with the x axis is h,
    // the cosine of 45 degrees.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"same direction", {1, 0, 0}, {1, 0, 0}, 0.0f},
        {"perpendicular", {0, 0, -1}, {1, 0, 0}, kPi / 2},
        {"opposite", {0, 1, 0}, {0, -1, 0}, kPi},
        {"45 degrees", {h, h, 0}, {1, 0, 0}, kPi / 4},
        {"zero vector reads as perpendicular", {0, 0, 0}, {1, 0, 0}, kPi / 2},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(glmComputeNormalizedVectorAngle3fRad(c.v1.data(), c.v2.data()), c.radians, kAngleTolerance)
            << c.name;
    }
}

TEST(PointInTriangleTest, AngleIsNotClampedPastOne) {
    // The literal rounds to the next float above 1, so the dot product is about 1.0000002, outside
    // the domain of acos. Callers have to allow for the NaN, which makes any ordered comparison
    // false.
    const Vec3 justLong = {1.0000001f, 0, 0};
    EXPECT_TRUE(std::isnan(glmComputeNormalizedVectorAngle3fRad(justLong.data(), justLong.data())));
}

// ------------------------------------------------------- point in triangle

struct InsideCase {
    const char *name;
    Vec3 c1, c2, c3, p;
    int expected;
};

// Every case is run with its corners in all six orders, which must not matter.
void expectInside(const InsideCase &c) {
    const Vec3 *corners[3] = {&c.c1, &c.c2, &c.c3};
    // The first three orders are rotations and keep the winding; the last three reverse it.
    const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    for (const auto &order : orders) {
        EXPECT_EQ(glmIsPointInTriangle3f(c.p.data(), corners[order[0]]->data(), corners[order[1]]->data(),
                                         corners[order[2]]->data()),
                  c.expected)
            << c.name << ", corner order " << order[0] << order[1] << order[2];
    }
}

TEST(PointInTriangleTest, AngleSumDecidesInside) {
    // From inside, the three corner angles make a full turn: 3 * 120 degrees at the centre of an
    // equilateral triangle. From beyond the middle of the long edge, the two smaller angles add up
    // to the edge's own, so the sum is twice that angle. At (0.502, 0.502) this is about 2 *
    // 3.1336 = 6.267, short of 2 pi by 0.016, while (0.5001, 0.5001) falls short by only 0.0008.
    const InsideCase cases[] = {
        {"centroid", kC1, kC2, kC3, {1.0f / 3, 1.0f / 3, 0}, 1},
        {"close to a corner", kC1, kC2, kC3, {0.01f, 0.01f, 0}, 1},
        {"close to the long edge", kC1, kC2, kC3, {0.49f, 0.49f, 0}, 1},
        {"beyond the long edge", kC1, kC2, kC3, {0.6f, 0.6f, 0}, 0},
        // Outside points see less than a full turn; within the rounding window
        // (here 1.4e-4 beyond the edge, sum 6.2824) they still count as inside.
        {"a hair beyond the long edge, inside the window", kC1, kC2, kC3, {0.5001f, 0.5001f, 0}, 1},
        {"just beyond the window", kC1, kC2, kC3, {0.502f, 0.502f, 0}, 0},
        {"beside a short edge", kC1, kC2, kC3, {-0.1f, 0.2f, 0}, 0},
        {"far away", kC1, kC2, kC3, {50, 50, 0}, 0},
        // A zero direction to the corner adds two right angles: 3 pi / 2 in all.
        {"exactly on a corner", kC1, kC2, kC3, {0, 0, 0}, 0},
        {"far from the origin", {1000, 1000, 5}, {1010, 1000, 5}, {1000, 1010, 5}, {1002, 1003, 5}, 1},
        {"far from the origin, outside", {1000, 1000, 5}, {1010, 1000, 5}, {1000, 1010, 5}, {1008, 1003, 5}, 0},
        {"tilted plane", {0, 0, 0}, {2, 0, 2}, {0, 2, 2}, {0.5f, 0.5f, 1}, 1},
        {"tilted plane, outside", {0, 0, 0}, {2, 0, 2}, {0, 2, 2}, {1.5f, 1.5f, 3}, 0},
    };
    for (const InsideCase &c : cases) expectInside(c);
}

// ------------------------------------------------------------- ray vs plane

struct RayCase {
    // On a hit, written equals origin + t * direction: the oblique plane case gives {1, 2, 1} + 3
    // * {1, 1, -1} = {4, 5, -2}. A case can have kNoRayHit and still a written point, so the two
    // fields are checked separately.
    const char *name;
    Vec3 origin, direction;
    float t;                      // kNoRayHit for a miss
    std::optional<Vec3> written;  // what lands in the out-vector; empty: left alone
};

void expectPoint(const Vec3 &actual, const std::optional<Vec3> &expected, const char *name) {
    // With no expected point, the vector must still hold the marker, which turns "left alone" into
    // an ordinary comparison.
    const Vec3 wanted = expected.value_or(kUntouched);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(actual[i], wanted[i]) << name << ", component " << i;
}

TEST(RayPlaneTest, HitsInFrontAndMissesBehindOrParallel) {
    const Vec3 planeOrigin = {0, 0, -2};
    const RayCase cases[] = {
        {"straight down", {0, 0, 5}, {0, 0, -1}, 7.0f, Vec3{0, 0, -2}},
        {"longer direction, smaller t", {0, 0, 5}, {0, 0, -2}, 3.5f, Vec3{0, 0, -2}},
        {"oblique", {1, 2, 1}, {1, 1, -1}, 3.0f, Vec3{4, 5, -2}},
        {"from below", {3, 3, -4}, {0, 0, 0.5f}, 4.0f, Vec3{3, 3, -2}},
        {"origin on the plane is a hit at t = 0", {3, 4, -2}, {0, 1, -1}, 0.0f, Vec3{3, 4, -2}},
        {"plane behind", {0, 0, 5}, {0, 0, 1}, kNoRayHit, std::nullopt},
        {"parallel", {0, 0, 5}, {1, 0, 0}, kNoRayHit, std::nullopt},
        {"parallel within the plane", {0, 0, -2}, {1, 1, 0}, kNoRayHit, std::nullopt},
    };
    // The second normal points the other way and is three times as long. Neither may matter, since
    // t is a ratio in which the normal stands above and below: 7 / 1 for the first case, 21 / 3
    // with the second normal.
    for (const Vec3 &normal : {Vec3{0, 0, 1}, Vec3{0, 0, -3}}) {
        for (const RayCase &c : cases) {
            Vec3 point = kUntouched;
            EXPECT_FLOAT_EQ(glmRayPlaneIntersectionf(c.origin.data(), c.direction.data(), planeOrigin.data(),
                                                     normal.data(), point.data()),
                            c.t)
                << c.name << ", normal z " << normal[2];
            expectPoint(point, c.written, c.name);
            // The out pointer may be null, and leaving it out must not change the returned t.
            EXPECT_FLOAT_EQ(glmRayPlaneIntersectionf(c.origin.data(), c.direction.data(), planeOrigin.data(),
                                                     normal.data(), nullptr),
                            c.t)
                << c.name << " without an out-vector";
        }
    }
}

// ---------------------------------------------------------- ray vs triangle

TEST(RayTriangleTest, HitsMissesAndWritesThePlanePoint) {
    // In the miss beside the triangle, the ray meets the plane at t = 1 in {2, 2, 0}, so the point
    // is written before the inside test turns it down. A caller must therefore look at the
    // returned t before using the point. The back-side case travels along the normal and still
    // hits, so neither face is skipped.
    const RayCase cases[] = {
        {"hit at t = 1", {0.2f, 0.2f, 1}, {0, 0, -1}, 1.0f, Vec3{0.2f, 0.2f, 0}},
        {"backwards", {0.2f, 0.2f, 1}, {0, 0, 1}, kNoRayHit, std::nullopt},
        {"parallel to the plane", {0.2f, 0.2f, 1}, {1, 0, 0}, kNoRayHit, std::nullopt},
        {"misses beside, plane point still written", {0.2f, 0.2f, 1}, {1.8f, 1.8f, -1}, kNoRayHit, Vec3{2, 2, 0}},
        {"origin on the triangle is a hit at t = 0", {0.2f, 0.2f, 0}, {0, 0, -1}, 0.0f, Vec3{0.2f, 0.2f, 0}},
        {"no upper bound on t", {0.2f, 0.2f, 1}, {0, 0, -0.25f}, 4.0f, Vec3{0.2f, 0.2f, 0}},
        {"from the back side", {0.3f, 0.1f, -2}, {0, 0, 1}, 2.0f, Vec3{0.3f, 0.1f, 0}},
        {"oblique hit", {-1, 0.25f, 2}, {0.75f, 0, -1}, 2.0f, Vec3{0.5f, 0.25f, 0}},
    };
    for (const RayCase &c : cases) {
        Vec3 point = kUntouched;
        EXPECT_FLOAT_EQ(glmRayTriangleIntersectionf(c.origin.data(), c.direction.data(), kC1.data(), kC2.data(),
                                                    kC3.data(), kUp.data(), point.data()),
                        c.t)
            << c.name;
        expectPoint(point, c.written, c.name);
        EXPECT_FLOAT_EQ(glmRayTriangleIntersectionf(c.origin.data(), c.direction.data(), kC1.data(), kC2.data(),
                                                    kC3.data(), kUp.data(), nullptr),
                        c.t)
            << c.name << " without an out-vector";
    }
}

// The property runs one way: the filter may let an outside point through to the full test, but
// must not reject one that test accepts, including those in its rounding window.
TEST(PointInTriangleTest, FarOutsideFilterNeverRejectsWhatTheFullTestAccepts) {
    // Points in the triangle's plane, spread from deep inside to twice the
    // box away, with many hugging the edges, over thin, obtuse and ordinary
    // triangles at several scales.
    std::mt19937 random(20261215u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int filtered = 0, accepted = 0;
    constexpr int kTriangles = 2000;
    constexpr int kPointsEach = 40;
    for (int t = 0; t < kTriangles; ++t) {
        // Cycles through the scales 0.1, 1, 10, 100 and 1000, so a tolerance that suits only one
        // size of triangle shows up.
        const float scale = std::pow(10.0f, float(t % 5) - 1.0f);
        float c[3][3];
        for (auto &corner : c)
            for (float &v : corner) v = unit(random) * scale;
        // The third corner lands near the midpoint of the first edge, off by at most a hundredth
        // of the scale on each axis.
        if (t % 3 == 0)  // a sliver: the third corner near the first edge
            for (int k = 0; k < 3; ++k) c[2][k] = 0.5f * (c[0][k] + c[1][k]) + 0.01f * scale * unit(random);
        for (int i = 0; i < kPointsEach; ++i) {
            // Barycentric weights from -1.5 to 2.5: inside, on and well past the edges.
            float w1 = 2.0f * unit(random) + 0.5f, w2 = 2.0f * unit(random) + 0.5f;
            // This leaves w0 within 1e-4 of zero on either side: w1 = 0.7 gives w2 near 0.3. As w1
            // may lie outside 0 to 1, some of these points are past the ends of the edge, along
            // its line.
            if (i % 4 == 0) w2 = 1.0f - w1 + 1e-4f * unit(random);  // within a hair of edge c2-c3
            // Weights that add up to 1 keep the point in the triangle's plane, up to rounding.
            const float w0 = 1.0f - w1 - w2;
            float p[3];
            for (int k = 0; k < 3; ++k) p[k] = w0 * c[0][k] + w1 * c[1][k] + w2 * c[2][k];
            const bool far = glmIsPointFarOutsideTriangle3f(p, c[0], c[1], c[2]) != 0;
            const bool inside = glmIsPointInTriangle3f(p, c[0], c[1], c[2]) != 0;
            EXPECT_FALSE(far && inside) << "triangle " << t << " point " << i;
            filtered += far;
            accepted += inside;
        }
    }
    // Without these floors, a filter that rejects nothing, or a full test that accepts nothing,
    // would pass the loop. Of 80000 points, over 20000 must be filtered and over 4000 accepted.
    // Only about 1 in 32 freely drawn points falls inside (an area of 0.5 out of 4 * 4 in w1 and
    // w2), so the second floor leans on the points placed along the edge.
    EXPECT_GT(filtered, kTriangles * kPointsEach / 4) << "the filter must also filter";
    EXPECT_GT(accepted, kTriangles * kPointsEach / 20);
}

}  // namespace
