#include "math/Intersection.h"

#include "math/glm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

using Vec3 = std::array<float, 3>;
using Mat4 = std::array<float, 16>;
using Plane = std::array<float, 4>;

constexpr float kPi = 3.14159265f;
constexpr float kHalfSqrt2 = 0.70710678f;
// Tolerance for planes that went through a matrix product and a square root.
constexpr float kPlaneTolerance = 1e-5f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Frustum {
    float planes[6][4];
};

const char *const kPlaneNames[kFrustumPlaneCount] = {"right", "left", "bottom", "top", "far", "near"};

Mat4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Mat4 translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// The orthographic projection of the cube [-1, 1]^3 with OpenGL's depth sign.
Mat4 orthographicCube() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}; }

// The matrix gluPerspective builds: vertical field of view in degrees, width
// over height, and the near and far distances.
Mat4 perspective(float fovyDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(glmRadf(fovyDegrees) * 0.5f);
    Mat4 m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1.0f;
    m[14] = 2.0f * zFar * zNear / (zNear - zFar);
    return m;
}

Frustum extract(const Mat4 &view, const Mat4 &proj) {
    Frustum f{};
    glmExtractFrustumf(f.planes, view.data(), proj.data());
    return f;
}

void expectPlanes(const Frustum &actual, const Plane (&expected)[kFrustumPlaneCount]) {
    for (int plane = 0; plane < kFrustumPlaneCount; ++plane) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(actual.planes[plane][i], expected[plane][i], kPlaneTolerance)
                << kPlaneNames[plane] << " plane, coefficient " << i;
        }
    }
}

// ------------------------------------------------------------ frustum planes

TEST(FrustumExtractionTest, OrthographicCubeGivesAxisPlanesInOrder) {
    const Plane expected[kFrustumPlaneCount] = {
        {-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1},
    };
    expectPlanes(extract(identity(), orthographicCube()), expected);
}

// 90 degrees, square: the side planes lean at 45 degrees, near at z = -1 and far
// at z = -10, every normal of unit length so d is the distance of the eye.
TEST(FrustumExtractionTest, PerspectivePlanesAreNormalisedAndInOrder) {
    const float h = kHalfSqrt2;
    const Plane expected[kFrustumPlaneCount] = {
        {-h, 0, -h, 0}, {h, 0, -h, 0}, {0, h, -h, 0}, {0, -h, -h, 0}, {0, 0, 1, 10}, {0, 0, -1, -1},
    };
    expectPlanes(extract(identity(), perspective(90.0f, 1.0f, 1.0f, 10.0f)), expected);
}

// A camera at z = +5 (view moves the world by -5): the planes come out in world
// coordinates, which only holds for clip = proj * view, not view * proj.
TEST(FrustumExtractionTest, ViewMatrixPutsPlanesInItsSourceFrame) {
    const float h = kHalfSqrt2;
    const Plane expected[kFrustumPlaneCount] = {
        {-h, 0, -h, 5 * h}, {h, 0, -h, 5 * h}, {0, h, -h, 5 * h}, {0, -h, -h, 5 * h}, {0, 0, 1, 5}, {0, 0, -1, 4},
    };
    expectPlanes(extract(translation(0, 0, -5), perspective(90.0f, 1.0f, 1.0f, 10.0f)), expected);
}

// ------------------------------------------------------------- box in frustum

struct BoxCase {
    const char *name;
    Vec3 centre;
    Vec3 halfSize;
    int8_t expected;
};

void expectBoxes(const Frustum &frustum, const BoxCase *begin, const BoxCase *end) {
    for (const BoxCase *c = begin; c != end; ++c) {
        EXPECT_EQ(AABoxInFrustum(frustum.planes, c->centre[0], c->centre[1], c->centre[2], c->halfSize[0],
                                 c->halfSize[1], c->halfSize[2]),
                  c->expected)
            << c->name;
    }
}

TEST(AABoxInFrustumTest, ClassifiesBoxesAgainstOrthographicCube) {
    const Vec3 half = {0.5f, 0.5f, 0.5f};
    const BoxCase cases[] = {
        {"centred", {0, 0, 0}, half, kBoxInside},
        {"face on the right plane counts as inside", {0.5f, 0, 0}, half, kBoxInside},
        {"face on the near plane counts as inside", {0, 0, 0.5f}, half, kBoxInside},
        {"point box on a frustum corner", {1, 1, 1}, {0, 0, 0}, kBoxInside},
        {"straddling the right plane", {1, 0, 0}, half, kBoxIntersecting},
        {"straddling the bottom plane", {0, -1, 0}, half, kBoxIntersecting},
        {"touching the right plane from outside", {1.5f, 0, 0}, half, kBoxIntersecting},
        {"larger than the frustum", {0, 0, 0}, {5, 5, 5}, kBoxIntersecting},
        {"beyond the right plane", {3, 0, 0}, half, kBoxOutside},
        {"beyond the left plane", {-3, 0, 0}, half, kBoxOutside},
        {"beyond the bottom plane", {0, -3, 0}, half, kBoxOutside},
        {"beyond the top plane", {0, 3, 0}, half, kBoxOutside},
        {"beyond the far plane", {0, 0, -3}, half, kBoxOutside},
        {"beyond the near plane", {0, 0, 3}, half, kBoxOutside},
        {"half-size applies per axis", {0, 0, 1.7f}, {0.1f, 0.1f, 0.8f}, kBoxIntersecting},
    };
    expectBoxes(extract(identity(), orthographicCube()), std::begin(cases), std::end(cases));
}

// The box sits outside the frustum's far-right edge (x <= -z meets z >= -10 at
// x = 10): every box point with z >= -10 has x >= 10.1. Yet neither plane has all
// eight corners outside, so the per-plane test can only say "intersecting".
TEST(AABoxInFrustumTest, BoxOutsideNearAFrustumEdgeIsReportedIntersecting) {
    const Frustum frustum = extract(identity(), perspective(90.0f, 1.0f, 1.0f, 10.0f));
    const BoxCase cases[] = {
        {"beyond the far-right edge", {10.6f, 0, -10.4f}, {0.5f, 0.5f, 0.5f}, kBoxIntersecting},
        {"well inside", {0, 0, -5}, {0.5f, 0.5f, 0.5f}, kBoxInside},
        {"wholly beyond the far plane", {12, 0, -12}, {0.5f, 0.5f, 0.5f}, kBoxOutside},
    };
    expectBoxes(frustum, std::begin(cases), std::end(cases));
}

// A corner whose plane distance is not a number is never culled: these boxes
// would all be outside without the NaN.
TEST(AABoxInFrustumTest, NotANumberCornersCountAsInside) {
    const Vec3 half = {0.5f, 0.5f, 0.5f};
    const BoxCase cases[] = {
        {"NaN centre x", {kNaN, 0, 0}, half, kBoxInside},
        {"NaN centre y, x far outside", {3, kNaN, 0}, half, kBoxInside},
        {"NaN half-size, centre far outside", {3, 0, 0}, {kNaN, 0.5f, 0.5f}, kBoxInside},
    };
    expectBoxes(extract(identity(), orthographicCube()), std::begin(cases), std::end(cases));
}

// ------------------------------------------------------------ segment vs box

struct SegmentCase {
    const char *name;
    Vec3 start, end;
    bool expected;
};

// Each case is also run with start and end swapped, which must not matter.
void expectSegments(const Vec3 &centre, const Vec3 &extent, const SegmentCase *begin, const SegmentCase *end) {
    for (const SegmentCase *c = begin; c != end; ++c) {
        EXPECT_EQ(SegmentIntersectsAABB(c->start.data(), c->end.data(), centre.data(), extent.data()), c->expected)
            << c->name;
        EXPECT_EQ(SegmentIntersectsAABB(c->end.data(), c->start.data(), centre.data(), extent.data()), c->expected)
            << c->name << " (reversed)";
    }
}

TEST(SegmentIntersectsAABBTest, UnitBoxAtOrigin) {
    const SegmentCase cases[] = {
        {"through the middle", {-2, 0, 0}, {2, 0, 0}, true},
        {"apart beyond a corner", {2, 2, 0}, {3, 3, 0}, false},
        {"touching an edge", {1, 1, -5}, {1, 1, 5}, true},
        {"degenerate inside", {0.3f, -0.2f, 0.5f}, {0.3f, -0.2f, 0.5f}, true},
        {"degenerate outside", {0, 0, 1.5f}, {0, 0, 1.5f}, false},
        {"ends on a face", {3, 0, 0}, {1, 0, 0}, true},
        {"stops short of a face", {3, 0, 0}, {1.001f, 0, 0}, false},
        {"wholly inside", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        // These overlap the box along x, y and z; only the axis segment x z
        // (then x y, then x x) separates the first of each pair.
        {"passes outside a z edge", {0, 2.5f, 0}, {2.5f, 0, 0}, false},
        {"grazes a z edge", {0, 2, 0}, {2, 0, 0}, true},
        {"passes outside a y edge", {2.5f, 0, 0}, {0, 0, 2.5f}, false},
        {"grazes a y edge", {2, 0, 0}, {0, 0, 2}, true},
        {"passes outside an x edge", {0, 0, 2.5f}, {0, 2.5f, 0}, false},
        {"grazes an x edge", {0, 0, 2}, {0, 2, 0}, true},
        {"diagonal through the box", {-3, -2, -1}, {3, 2, 1}, true},
    };
    expectSegments({0, 0, 0}, {1, 1, 1}, std::begin(cases), std::end(cases));
}

// Centre (10, -5, 3), half-sizes (1, 2, 3): faces at x 9..11, y -7..-3, z 0..6.
TEST(SegmentIntersectsAABBTest, OffsetBoxWithUnequalHalfSizes) {
    const SegmentCase cases[] = {
        {"along z through the centre", {10, -5, -10}, {10, -5, 10}, true},
        {"along z beside the x faces", {11.5f, -5, -10}, {11.5f, -5, 10}, false},
        {"along x on the top y face", {0, -3, 3}, {20, -3, 3}, true},
        {"along x just above the top y face", {0, -2.9f, 3}, {20, -2.9f, 3}, false},
        {"along y ending on the bottom z face", {10, -20, -4}, {10, -5, 0}, true},
        {"along y stopping before the z face", {10, -20, -4}, {10, -5, -0.1f}, false},
    };
    expectSegments({10, -5, 3}, {1, 2, 3}, std::begin(cases), std::end(cases));
}

// Independent reference: clip the segment's parameter range to each slab of
// the box, in double, with the box grown or shrunk by margin.
bool slabClipHits(const Vec3 &start, const Vec3 &end, const Vec3 &centre, const Vec3 &extent, double margin) {
    double enter = 0.0, leave = 1.0;
    for (int i = 0; i < 3; ++i) {
        const double lo = centre[i] - (extent[i] + margin), hi = centre[i] + (extent[i] + margin);
        const double from = start[i], step = double(end[i]) - start[i];
        if (step == 0.0) {
            if (from < lo || from > hi) return false;
            continue;
        }
        const double t1 = (lo - from) / step, t2 = (hi - from) / step;
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
    }
    return enter <= leave;
}

// Random segments and boxes with unequal half-sizes; pairs whose answer
// changes when the box grows or shrinks by a thousandth are left out.
TEST(SegmentIntersectsAABBTest, AgreesWithSlabClippingOnRandomSegments) {
    std::mt19937 generator(7355608u);
    std::uniform_real_distribution<float> position(-4.0f, 4.0f), size(0.1f, 2.0f);
    auto randomVec = [&](std::uniform_real_distribution<float> &d) {
        return Vec3{d(generator), d(generator), d(generator)};
    };
    int hits = 0, misses = 0;
    for (int n = 0; n < 20000; ++n) {
        const Vec3 start = randomVec(position), end = randomVec(position);
        const Vec3 centre = randomVec(position), extent = randomVec(size);
        const bool grown = slabClipHits(start, end, centre, extent, 1e-3);
        if (grown != slabClipHits(start, end, centre, extent, -1e-3)) continue;
        (grown ? hits : misses) += 1;
        ASSERT_EQ(SegmentIntersectsAABB(start.data(), end.data(), centre.data(), extent.data()), grown)
            << "case " << n;
    }
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 500);
}

// ------------------------------------------------------------ OBB vs OBB

struct Box {
    float centre[3];
    float extent[3];
    float base[3][3];
};

// A box rotated by Euler angles in degrees (about x, then y, then z): its
// axis i is column i of the rotation matrix.
Box makeBox(const Vec3 &centre, const Vec3 &extent, const Vec3 &degrees = {0, 0, 0}) {
    float rotation[16];
    glmGenerateRotationMatrixFromAngles4fDeg(rotation, degrees[0], degrees[1], degrees[2]);
    Box box{};
    for (int i = 0; i < 3; ++i) {
        box.centre[i] = centre[i];
        box.extent[i] = extent[i];
        for (int k = 0; k < 3; ++k) box.base[i][k] = rotation[4 * i + k];
    }
    return box;
}

bool intersects(const Box &b1, const Box &b2) {
    return OBBIntersectsOBB(b1.centre, b1.extent, b1.base, b2.centre, b2.extent, b2.base);
}

TEST(OBBIntersectsOBBTest, SeparatesOnFaceAndEdgeAxes) {
    struct Case {
        const char *name;
        Box box1, box2;
        bool expected;
    };
    const Vec3 unit = {1, 1, 1};
    const Case cases[] = {
        {"touching faces 2 apart", makeBox({0, 0, 0}, unit), makeBox({2, 0, 0}, unit), true},
        {"2.01 apart", makeBox({0, 0, 0}, unit), makeBox({2.01f, 0, 0}, unit), false},
        {"same centre", makeBox({1, 2, 3}, unit), makeBox({1, 2, 3}, unit, {10, 20, 30}), true},
        {"45 degrees about z, 2.3 apart", makeBox({0, 0, 0}, unit), makeBox({2.3f, 0, 0}, unit, {0, 0, 45}), true},
        {"45 degrees about z, 2.45 apart (reach 1 + sqrt 2)", makeBox({0, 0, 0}, unit),
         makeBox({2.45f, 0, 0}, unit, {0, 0, 45}), false},
        {"unequal half-sizes touching along y", makeBox({0, 0, 0}, {3, 0.5f, 1}), makeBox({0, 2.5f, 0}, {0.5f, 2, 0.5f}),
         true},
        {"unequal half-sizes apart along y", makeBox({0, 0, 0}, {3, 0.5f, 1}), makeBox({0, 2.6f, 0}, {0.5f, 2, 0.5f}),
         false},
        // Box 1's long x axis turned onto world y: its reach along y becomes 3.
        {"turned long box reaches along y", makeBox({0, 0, 0}, {3, 0.5f, 1}, {0, 0, 90}),
         makeBox({0, 4.9f, 0}, {0.5f, 2, 0.5f}), true},
        {"turned long box falls short along y", makeBox({0, 0, 0}, {3, 0.5f, 1}, {0, 0, 90}),
         makeBox({0, 5.1f, 0}, {0.5f, 2, 0.5f}), false},
        // A vertical edge of box 1 faces a horizontal edge of box 2; both reach
        // sqrt 2 along x and only the axis z x y separates them beyond 2 sqrt 2.
        {"crossed edges overlapping", makeBox({0, 0, 0}, unit, {0, 0, 45}), makeBox({2.7f, 0, 0}, unit, {0, 45, 0}),
         true},
        {"crossed edges apart", makeBox({0, 0, 0}, unit, {0, 0, 45}), makeBox({2.9f, 0, 0}, unit, {0, 45, 0}), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(intersects(c.box1, c.box2), c.expected) << c.name;
        EXPECT_EQ(intersects(c.box2, c.box1), c.expected) << c.name << " (boxes swapped)";
    }
}

// ---- independent reference: project all corners on each candidate axis

using DVec3 = std::array<double, 3>;

DVec3 crossD(const DVec3 &a, const DVec3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dotD(const DVec3 &a, const DVec3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

DVec3 axisOf(const Box &box, int i) { return {box.base[i][0], box.base[i][1], box.base[i][2]}; }

std::array<DVec3, 8> cornersOf(const Box &box) {
    std::array<DVec3, 8> corners{};
    for (int corner = 0; corner < 8; ++corner) {
        for (int k = 0; k < 3; ++k) {
            double p = box.centre[k];
            for (int i = 0; i < 3; ++i) {
                const double sign = (corner >> i) & 1 ? 1.0 : -1.0;
                p += sign * box.extent[i] * box.base[i][k];
            }
            corners[corner][k] = p;
        }
    }
    return corners;
}

// Largest gap between the two boxes' shadows over the 15 candidate axes (unit
// length); positive means separated, negative means overlapping on every axis.
double largestGap(const Box &b1, const Box &b2) {
    DVec3 axes[15];
    int count = 0;
    for (int i = 0; i < 3; ++i) axes[count++] = axisOf(b1, i);
    for (int i = 0; i < 3; ++i) axes[count++] = axisOf(b2, i);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) axes[count++] = crossD(axisOf(b1, i), axisOf(b2, k));
    const auto c1 = cornersOf(b1), c2 = cornersOf(b2);
    double best = -std::numeric_limits<double>::infinity();
    for (const DVec3 &axis : axes) {
        const double length = std::sqrt(dotD(axis, axis));
        if (length < 1e-6) continue;  // parallel edges: covered by the face axes
        double lo1 = 1e30, hi1 = -1e30, lo2 = 1e30, hi2 = -1e30;
        for (int k = 0; k < 8; ++k) {
            const double s1 = dotD(c1[k], axis) / length, s2 = dotD(c2[k], axis) / length;
            lo1 = std::min(lo1, s1), hi1 = std::max(hi1, s1), lo2 = std::min(lo2, s2), hi2 = std::max(hi2, s2);
        }
        best = std::max(best, std::max(lo2 - hi1, lo1 - hi2));
    }
    return best;
}

// Random boxes against the corner-projection reference; pairs within a
// thousandth of touching are left out, where float rounding may go either way.
TEST(OBBIntersectsOBBTest, AgreesWithCornerProjectionOnRandomBoxes) {
    std::mt19937 generator(20240611u);
    std::uniform_real_distribution<float> position(-3.0f, 3.0f), size(0.1f, 2.0f), angle(-180.0f, 180.0f);
    auto randomBox = [&] {
        const Vec3 centre = {position(generator), position(generator), position(generator)};
        const Vec3 extent = {size(generator), size(generator), size(generator)};
        const Vec3 degrees = {angle(generator), angle(generator), angle(generator)};
        return makeBox(centre, extent, degrees);
    };
    int overlapping = 0, apart = 0;
    for (int n = 0; n < 3000; ++n) {
        const Box b1 = randomBox(), b2 = randomBox();
        const double gap = largestGap(b1, b2);
        if (std::fabs(gap) < 1e-3) continue;
        const bool expected = gap < 0.0;
        (expected ? overlapping : apart) += 1;
        ASSERT_EQ(intersects(b1, b2), expected) << "pair " << n << ", gap " << gap;
    }
    EXPECT_GT(overlapping, 300);
    EXPECT_GT(apart, 300);
}

}  // namespace
