/*
 * Builds solids from flat-shaded triangles that gather in one mesh. Boxes, plates, cylinders and
 * lofts work in local coordinates and pass their faces to the oriented helpers, which fix the
 * winding and hand over to flatTriangle. The pose is applied there, or in vertex for shared
 * vertices, and nowhere higher up, so a point is never placed twice. A pose affects only the parts
 * added after it is set.
 */
#include "worldgen/MeshBuilder.h"

#include <cmath>

namespace {
constexpr double kTwoPi = 6.28318530717958647692;

// The average of the ring's points, which lies inside a convex ring. The ring must not be empty,
// as its size is the divisor.
Vec3 ringCentre(const std::vector<Vec3>& ring)
{
    Vec3 sum;
    for (const Vec3& p : ring)
        sum += p;
    return sum / double(ring.size());
}

// Any unit vector at right angles to `axis`.
Vec3 perpendicularTo(const Vec3& axis)
{
    // The helper must not run nearly parallel to the axis, or the cross product would shrink
    // towards zero. The 0.9 limit assumes an axis of unit length.
    const Vec3 helper = std::fabs(axis.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    return axis.cross(helper).normalized();
}
}  // namespace

// Takes a position and normal that are already placed, stores them as floats and returns the index
// for use in triangle.
uint32_t MeshBuilder::rawVertex(const Vec3& position, const Vec3& normal, double u, double v)
{
    MeshVertex vertex{};
    vertex.position[0] = float(position.x);
    vertex.position[1] = float(position.y);
    vertex.position[2] = float(position.z);
    vertex.normal[0] = float(normal.x);
    vertex.normal[1] = float(normal.y);
    vertex.normal[2] = float(normal.z);
    vertex.texCoord[0] = float(u);
    vertex.texCoord[1] = float(v);
    mesh_.vertices.push_back(vertex);
    return uint32_t(mesh_.vertices.size() - 1);
}

uint32_t MeshBuilder::vertex(const Vec3& position, const Vec3& normal, double u, double v)
{
    return rawVertex(pose_.apply(position), pose_.rotate(normal).normalized(), u, v);
}

void MeshBuilder::triangle(uint32_t a, uint32_t b, uint32_t c)
{
    mesh_.faces.push_back({a, b, c});
}

void MeshBuilder::flatTriangle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const double uv[6] = {0, 0, 0, 0, 0, 0};
    flatTriangle(a, b, c, uv);
}

void MeshBuilder::flatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const double uv[6])
{
    const Vec3 pa = pose_.apply(a), pb = pose_.apply(b), pc = pose_.apply(c);
    const Vec3 normal = (pb - pa).cross(pc - pa).normalized();
    if (normal.length() == 0.0)
        return;  // a degenerate sliver adds nothing but trouble for the collision queries
    // Vertices are added only after the check above, so a skipped triangle leaves no unused ones
    // behind.
    const uint32_t ia = rawVertex(pa, normal, uv[0], uv[1]);
    const uint32_t ib = rawVertex(pb, normal, uv[2], uv[3]);
    const uint32_t ic = rawVertex(pc, normal, uv[4], uv[5]);
    triangle(ia, ib, ic);
}

void MeshBuilder::flatQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    flatTriangle(a, b, c);
    flatTriangle(a, c, d);
}

// Compares the normal with the direction from `inside` to the triangle's middle and swaps b and c
// if they disagree. With a = (0,0,0), b = (1,0,0), c = (0,0,1) and `inside` = (0,-1,0), the normal
// points down and the product is -1, so the swap turns the front upwards.
void MeshBuilder::orientedTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& inside)
{
    const Vec3 normal = (b - a).cross(c - a);
    if (normal.dot((a + b + c) / 3.0 - inside) < 0.0)
        flatTriangle(a, c, b);
    else
        flatTriangle(a, b, c);
}

void MeshBuilder::orientedQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& inside)
{
    orientedTriangle(a, b, c, inside);
    orientedTriangle(a, c, d, inside);
}

void MeshBuilder::box(const Vec3& low, const Vec3& high, bool withBottom)
{
    const Vec3 centre = (low + high) * 0.5;
    const Vec3 corner[8] = {{low.x, low.y, low.z},   {high.x, low.y, low.z},   {high.x, high.y, low.z},
                            {low.x, high.y, low.z},  {low.x, low.y, high.z},   {high.x, low.y, high.z},
                            {high.x, high.y, high.z}, {low.x, high.y, high.z}};
    // Corners 0 to 3 lie at low.z and 4 to 7 at high.z. Each row must go round its face's edge,
    // but may do so in either direction, because orientedQuad settles the winding.
    const int quads[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    constexpr int kBottomQuad = 2;  // the face at low.y
    for (int q = 0; q < 6; ++q)
        if (withBottom || q != kBottomQuad)
            orientedQuad(corner[quads[q][0]], corner[quads[q][1]], corner[quads[q][2]], corner[quads[q][3]], centre);
}

// Point i of one ring joins point i of the next, so the rings must match in size and starting
// point.
void MeshBuilder::loft(const std::vector<std::vector<Vec3>>& rings, bool capFirst, bool capLast)
{
    if (rings.size() < 2)
        return;
    const std::size_t n = rings.front().size();
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        // Each section has its own inner point, so a loft that bends still gets outward faces.
        const Vec3 inside = (ringCentre(rings[r]) + ringCentre(rings[r + 1])) * 0.5;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            orientedQuad(rings[r][i], rings[r][j], rings[r + 1][j], rings[r + 1][i], inside);
        }
    }
    const Vec3 middle = (ringCentre(rings.front()) + ringCentre(rings.back())) * 0.5;
    auto cap = [&](const std::vector<Vec3>& ring) {
        const Vec3 centre = ringCentre(ring);
        for (std::size_t i = 0; i < n; ++i)
            orientedTriangle(centre, ring[i], ring[(i + 1) % n], middle);
    };
    if (capFirst)
        cap(rings.front());
    if (capLast)
        cap(rings.back());
}

// The ends must differ, since the axis comes from their difference. A radius of zero draws its
// ring together into a point and makes a cone; the triangles left without area are dropped in
// flatTriangle.
void MeshBuilder::cylinder(const Vec3& a, const Vec3& b, double ra, double rb, int sides, bool caps)
{
    const Vec3 axis = (b - a).normalized();
    const Vec3 u = perpendicularTo(axis);
    const Vec3 v = axis.cross(u);
    std::vector<Vec3> ringA, ringB;
    for (int i = 0; i < sides; ++i) {
        const double angle = kTwoPi * i / sides;
        const Vec3 radial = u * std::cos(angle) + v * std::sin(angle);
        ringA.push_back(a + radial * ra);
        ringB.push_back(b + radial * rb);
    }
    loft({ringA, ringB}, caps, caps);
}

// The slab is centred on `y`: y = 2 and thickness 0.5 span 1.75 to 2.25. The outline's own y
// values are ignored.
void MeshBuilder::plate(const std::vector<Vec3>& outline, double y, double thickness)
{
    std::vector<Vec3> bottom, top;
    for (const Vec3& p : outline) {
        bottom.push_back({p.x, y - thickness * 0.5, p.z});
        top.push_back({p.x, y + thickness * 0.5, p.z});
    }
    loft({bottom, top});
}

// Reads the stored positions, so the bounds are in placed coordinates, not those of the current
// pose. Earlier texture coordinates are overwritten and vertices added later are not covered. With
// minX = -10 and maxX = 30, x = 0 gives u = 0.25.
void MeshBuilder::projectTopDown(double minX, double maxX, double minZ, double maxZ)
{
    for (MeshVertex& v : mesh_.vertices) {
        v.texCoord[0] = float((v.position[0] - minX) / (maxX - minX));
        v.texCoord[1] = float((v.position[2] - minZ) / (maxZ - minZ));
    }
}
