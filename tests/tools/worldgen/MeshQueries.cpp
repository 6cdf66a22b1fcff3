/*
 * Answers geometric questions about a mesh block in two ways. Segment queries for the first hit go
 * through the octree from its root, and the downward queries are built on that one, each adding a
 * fixed direction or a retry. The rest loop over vertices or faces, reading corners through the
 * same two accessors, so they do not depend on the octree. Nothing is kept between calls and the
 * mesh is only read.
 */
#include "MeshQueries.h"

#include "engine/Octree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <tuple>

namespace {
constexpr float kGroundless = -10000.0f;

using Key = std::tuple<float, float, float>;

// Edges are matched by exact position and not by index, so faces that store their own copies of a
// corner still count as neighbours.
Key keyOf(const Vector3D& v)
{
    return {v.x, v.y, v.z};
}
}  // namespace

std::optional<Vector3D> MeshQueries::firstHit(const OctreeBlock& mesh, Vector3D start, Vector3D end)
{
    Vector3D hit;
    // The query takes pointers to three floats, so x, y and z must lie next to each other in
    // Vector3D. Node 0 is where the search starts.
    if (Octree::intersectOctreeNodeWithLine(mesh, 0, &start.x, &end.x, &hit.x))
        return hit;
    return std::nullopt;
}

std::optional<Vector3D> MeshQueries::below(const OctreeBlock& mesh, Vector3D from)
{
    return firstHit(mesh, from, {from.x, kGroundless, from.z});
}

std::optional<Vector3D> MeshQueries::groundBelow(const OctreeBlock& mesh, Vector3D from)
{
    constexpr float kNudge = 0.013f;
    // The exact point is tried first, then (0.013, 0.0091) and its opposite in x and z; the
    // unequal steps leave grid lines along either axis and 45 degree diagonals too.
    for (const float dx : {0.0f, kNudge, -kNudge})
        if (auto hit = below(mesh, {from.x + dx, from.y, from.z + dx * 0.7f}))
            return hit;
    return std::nullopt;
}

std::optional<Vector3D> MeshQueries::nearestHit(const OctreeBlock& mesh, Vector3D start, Vector3D end)
{
    // Moller-Trumbore, double precision, t within the segment.
    const double d[3] = {double(end.x) - start.x, double(end.y) - start.y, double(end.z) - start.z};
    // Any value above 1 means no hit yet, since accepted hits have t from 0 to 1.
    double best = 2.0;
    for (uint32_t f = 0; f < mesh.faceCount(); ++f) {
        Vector3D c[3];
        face(mesh, f, c);
        const double e1[3] = {double(c[1].x) - c[0].x, double(c[1].y) - c[0].y, double(c[1].z) - c[0].z};
        const double e2[3] = {double(c[2].x) - c[0].x, double(c[2].y) - c[0].y, double(c[2].z) - c[0].z};
        const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
        const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        // The segment is parallel to the face or the face has no area; dividing by det would be
        // meaningless. The sign of det is not tested, so both sides of a face can be hit.
        if (std::fabs(det) < 1e-12)
            continue;
        const double s[3] = {double(start.x) - c[0].x, double(start.y) - c[0].y, double(start.z) - c[0].z};
        const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
        const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
        const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
        const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
        if (u >= 0.0 && v >= 0.0 && u + v <= 1.0 && t >= 0.0 && t <= 1.0 && t < best)
            best = t;
    }
    if (best > 1.0)
        return std::nullopt;
    return Vector3D{float(start.x + best * d[0]), float(start.y + best * d[1]), float(start.z + best * d[2])};
}

Vector3D MeshQueries::vertex(const OctreeBlock& mesh, uint32_t index)
{
    const float* p = mesh.vertex(index);
    return {p[0], p[1], p[2]};
}

MeshQueries::Bounds MeshQueries::bounds(const OctreeBlock& mesh)
{
    // Inverted limits let the first vertex set both ends; a mesh without vertices returns them
    // unchanged, low above high.
    Bounds b{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
    for (uint32_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3D v = vertex(mesh, i);
        b.low = {std::min(b.low.x, v.x), std::min(b.low.y, v.y), std::min(b.low.z, v.z)};
        b.high = {std::max(b.high.x, v.x), std::max(b.high.y, v.y), std::max(b.high.z, v.z)};
    }
    return b;
}

void MeshQueries::face(const OctreeBlock& mesh, uint32_t face, Vector3D corners[3])
{
    // Widened before multiplying, so the offset cannot wrap at 32 bits.
    const uint32_t* idx = mesh.indices() + std::size_t(face) * 3;
    for (int c = 0; c < 3; ++c)
        corners[c] = vertex(mesh, idx[c]);
}

Vector3D MeshQueries::faceNormal(const OctreeBlock& mesh, uint32_t f)
{
    Vector3D c[3];
    face(mesh, f, c);
    const float ux = c[1].x - c[0].x, uy = c[1].y - c[0].y, uz = c[1].z - c[0].z;
    const float vx = c[2].x - c[0].x, vy = c[2].y - c[0].y, vz = c[2].z - c[0].z;
    // Corners (0,0,0), (0,0,1), (1,0,0) give (0,1,0), facing up; swapping the last two turns it
    // down.
    Vector3D n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A face without area keeps the zero vector instead of dividing by zero.
    if (length > 0.0f)
        n = {n.x / length, n.y / length, n.z / length};
    return n;
}

bool MeshQueries::closedAndConsistent(const OctreeBlock& mesh)
{
    // Each directed edge must appear once, and its reverse once.
    std::map<std::pair<Key, Key>, int> directed;
    for (uint32_t f = 0; f < mesh.faceCount(); ++f) {
        Vector3D c[3];
        face(mesh, f, c);
        for (int e = 0; e < 3; ++e)
            ++directed[{keyOf(c[e]), keyOf(c[(e + 1) % 3])}];
    }
    for (const auto& [edge, count] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        // A hole leaves an edge without its reverse; a neighbour wound the wrong way runs the same
        // direction twice, giving a count of 2. A mesh without faces passes.
        if (count != 1 || reverse == directed.end() || reverse->second != 1)
            return false;
    }
    return true;
}
