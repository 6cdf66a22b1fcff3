/*
 * Builds the gate as one mesh in three passes: a ring of 48 blocks standing in the x-y plane, nine
 * chevrons on its rim, and two feet at road level. onRing() turns an angle and radius into a point
 * about the raised centre, so ring and chevrons share one circle. The feet are placed from the
 * same radii and centre height, so they follow when those constants change.
 */
#include "worldgen/Stargate.h"

#include "worldgen/MeshBuilder.h"

#include <cmath>
#include <vector>

namespace {
constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kRingSegments = 48;
constexpr int kChevrons = 9;
constexpr double kChevronHeight = 2.2;
constexpr double kChevronWidth = 0.09;  // radians either side of a chevron's tip
constexpr double kFootWidth = 3.0, kFootDepth = 5.0, kFootHeight = 3.0;

// Angle 0 points along +x and a quarter turn is the top of the ring.
Vec3 onRing(double angle, double radius, double z)
{
    return {radius * std::cos(angle), Stargate::kCentreHeight + radius * std::sin(angle), z};
}
}  // namespace

TriangleMesh Stargate::mesh()
{
    MeshBuilder mesh(false);
    const double front = -kDepth * 0.5, back = kDepth * 0.5;
    for (int i = 0; i < kRingSegments; ++i) {
        const double a0 = kTwoPi * i / kRingSegments, a1 = kTwoPi * (i + 1) / kRingSegments;
        const double mid = 0.5 * (a0 + a1);
        // Each segment is a small convex block; its centre tells the faces which way is out.
        const Vec3 inside = onRing(mid, 0.5 * (kInnerRadius + kOuterRadius), 0.0);
        const Vec3 in0f = onRing(a0, kInnerRadius, front), in1f = onRing(a1, kInnerRadius, front);
        const Vec3 out0f = onRing(a0, kOuterRadius, front), out1f = onRing(a1, kOuterRadius, front);
        const Vec3 in0b = onRing(a0, kInnerRadius, back), in1b = onRing(a1, kInnerRadius, back);
        const Vec3 out0b = onRing(a0, kOuterRadius, back), out1b = onRing(a1, kOuterRadius, back);
        // Front, back, inner and outer faces only: the ends at a0 and a1 touch the neighbouring
        // blocks and would never be seen.
        mesh.orientedQuad(in0f, in1f, out1f, out0f, inside);
        mesh.orientedQuad(in0b, in1b, out1b, out0b, inside);
        mesh.orientedQuad(in0f, in1f, in1b, in0b, inside);
        mesh.orientedQuad(out0f, out1f, out1b, out0b, inside);
    }
    // Chevrons on the outer rim, the top one first.
    for (int c = 0; c < kChevrons; ++c) {
        // Starts at a quarter turn, the top, and steps by 40 degrees.
        const double a = kTwoPi * 0.25 + kTwoPi * c / kChevrons;
        const Vec3 tip = onRing(a, kOuterRadius + kChevronHeight, 0.0);
        // The base is sunk 0.2 into the rim, to radius 23.3, below the flat outer faces, which dip
        // to about 23.45 mid-segment; otherwise gaps would show.
        const Vec3 l = onRing(a - kChevronWidth, kOuterRadius - 0.2, 0.0);
        const Vec3 r = onRing(a + kChevronWidth, kOuterRadius - 0.2, 0.0);
        // Used both ways from z = 0, so a chevron is 3.6 deep and stands 0.3 proud of the ring on
        // each side.
        const Vec3 depth{0.0, 0.0, kDepth * 0.6};
        mesh.loft({{l - depth, tip - depth, r - depth}, {l + depth, tip + depth, r + depth}});
    }
    // Feet where the ring meets the road on either side.
    const double footY = kRoadLevel;
    // Pythagoras on the circle midway through the ring: radius 21.75 and a centre 10 above the
    // road give about 19.3. The road must cut that circle, or the root has no real value.
    const double footX = std::sqrt(0.5 * (kInnerRadius + kOuterRadius) * 0.5 * (kInnerRadius + kOuterRadius) -
                                   (kCentreHeight - footY) * (kCentreHeight - footY));
    for (const double side : {-1.0, 1.0})
        mesh.box({side * footX - kFootWidth * 0.5, footY - 1.0, -kFootDepth * 0.5},
                 {side * footX + kFootWidth * 0.5, footY + kFootHeight, kFootDepth * 0.5});
    return mesh.take();
}
