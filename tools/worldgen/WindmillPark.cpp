/*
 * Builds two meshes from simple solids: the towers with their nacelles in world coordinates, and a
 * single blade set around the origin, to be moved to each hub. Both take the hub as reference
 * point, so the nacelle's front and the blade plane have to keep their distance along z. Only the
 * towers depend on the ground.
 */
#include "worldgen/WindmillPark.h"

#include "worldgen/MeshBuilder.h"
#include "worldgen/RacePlaces.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kTowerSides = 8;
constexpr double kFootRadius = 2.6, kTopRadius = 1.4;
constexpr double kTowerBuried = 6.0;       // the tower reaches this far into the ground
constexpr double kNacelleHalfWidth = 1.8;  // the nacelle's box around the hub
constexpr double kNacelleHalfHeight = 1.9;
constexpr double kNacelleFront = -1.4, kNacelleBack = 6.5;
constexpr int kBlades = 3;
constexpr double kRootChord = 2.6, kTipChord = 0.7, kBladeThickness = 0.35;
constexpr double kSpinnerRadius = 1.5, kSpinnerLength = 2.4;
}  // namespace

TriangleMesh WindmillPark::towers(const std::function<double(double, double)>& groundHeight)
{
    MeshBuilder mesh(false);
    for (int row = 0; row < RaceLayout::kWindmillCount; ++row) {
        const Vec3 hub = RacePlaces::windmillHub(row);
        // The lower height wins, so the tower still reaches the ground where it falls away below
        // the hub's nominal foot.
        const double foot = std::min(groundHeight(hub.x, hub.z), hub.y - RaceLayout::kWindmillHubLift);
        // The top ends 0.2 above the nacelle's underside, so the two solids overlap without a gap.
        mesh.cylinder({hub.x, foot - kTowerBuried, hub.z}, {hub.x, hub.y - kNacelleHalfHeight + 0.2, hub.z + 1.0},
                      kFootRadius, kTopRadius, kTowerSides);
        mesh.box({hub.x - kNacelleHalfWidth, hub.y - kNacelleHalfHeight, hub.z + kNacelleFront},
                 {hub.x + kNacelleHalfWidth, hub.y + kNacelleHalfHeight, hub.z + kNacelleBack});
    }
    return mesh.take();
}

TriangleMesh WindmillPark::blades()
{
    MeshBuilder mesh(false);
    const double z = kBladePlaneZ;
    // With the plane at -2.6 the spinner runs from -1.6 to -4.0, which stays 0.2 clear of the
    // nacelle's front at -1.4.
    mesh.cylinder({0.0, 0.0, z + 1.0}, {0.0, 0.0, z - kSpinnerLength + 1.0}, kSpinnerRadius, 0.25, kTowerSides);
    for (int i = 0; i < kBlades; ++i) {
        // The quarter turn points the first blade straight up; the others follow at 210 and 330
        // degrees.
        const double a = kTwoPi * 0.25 + kTwoPi * i / kBlades;
        const Vec3 along{std::cos(a), std::sin(a), 0.0};
        const Vec3 across{-std::sin(a), std::cos(a), 0.0};
        const Vec3 root = along * (kSpinnerRadius * 0.8) + Vec3{0.0, 0.0, z};
        const Vec3 tip = along * kBladeRadius + Vec3{0.0, 0.0, z};
        const Vec3 t{0.0, 0.0, kBladeThickness * 0.5};
        // The leading edge runs straight, the trailing edge tapers: a blade, not a plank.
        const std::vector<Vec3> outline = {root - across * (kRootChord * 0.3), tip - across * (kTipChord * 0.3),
                                           tip + across * (kTipChord * 0.7), root + across * (kRootChord * 0.7)};
        std::vector<Vec3> front, back;
        for (const Vec3& p : outline) {
            front.push_back(p - t);
            back.push_back(p + t);
        }
        mesh.loft({front, back});
    }
    return mesh.take();
}
