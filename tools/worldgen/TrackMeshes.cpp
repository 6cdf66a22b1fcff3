/*
 * Builds the road, the visible walls, the collision walls and the racing lines of a circuit from
 * the stations of one TrackCourse. The mesh methods sweep a cross-section along the lap, join each
 * section to the one before it and pick the winding from the direction the surface should face.
 * Textures repeat a whole number of times per lap, so they meet at the start line. The course is
 * held by reference and read on each call, so it must outlive this object and have its heights
 * fitted first.
 */
#include "worldgen/TrackMeshes.h"

#include "worldgen/MeshBuilder.h"
#include "worldgen/RoadLayout.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
const Vec3 kUp{0.0, 1.0, 0.0};

Vec3 positionOf(const MeshBuilder& mesh, uint32_t i)
{
    const MeshVertex& v = mesh.mesh().vertices[i];
    return {v.position[0], v.position[1], v.position[2]};
}

// A triangle a b c whose front faces along `front`.
void facingTriangle(MeshBuilder& mesh, uint32_t a, uint32_t b, uint32_t c, const Vec3& front)
{
    // Swapping two corners reverses the normal, so callers may pass corners in either winding. A
    // triangle with no area keeps the order given.
    const Vec3 normal = (positionOf(mesh, b) - positionOf(mesh, a)).cross(positionOf(mesh, c) - positionOf(mesh, a));
    if (normal.dot(front) >= 0.0)
        mesh.triangle(a, b, c);
    else
        mesh.triangle(a, c, b);
}

// A quad a b c d (split along a c) whose front faces along `front`.
void facingQuad(MeshBuilder& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d, const Vec3& front)
{
    // Each half is tested by itself, because the four corners of a quad on a bend or a climb need
    // not lie in one plane.
    facingTriangle(mesh, a, b, c, front);
    facingTriangle(mesh, a, c, d, front);
}
}  // namespace

std::vector<std::size_t> TrackMeshes::wallStations() const
{
    const std::size_t n = course_.stations().size();
    std::vector<std::size_t> indices;
    // The last gap may be shorter than the rest: 10 stations with a step of 4 give 0, 4, 8 and
    // then 10.
    for (std::size_t i = 0; i < n; i += std::size_t(RoadLayout::kWallStationStep))
        indices.push_back(i);
    indices.push_back(n);  // station 0 again: the walls close the loop
    return indices;
}

double TrackMeshes::fittedPeriod(double nominal) const
{
    // A lap of 1000 with a nominal 30 gets 33 repeats of 30.3. The lower bound of one keeps a very
    // short lap from dividing by zero.
    const double repeats = std::max(1.0, std::round(course_.length() / nominal));
    return course_.length() / repeats;
}

Vec3 TrackMeshes::surfaceNormal(std::size_t k) const
{
    const std::size_t n = course_.stations().size();
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at station
    // 0; station() takes the modulo.
    const Vec3 ahead = course_.station(k + 1).position - course_.station(k + n - 1).position;
    const Vec3 forward = ahead.normalized();
    // The order matters: side cross forward points up, the reverse would point into the ground.
    return course_.station(k).side.cross(forward).normalized();
}

TriangleMesh TrackMeshes::road() const
{
    MeshBuilder mesh(true);
    const std::size_t n = course_.stations().size();
    const double period = fittedPeriod(RoadLayout::kRoadTexturePeriod);
    const std::size_t startReach = std::size_t(RoadLayout::kStartPieceStations);
    // A gutter is left free on both sides of the half, so the outermost laterals land just inside
    // it and the other half's picture is kept out.
    const double uSpan = RoadLayout::kAtlasHalf - 2.0 * RoadLayout::kAtlasGutter;
    const std::size_t across = std::size(RoadLayout::kSectionLaterals);

    // One strip of cross-sections, sections `from`..`to` (indices may pass n),
    // with the texture half starting at `u0`.
    auto strip = [&](std::size_t from, std::size_t to, double u0) {
        std::vector<uint32_t> previous(across), current(across);
        for (std::size_t i = from; i <= to; ++i) {
            const std::size_t k = i % n;
            // Past the end of the lap the distance keeps counting, so v runs on smoothly.
            const double distance = sectionDistance(k) + (i >= n ? course_.length() : 0.0);
            const double v = distance / period;
            const Vec3 normal = surfaceNormal(k);
            for (std::size_t a = 0; a < across; ++a) {
                const double lateral = RoadLayout::kSectionLaterals[a];
                const double u = u0 + RoadLayout::kAtlasGutter +
                                 uSpan * (lateral + RoadLayout::kSurfaceHalfWidth) / (2.0 * RoadLayout::kSurfaceHalfWidth);
                // Each strip makes its own vertices, even where the two meet, since the same point
                // needs a different u in each half of the atlas.
                current[a] = mesh.vertex(sectionPoint(k, lateral), normal, u, v);
            }
            // Each quad is split along the diagonal from its inner corner at
            // this section to its outer corner at the next, which keeps the
            // racing lines a good way off every edge.
            if (i > from)
                for (std::size_t a = 0; a + 1 < across; ++a) {
                    // Both triangles use the edge from previous[a] to current[a + 1], so they
                    // share one diagonal and leave no gap.
                    facingTriangle(mesh, previous[a], previous[a + 1], current[a + 1], kUp);
                    facingTriangle(mesh, previous[a], current[a + 1], current[a], kUp);
                }
            previous = current;
        }
    };
    // The plain road from just after the start piece round to just before it,
    // then the start piece across the start line (section n - reach .. n + reach).
    strip(startReach, n - startReach, 0.0);
    // Station n lies one full lap along, where v is a whole number, so the start line falls on the
    // texture's edge. The strip's far end differs from the plain strip's beginning by whole
    // repeats and matches it.
    strip(n - startReach, n + startReach, RoadLayout::kAtlasHalf);
    return mesh.take();
}

Vec3 TrackMeshes::sectionPoint(std::size_t k, double lateral) const
{
    const std::size_t n = course_.stations().size();
    // The point is moved back towards the previous station by the lead. sectionDistance()
    // subtracts the same share of the spacing, so texture and position stay in step.
    return lerp(course_.lateralPoint(k + n - 1, lateral), course_.lateralPoint(k, lateral),
                1.0 - RoadLayout::kSectionLead);
}

double TrackMeshes::sectionDistance(std::size_t k) const
{
    // Negative for section 0, which lies just before the start line; road() adds the lap length
    // when it reaches that section at the end of a lap.
    return course_.station(k).distance - RoadLayout::kSectionLead * course_.spacing();
}

TriangleMesh TrackMeshes::border() const
{
    MeshBuilder mesh(true);
    const std::size_t n = course_.stations().size();
    const double period = fittedPeriod(RoadLayout::kWallTexturePeriod);
    const double faceV = RoadLayout::kWallFaceShare;

    for (const double sign : {-1.0, 1.0}) {
        const double inner = sign * RoadLayout::kHalfWidth;
        const double outer = sign * (RoadLayout::kHalfWidth + RoadLayout::kWallThickness);
        uint32_t prev[6] = {};
        for (const std::size_t i : wallStations()) {
            const std::size_t k = i % n;
            const TrackCourse::Station& st = course_.station(k);
            // At the closing station u is the full number of repeats instead of 0; otherwise the
            // last segment would squeeze the whole lap's texture into itself, backwards.
            const double u = (i >= n ? course_.length() : st.distance) / period;
            const Vec3 lift{0.0, RoadLayout::kWallHeight, 0.0};
            const Vec3 sink{0.0, -RoadLayout::kWallFooting, 0.0};
            const Vec3 innerBase = course_.lateralPoint(k, inner);
            const Vec3 outerBase = course_.lateralPoint(k, outer);
            // On the positive side the road lies against `side`, on the negative side along it.
            const Vec3 towardsRoad = st.side * -sign;
            uint32_t cur[6];
            // Six vertices for four positions: the faces and the cap meet at the top edges but
            // need their own normals and v. Faces run from v 0 at the top to the face share at the
            // foot, and the cap takes the rest up to 1.
            cur[0] = mesh.vertex(innerBase + lift, towardsRoad, u, 0.0);
            cur[1] = mesh.vertex(innerBase + sink, towardsRoad, u, faceV);
            cur[2] = mesh.vertex(innerBase + lift, kUp, u, faceV);
            cur[3] = mesh.vertex(outerBase + lift, kUp, u, 1.0);
            cur[4] = mesh.vertex(outerBase + lift, -towardsRoad, u, 0.0);
            cur[5] = mesh.vertex(outerBase + sink, -towardsRoad, u, faceV);
            // The first section only fills `prev`; there is nothing to join it to yet.
            if (i > 0) {
                facingQuad(mesh, prev[0], prev[1], cur[1], cur[0], towardsRoad);
                facingQuad(mesh, prev[2], prev[3], cur[3], cur[2], kUp);
                facingQuad(mesh, prev[4], prev[5], cur[5], cur[4], -towardsRoad);
            }
            std::copy(cur, cur + 6, prev);
        }
    }
    return mesh.take();
}

TriangleMesh TrackMeshes::collisionBorder() const
{
    MeshBuilder mesh(false);
    const std::size_t n = course_.stations().size();
    for (const double sign : {-1.0, 1.0}) {
        uint32_t prevTop = 0, prevBottom = 0;
        for (const std::size_t i : wallStations()) {
            const std::size_t k = i % n;
            const TrackCourse::Station& st = course_.station(k);
            // The sheet stands on the line of the visible inner face and uses the same stations,
            // so both follow the same chords through a bend.
            const Vec3 base = course_.lateralPoint(k, sign * RoadLayout::kHalfWidth);
            const Vec3 towardsRoad = st.side * -sign;
            const uint32_t top = mesh.vertex(base + Vec3{0.0, RoadLayout::kCollisionAbove, 0.0}, towardsRoad);
            const uint32_t bottom = mesh.vertex(base - Vec3{0.0, RoadLayout::kCollisionBelow, 0.0}, towardsRoad);
            if (i > 0)
                facingQuad(mesh, prevTop, prevBottom, bottom, top, towardsRoad);
            // The vertices are kept by index, so neighbouring quads share them. Both indices start
            // afresh for the other edge, and the two sheets are not connected.
            prevTop = top;
            prevBottom = bottom;
        }
    }
    return mesh.take();
}

std::vector<Vec3> TrackMeshes::racingLine(double lateral) const
{
    std::vector<Vec3> points;
    points.reserve(course_.stations().size());
    // The first point is not repeated at the end, so whoever follows the line has to wrap from the
    // last point to the first.
    for (std::size_t k = 0; k < course_.stations().size(); ++k)
        points.push_back(course_.lateralPoint(k, lateral));
    return points;
}
