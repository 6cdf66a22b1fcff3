/*
 * Builds three small meshes from size constants and paints the picture for the box. Only the box
 * passes texture coordinates, and each of its faces shows the whole image. The bomb and the
 * missile lie along z with their front towards -z, and both carry four thin fins at the back. Each
 * function fills its own local builder or image and returns the result, so they can be called in
 * any order.
 */
#include "worldgen/Props.h"

#include "worldgen/MeshBuilder.h"

#include <cmath>
#include <vector>

namespace {
constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kTextureSize = 128;
constexpr double kBombRadius = 0.6;
constexpr int kBombRings = 7, kBombSides = 10;
constexpr double kMissileRadius = 0.16, kMissileTail = 1.2, kMissileBodyFront = -0.9, kMissileNose = -1.4;

// Question-mark dots on an 8 by 10 grid, the top row first.
constexpr const char* kQuestionMark[10] = {
    "..####..", ".##..##.", ".##..##.", ".....##.", "....##..", "...##...", "...##...", "........", "...##...",
    "...##...",
};
}  // namespace

TriangleMesh Props::bonusBox()
{
    MeshBuilder mesh(true);
    const double h = kBonusBoxHalf;
    // Each face shows the whole picture, upright seen from outside.
    const Vec3 faces[6][4] = {
        {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},      {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}},
        {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}},      {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}},
        {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}},      {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}},
    };
    for (const auto& f : faces) {
        // Corners run from bottom left counter-clockwise as seen from outside. Texture row 0 is
        // the top of the picture, so the bottom corners take v = 1. The two triangles share the
        // diagonal from corner 0 to corner 2 and must agree on the coordinates there.
        const double uvA[6] = {0, 1, 1, 1, 1, 0};
        const double uvB[6] = {0, 1, 1, 0, 0, 0};
        mesh.flatTriangle(f[0], f[1], f[2], uvA);
        mesh.flatTriangle(f[0], f[2], f[3], uvB);
    }
    return mesh.take();
}

Image Props::bonusBoxTexture()
{
    Image image(kTextureSize, kTextureSize, {0.95, 0.72, 0.10, 1.0});
    const int border = kTextureSize / 12;
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            const bool edge = x < border || y < border || x >= kTextureSize - border || y >= kTextureSize - border;
            // With a border of 10 pixels these bands cover offsets of -4 to 4 around each
            // diagonal. The edge test comes first, so they stop at the frame.
            const bool diagonal = std::abs(x - y) < border / 2 || std::abs(x + y - kTextureSize) < border / 2;
            if (edge)
                image.set(x, y, {0.55, 0.32, 0.08, 1.0});
            else if (diagonal)
                image.set(x, y, {0.85, 0.60, 0.08, 1.0});
        }
    // The question mark in the middle.
    const int dot = kTextureSize / 16, left = kTextureSize / 2 - 4 * dot, top = kTextureSize / 2 - 5 * dot;
    // Each dot is 8 pixels wide, so the 8 by 10 grid covers x from 32 to 95 and y from 24 to 103,
    // clear of the frame. Changing the grid size means changing these loop limits and the centring
    // above.
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 8; ++col)
            if (kQuestionMark[row][col] == '#')
                for (int dy = 0; dy < dot; ++dy)
                    for (int dx = 0; dx < dot; ++dx)
                        image.set(left + col * dot + dx, top + row * dot + dy, {0.15, 0.10, 0.55, 1.0});
    return image;
}

TriangleMesh Props::bomb()
{
    MeshBuilder mesh(false);
    std::vector<std::vector<Vec3>> rings;
    // The poles at r = 0 and r = kBombRings are left out, because the sine is zero there and a
    // ring would shrink to a single point. That leaves six rings of ten points.
    for (int r = 1; r < kBombRings; ++r) {
        const double a = kTwoPi * 0.5 * r / kBombRings;  // from the front pole to the back
        std::vector<Vec3> ring;
        for (int s = 0; s < kBombSides; ++s) {
            const double b = kTwoPi * s / kBombSides;
            ring.push_back({kBombRadius * std::sin(a) * std::cos(b), kBombRadius * std::sin(a) * std::sin(b),
                            -kBombRadius * std::cos(a)});
        }
        rings.push_back(ring);
    }
    mesh.loft(rings);
    for (int f = 0; f < 4; ++f) {
        // The half step puts the fins on the diagonals, at 45, 135, 225 and 315 degrees.
        const double b = kTwoPi * (f + 0.5) / 4.0;
        const Vec3 out{std::cos(b), std::sin(b), 0.0};
        const Vec3 across{-std::sin(b), std::cos(b), 0.0};
        const Vec3 t = across * 0.03;
        // The first corner, 0.2 out at z = 0.4, lies inside the ball, whose radius there is about
        // 0.45, so the fin grows out of the body without a gap.
        const std::vector<Vec3> fin = {out * 0.2 + Vec3{0, 0, 0.4}, out * 0.55 + Vec3{0, 0, 0.7},
                                       out * 0.55 + Vec3{0, 0, 1.0}, out * 0.15 + Vec3{0, 0, 0.95}};
        std::vector<Vec3> a, c;
        for (const Vec3& p : fin) {
            a.push_back(p - t);
            c.push_back(p + t);
        }
        // The two outlines are the same shape moved 0.03 either way, with their corners in the
        // same order, so they match up point for point in a slab 0.06 thick.
        mesh.loft({a, c});
    }
    // Starts 0.05 inside the front pole, so it stays joined to the ball.
    mesh.cylinder({0.0, 0.0, -kBombRadius + 0.05}, {0.0, 0.25, -kBombRadius - 0.2}, 0.06, 0.04, 6);
    return mesh.take();
}

TriangleMesh Props::missile()
{
    MeshBuilder mesh(false);
    mesh.cylinder({0.0, 0.0, kMissileBodyFront}, {0.0, 0.0, kMissileTail}, kMissileRadius, kMissileRadius, 8);
    // Begins at the same plane and radius as the body's front end, so the two meet without a step.
    mesh.cylinder({0.0, 0.0, kMissileBodyFront}, {0.0, 0.0, kMissileNose}, kMissileRadius, 0.01, 8, false);
    for (int f = 0; f < 4; ++f) {
        const double b = kTwoPi * f / 4.0 + kTwoPi / 8.0;
        const Vec3 out{std::cos(b), std::sin(b), 0.0};
        const Vec3 t = Vec3{-std::sin(b), std::cos(b), 0.0} * 0.02;
        // The inner edge sits on the body's radius and the rear corners stop at kMissileTail, so
        // the fins do not reach past the end of the body.
        const std::vector<Vec3> fin = {out * kMissileRadius + Vec3{0, 0, 0.6}, out * 0.45 + Vec3{0, 0, 0.95},
                                       out * 0.45 + Vec3{0, 0, kMissileTail}, out * kMissileRadius + Vec3{0, 0, kMissileTail}};
        std::vector<Vec3> a, c;
        for (const Vec3& p : fin) {
            a.push_back(p - t);
            c.push_back(p + t);
        }
        mesh.loft({a, c});
    }
    return mesh.take();
}
