/*
 * Shapes the ground by bending the natural landscape towards a bed below the nearest road. The
 * constructor sorts every track station into square buckets, nearestRoad() searches the buckets
 * around a point, height() blends bed and landscape by distance, and mesh() samples height() on an
 * uneven grid. After construction the buckets are only read. The landscape and the tracks are held
 * by reference and pointer, so they must outlive this object.
 */
#include "worldgen/Terrain.h"

#include "worldgen/MeshBuilder.h"
#include "worldgen/RoadLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kDenseMinX = -2000.0, kDenseMaxX = 1500.0;
constexpr double kDenseMinZ = -1900.0, kDenseMaxZ = 1900.0;
constexpr double kDenseSpacing = 30.0;   // units between grid lines where the races run
constexpr double kCoarseSpacing = 100.0; // towards the mountains

// The road bed: flat this far below the road out to kBedReach from the
// centreline, then blending into the landscape over kBedBlend.
constexpr double kBedDepth = 2.5;
constexpr double kBedReach = RoadLayout::kSurfaceHalfWidth + 12.0;
constexpr double kBedBlend = 110.0;
constexpr double kBucketSize = 50.0;

// Shifting a negative bucket index is undefined; the unsigned shift gives
// the same bits.
int64_t bucketKey(int64_t bx, int64_t bz)
{
    // The mask matters for a negative bz, whose sign bits would otherwise flip the bx half: (1,
    // -1) gives 0x1ffffffff. Keys stay distinct while both indices fit in 32 bits.
    return int64_t((uint64_t(bx) << 32) ^ (uint64_t(bz) & 0xffffffffu));
}

// Its slope is zero at both edges, so the bank meets the bed and the landscape without a crease.
double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
}  // namespace

Terrain::Terrain(const Landscape& landscape, const std::vector<const TrackCourse*>& tracks)
    : landscape_(landscape), tracks_(tracks)
{
    for (const TrackCourse* track : tracks_)
        for (std::size_t k = 0; k < track->stations().size(); ++k) {
            const Vec3& p = track->station(k).position;
            // Floor, not a plain cast: a cast would put -10 and 10 in the same bucket 0.
            // nearestRoad() must divide space in the same way.
            const int64_t bx = int64_t(std::floor(p.x / kBucketSize));
            const int64_t bz = int64_t(std::floor(p.z / kBucketSize));
            buckets_[bucketKey(bx, bz)].push_back({track, k});
        }
}

Terrain::NearestRoad Terrain::nearestRoad(double x, double z) const
{
    // With no station in the searched buckets this huge distance is returned, which height() takes
    // as no road.
    NearestRoad best{std::numeric_limits<double>::max(), 0.0};
    const double reach = kBedReach + kBedBlend;
    // Rounded up so that any station within reach is in a searched bucket: a reach of 160 would
    // need 4 buckets each way.
    const int64_t span = int64_t(std::ceil(reach / kBucketSize));
    const int64_t bx = int64_t(std::floor(x / kBucketSize));
    const int64_t bz = int64_t(std::floor(z / kBucketSize));
    for (int64_t i = bx - span; i <= bx + span; ++i)
        for (int64_t j = bz - span; j <= bz + span; ++j) {
            const auto found = buckets_.find(bucketKey(i, j));
            if (found == buckets_.end())
                continue;
            for (const auto& [track, k] : found->second) {
                const Vec3& p = track->station(k).position;
                // Measured to the stations themselves, not to the line between them, so their
                // spacing limits the accuracy.
                const double d = std::hypot(p.x - x, p.z - z);
                if (d < best.distance)
                    best = {d, p.y};
            }
        }
    return best;
}

double Terrain::height(double x, double z) const
{
    const double natural = landscape_.height(x, z);
    const NearestRoad road = nearestRoad(x, z);
    // The blend has reached the landscape at this distance, so returning early leaves no step.
    if (road.distance >= kBedReach + kBedBlend)
        return natural;
    // Worked case: a road at 20 gives a bed at 17.5; with natural ground at 40, halfway through
    // the blend gives 28.75.
    const double bed = road.height - kBedDepth;
    const double t = smoothstep(kBedReach, kBedReach + kBedBlend, road.distance);
    return bed + (natural - bed) * t;
}

std::vector<double> Terrain::gridLines(double low, double denseLow, double denseHigh, double high)
{
    // Each stretch is divided evenly, so real spacing differs a little from the constants: in x,
    // 1550 units become 16 steps of 96.875. The first two loops leave out their end value because
    // the next one begins with it; a repeated line would make cells of no width. The last loop
    // includes high, which must lie above denseHigh since it divides by the step count.
    std::vector<double> lines;
    const int coarseBefore = int(std::ceil((denseLow - low) / kCoarseSpacing));
    for (int i = 0; i < coarseBefore; ++i)
        lines.push_back(low + (denseLow - low) * i / coarseBefore);
    const int dense = int(std::lround((denseHigh - denseLow) / kDenseSpacing));
    for (int i = 0; i < dense; ++i)
        lines.push_back(denseLow + (denseHigh - denseLow) * i / dense);
    const int coarseAfter = int(std::ceil((high - denseHigh) / kCoarseSpacing));
    for (int i = 0; i <= coarseAfter; ++i)
        lines.push_back(denseHigh + (high - denseHigh) * i / coarseAfter);
    return lines;
}

TriangleMesh Terrain::mesh() const
{
    const std::vector<double> xs = gridLines(kMinX, kDenseMinX, kDenseMaxX, kMaxX);
    const std::vector<double> zs = gridLines(kMinZ, kDenseMinZ, kDenseMaxZ, kMaxZ);
    const std::size_t nx = xs.size(), nz = zs.size();
    // Heights are computed once and stored, since each is read again for the neighbours' normals
    // and height() searches the buckets.
    std::vector<double> h(nx * nz);
    for (std::size_t j = 0; j < nz; ++j)
        for (std::size_t i = 0; i < nx; ++i)
            h[j * nx + i] = height(xs[i], zs[j]);

    MeshBuilder mesh(false);
    auto at = [&](std::size_t i, std::size_t j) { return Vec3{xs[i], h[j * nx + i], zs[j]}; };
    for (std::size_t j = 0; j < nz; ++j)
        for (std::size_t i = 0; i < nx; ++i) {
            // Slopes come from the neighbours on either side; at the border the point itself
            // stands in for the missing one.
            const Vec3 left = at(i > 0 ? i - 1 : i, j), right = at(i + 1 < nx ? i + 1 : i, j);
            const Vec3 back = at(i, j > 0 ? j - 1 : j), front = at(i, j + 1 < nz ? j + 1 : j);
            // In this order, z cross x, the normal points up; swapped, it would point down.
            const Vec3 normal = (front - back).cross(right - left).normalized();
            mesh.vertex(at(i, j), normal);
        }
    for (std::size_t j = 0; j + 1 < nz; ++j)
        for (std::size_t i = 0; i + 1 < nx; ++i) {
            // Indices rely on the vertices having been added row by row, with x running fastest.
            const uint32_t a = uint32_t(j * nx + i), b = a + 1;
            const uint32_t c = uint32_t((j + 1) * nx + i), d = c + 1;
            // Seen from above (y up, x right, z towards the viewer's bottom) these run counter-clockwise.
            mesh.triangle(a, c, d);
            mesh.triangle(a, d, b);
        }
    return mesh.take();
}
