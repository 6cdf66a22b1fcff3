/*
 * Models the helicopter as three separate meshes: a body, a main rotor and a rear rotor. The body
 * is assembled from simple solids, with its mast and tail placed from the rotor offsets in
 * RaceLayout, so those parts follow if the offsets change. Each rotor is built around the origin
 * from a hub and evenly spaced blades, which share the blade helper.
 */
#include "worldgen/Helicopter.h"

#include "worldgen/MeshBuilder.h"
#include "worldgen/RacePlaces.h"

#include <cmath>
#include <vector>

namespace {
constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kCabinSides = 10;
constexpr int kMainBlades = 4;
constexpr int kRearBlades = 2;
constexpr double kMainChord = 0.55, kMainThickness = 0.1;
constexpr double kRearChord = 0.32, kRearThickness = 0.08;

// A ten-sided ring across the z axis, centred at height y. The half step puts corners at the very
// top and bottom and flat edges at the sides, so the height is reached in full but the width only
// to about 95 percent: 3.4 gives roughly 3.23. Every ring starts at the same angle, so corner i of
// one matches corner i of the next.
std::vector<Vec3> section(double z, double width, double height, double y)
{
    std::vector<Vec3> ring;
    for (int i = 0; i < kCabinSides; ++i) {
        const double a = kTwoPi * (i + 0.5) / kCabinSides;
        ring.push_back({0.5 * width * std::cos(a), y + 0.5 * height * std::sin(a), z});
    }
    return ring;
}

// A blade from the hub outwards along `along`, `chord` wide along `across`, flat in their plane.
void blade(MeshBuilder& mesh, const Vec3& along, const Vec3& across, const Vec3& up, double radius, double chord,
           double thickness)
{
    const Vec3 root = along * 0.4, tip = along * radius;
    const Vec3 halfChord = across * (chord * 0.5), halfThick = up * (thickness * 0.5);
    // The tip keeps 0.7 of the chord, so a main blade narrows from 0.55 to 0.385. The corners run
    // round the outline, root to tip and back.
    std::vector<Vec3> bottom = {root - halfChord - halfThick, tip - halfChord * 0.7 - halfThick,
                                tip + halfChord * 0.7 - halfThick, root + halfChord - halfThick};
    std::vector<Vec3> top;
    for (const Vec3& p : bottom)
        top.push_back(p + halfThick * 2.0);
    mesh.loft({bottom, top});
}
}  // namespace

TriangleMesh Helicopter::body()
{
    MeshBuilder mesh(false);
    const Vec3 mast = RacePlaces::of(RaceLayout::kMainRotorOffset);
    // Boom, fin and tail plane are all measured from this point.
    const Vec3 tail = RacePlaces::of(RaceLayout::kRearRotorOffset);
    // Cabin, nose first.
    mesh.loft({section(-8.0, 0.6, 0.8, 1.6), section(-6.8, 2.6, 2.8, 2.0), section(-4.5, 3.4, 3.9, 2.5),
               section(-0.5, 3.4, 4.2, 2.8), section(2.5, 2.6, 3.2, 3.2), section(4.2, 1.2, 1.6, 4.0)});
    // Tail boom rising to the fin.
    mesh.cylinder({0.0, 4.0, 4.0}, {0.0, tail.y - 1.6, tail.z - 0.5}, 0.65, 0.3, 8);
    // Fin: the rear rotor turns on its right side.
    const double finX = 0.15;
    std::vector<Vec3> finLeft = {{-finX, tail.y - 2.6, tail.z - 2.2}, {-finX, tail.y + 1.4, tail.z - 0.4},
                                 {-finX, tail.y + 1.4, tail.z + 0.9}, {-finX, tail.y - 2.2, tail.z + 0.6}};
    std::vector<Vec3> finRight;
    for (const Vec3& p : finLeft)
        finRight.push_back({finX, p.y, p.z});
    mesh.loft({finLeft, finRight});
    mesh.cylinder({finX, tail.y, tail.z}, tail, 0.18, 0.14, 6);
    // Tail plane.
    mesh.plate({{-1.8, 0, tail.z - 2.5}, {-1.8, 0, tail.z - 1.6}, {1.8, 0, tail.z - 1.6}, {1.8, 0, tail.z - 2.5}},
               tail.y - 2.8, 0.12);
    // Mast and engine housing up to the main rotor's hub.
    mesh.box({-0.9, 4.6, mast.z - 2.2}, {0.9, 5.6, mast.z + 2.6});
    // Starts 0.1 below the top of the housing so that no gap shows, and ends exactly at the rotor
    // offset.
    mesh.cylinder({0.0, 5.5, mast.z}, mast, 0.3, 0.22, 8);
    // Skids on struts.
    for (const double side : {-1.0, 1.0}) {
        mesh.cylinder({side * 1.6, -0.2, -5.2}, {side * 1.6, -0.2, 3.0}, 0.14, 0.14, 6);
        // The struts lean inwards, from 1.6 out at the skid to 1.1 at the cabin.
        mesh.cylinder({side * 1.6, -0.2, -3.5}, {side * 1.1, 1.0, -3.3}, 0.1, 0.1, 6);
        mesh.cylinder({side * 1.6, -0.2, 1.5}, {side * 1.1, 1.0, 1.3}, 0.1, 0.1, 6);
    }
    return mesh.take();
}

TriangleMesh Helicopter::mainRotor()
{
    MeshBuilder mesh(false);
    mesh.cylinder({0.0, -0.25, 0.0}, {0.0, 0.25, 0.0}, 0.5, 0.4, 8);
    for (int i = 0; i < kMainBlades; ++i) {
        const double a = kTwoPi * i / kMainBlades;
        const Vec3 along{std::cos(a), 0.0, std::sin(a)};
        // The direction of `along` turned a quarter circle within the rotor's plane, so the chord
        // stays at right angles to the blade at every angle.
        const Vec3 across{-std::sin(a), 0.0, std::cos(a)};
        blade(mesh, along, across, {0.0, 1.0, 0.0}, kMainRotorRadius, kMainChord, kMainThickness);
    }
    return mesh.take();
}

TriangleMesh Helicopter::rearRotor()
{
    MeshBuilder mesh(false);
    mesh.cylinder({-0.15, 0.0, 0.0}, {0.15, 0.0, 0.0}, 0.25, 0.2, 8);
    for (int i = 0; i < kRearBlades; ++i) {
        // The 0.3 radians tilt the pair about 17 degrees from the vertical; the second blade lies
        // half a turn from the first.
        const double a = kTwoPi * i / kRearBlades + 0.3;
        const Vec3 along{0.0, std::cos(a), std::sin(a)};
        const Vec3 across{0.0, -std::sin(a), std::cos(a)};
        blade(mesh, along, across, {1.0, 0.0, 0.0}, kRearRotorRadius, kRearChord, kRearThickness);
    }
    return mesh.take();
}
