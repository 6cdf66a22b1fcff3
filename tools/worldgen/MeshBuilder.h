#pragma once

#include "octree/TriangleMesh.h"
#include "worldgen/Pose.h"
#include "worldgen/Vec3.h"

#include <cstdint>
#include <vector>

// Collects triangles for one mesh. Faces are wound counter-clockwise seen
// from their front (the side the game lights and does not cull); the
// "oriented" helpers turn a face so that its front looks away from a point
// inside the solid, which keeps hand-built solids consistent.
class MeshBuilder {
public:
    explicit MeshBuilder(bool textured = false) { mesh_.textured = textured; }

    // Every later part is placed by `pose` (rotation and translation).
    void setPose(const Pose& pose) { pose_ = pose; }
    const Pose& pose() const { return pose_; }

    // A shared vertex (for smooth surfaces); position and normal are placed by the pose.
    uint32_t vertex(const Vec3& position, const Vec3& normal, double u = 0.0, double v = 0.0);
    // A face of three shared vertices, in the given winding.
    void triangle(uint32_t a, uint32_t b, uint32_t c);

    // A flat-shaded triangle with its own vertices; its normal follows the winding.
    void flatTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    void flatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const double uv[6]);
    // A flat-shaded quad a b c d (two triangles a b c and a c d).
    void flatQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
    // The same, front facing away from `inside`.
    void orientedTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& inside);
    void orientedQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& inside);

    // An axis-aligned box between two corners; without its bottom face where
    // it sits on something else and the face could never be seen.
    void box(const Vec3& low, const Vec3& high, bool withBottom = true);
    // A solid between consecutive rings of equal size (convex cross-sections),
    // with optional caps at the first and last ring.
    void loft(const std::vector<std::vector<Vec3>>& rings, bool capFirst = true, bool capLast = true);
    // A truncated cone from `a` (radius ra) to `b` (radius rb) with `sides` faces.
    void cylinder(const Vec3& a, const Vec3& b, double ra, double rb, int sides, bool caps = true);
    // A flat plate of thickness `thickness` over the convex outline `outline`
    // (in the plane y = 0 of the current pose), lifted by `y`.
    void plate(const std::vector<Vec3>& outline, double y, double thickness);

    // Texture coordinates for every vertex so far from a projection onto
    // the x-z plane: u across x in [minX, maxX], v along z in [minZ, maxZ].
    void projectTopDown(double minX, double maxX, double minZ, double maxZ);

    const TriangleMesh& mesh() const { return mesh_; }
    TriangleMesh take() { return std::move(mesh_); }

private:
    uint32_t rawVertex(const Vec3& position, const Vec3& normal, double u, double v);

    TriangleMesh mesh_;
    Pose pose_;
};
