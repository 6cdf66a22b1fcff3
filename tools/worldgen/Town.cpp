/*
 * Scatters box-shaped buildings over a street grid and turns them into one triangle mesh. The
 * constructor works out the whole layout from a fixed seed and fills two lists that share an
 * index: a footprint and the roof kind that belongs to it. mesh() only reads those lists, raising
 * a box on each footprint and putting the matching roof on it.
 */
#include "worldgen/Town.h"

#include "worldgen/Landscape.h"
#include "worldgen/MeshBuilder.h"
#include "worldgen/Prng.h"

#include <cmath>

namespace {
constexpr uint64_t kTownSeed = 0x546f776e5365ULL;
constexpr double kBlock = 64.0;          // street grid pitch
constexpr double kStreet = 12.0;         // street width between blocks
constexpr double kTownReach = 360.0;     // buildings stand within this radius
constexpr double kSquareRadius = 70.0;   // the open square in the middle
constexpr double kFoundation = 3.0;      // buildings reach this far into the ground
constexpr double kLowest = 8.0, kTallest = 70.0;
constexpr double kTowerHeight = 110.0, kTowerHalf = 7.0;
constexpr int kFlatRoof = 0, kPitchedRoof = 1, kSteppedRoof = 2;
constexpr double kLotFill = 0.55;        // chance that a lot in a block is built on
}  // namespace

Town::Town()
{
    Prng random(kTownSeed);
    // 360 / 64 truncates to 5, plus 1 makes 6, so blocks run from -6 to 5 and cover the radius on
    // both sides.
    const int reach = int(kTownReach / kBlock) + 1;
    for (int bz = -reach; bz < reach; ++bz)
        for (int bx = -reach; bx < reach; ++bx) {
            // Streets are centred on multiples of the pitch: block 0 spans 6 to 58 and block 1
            // starts at 70, leaving 12 between them.
            const double x0 = bx * kBlock + kStreet * 0.5, z0 = bz * kBlock + kStreet * 0.5;
            const double inner = kBlock - kStreet;
            // Two by two lots per block.
            for (int lot = 0; lot < 4; ++lot) {
                const double lx = x0 + (lot % 2) * inner * 0.5, lz = z0 + (lot / 2) * inner * 0.5;
                const double cx = lx + inner * 0.25, cz = lz + inner * 0.25;
                const double r = std::hypot(cx, cz);
                // These four values are drawn before the lot can be skipped, so changing a radius
                // or the fill share does not shift the random values of later lots.
                const double chance = random.uniform();
                const double size = random.between(0.6, 0.92);
                const double heightPick = random.uniform();
                const int roof = random.intBetween(0, 2);
                // The bar falls from about 0.87 beside the square to 0.55 at the outer radius.
                // Distance is taken to the lot's centre, so a building's corner may reach past
                // either limit.
                if (r > kTownReach || r < kSquareRadius || chance > kLotFill + 0.4 * (1.0 - r / kTownReach))
                    continue;
                const double half = inner * 0.25 * size;
                const double centreShare = 1.0 - r / kTownReach;
                // Squaring the share makes heights drop quickly: at r = 180 it is 0.25, which
                // gives 14.2 to 23.5 units above the plateau.
                const double top = Landscape::kTownHeight + kLowest +
                                   (kTallest - kLowest) * centreShare * centreShare * (0.4 + 0.6 * heightPick);
                footprints_.push_back({cx - half, cz - half, cx + half, cz + half, top});
                roofKinds_.push_back(top - Landscape::kTownHeight > 30.0 ? kSteppedRoof : roof);
            }
        }
    // The tower goes in last, outside the lot loop, because the square's radius test would reject
    // it.
    footprints_.push_back({-kTowerHalf, -kTowerHalf, kTowerHalf, kTowerHalf, Landscape::kTownHeight + kTowerHeight});
    roofKinds_.push_back(kPitchedRoof);
}

TriangleMesh Town::mesh() const
{
    MeshBuilder mesh(false);
    const double ground = Landscape::kTownHeight - kFoundation;
    for (std::size_t i = 0; i < footprints_.size(); ++i) {
        const Footprint& f = footprints_[i];
        mesh.box({f.minX, ground, f.minZ}, {f.maxX, f.top, f.maxZ});
        const double cx = 0.5 * (f.minX + f.maxX), cz = 0.5 * (f.minZ + f.maxZ);
        const double hx = 0.5 * (f.maxX - f.minX), hz = 0.5 * (f.maxZ - f.minZ);
        if (roofKinds_[i] == kPitchedRoof) {
            // A ridge along x.
            const double ridge = f.top + std::min(hx, hz) * 0.8;
            const Vec3 inside{cx, f.top + 0.1, cz};
            const Vec3 a{f.minX, f.top, f.minZ}, b{f.maxX, f.top, f.minZ}, c{f.maxX, f.top, f.maxZ},
                d{f.minX, f.top, f.maxZ};
            const Vec3 r0{f.minX, ridge, cz}, r1{f.maxX, ridge, cz};
            mesh.orientedQuad(a, b, r1, r0, inside);
            mesh.orientedQuad(d, c, r1, r0, inside);
            mesh.orientedTriangle(a, d, r0, inside);
            mesh.orientedTriangle(b, c, r1, inside);
        } else if (roofKinds_[i] == kSteppedRoof) {
            // The height includes the foundation: 37 units above the plateau count as 40, so the
            // first step is 7.2 high and the second 4.32.
            const double step = (f.top - ground) * 0.18;
            mesh.box({cx - hx * 0.6, f.top, cz - hz * 0.6}, {cx + hx * 0.6, f.top + step, cz + hz * 0.6}, false);
            mesh.box({cx - hx * 0.25, f.top + step, cz - hz * 0.25}, {cx + hx * 0.25, f.top + step * 1.6, cz + hz * 0.25},
                     false);
        } else {
            // A parapet-like slab and a small roof house.
            mesh.box({cx - hx * 0.3, f.top, cz - hz * 0.3}, {cx + hx * 0.1, f.top + 3.0, cz + hz * 0.2}, false);
        }
    }
    return mesh.take();
}
