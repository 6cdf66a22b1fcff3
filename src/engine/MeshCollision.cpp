// The collision queries of a placed mesh. They need no GL context, only the
// mesh's data block and its placement, so the race's rules ask them of meshes
// that are never drawn.
#include "engine/MeshCollision.h"

#include "math/Intersection.h"
#include "math/RayTriangle.h"
#include "math/TriTriIntersection.h"
#include "math/glm.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>

// Marks a miss, since the result is a plain point with no flag beside it.
const Vector3D kNoLineHit = {FLT_MAX, FLT_MAX, FLT_MAX};

bool isNoLineHit(Vector3D point)
{
    // Exact comparison is enough: intersectLine returns the constant itself, with no arithmetic
    // done on it.
    return point.x == kNoLineHit.x && point.y == kNoLineHit.y && point.z == kNoLineHit.z;
}

namespace {

// The 3 × 3 rotation of a node's Euler angles (degrees), column-major.
void rotationOf(Vector3D angles, float rotation[9])
{
    float m[16];
    glmGenerateRotationMatrixFromAngles4fDeg(m, angles.x, angles.y, angles.z);
    // Column c of the 4 × 4 matrix starts at m[4 * c]; its fourth element and the fourth column
    // are dropped, so element (row 1, column 2) moves from m[9] to rotation[7].
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            rotation[3 * column + row] = m[4 * column + row];
}

// R·v + P.
void placePoint(const float rotation[9], const float* position, const float* v, float* out)
{
    glmMultVectorByMatrix3f(out, v, rotation);
    out[0] += position[0];
    out[1] += position[1];
    out[2] += position[2];
}

// The orthogonal base of a placement: the columns of R, the world directions
// of the mesh's own axes. Column-major storage holds them as rows already.
void baseOf(const float rotation[9], float base[3][3])
{
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            base[axis][k] = rotation[3 * axis + k];
}

// R back from an orthogonal base.
void rotationFromBase(const float base[3][3], float rotation[9])
{
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            rotation[3 * axis + k] = base[axis][k];
}

// The oriented box of a node at a placement.
void orientedBoxOf(const octree_node& n, const float rotation[9], const float* position, float centre[3], float half[3])
{
    float localCentre[3];
    // The half sizes stay in the mesh's own axes, as turning a box does not change them. Only the
    // centre is placed; the box's directions travel separately, as the base.
    octreeNodeCentreAndHalfSize(n, localCentre, half);
    placePoint(rotation, position, localCentre, centre);
}

// The three corners of a face at a placement, widened to doubles.
void placedFaceCorners(const OctreeBlock& mesh, uint32_t face, const float rotation[9], const float* position,
                       double corners[3][3])
{
    // Three indices a face: face 5 starts at index 15.
    const uint32_t* indices = mesh.indices() + std::size_t(face) * 3;
    for (int corner = 0; corner < 3; ++corner) {
        float placed[3];
        placePoint(rotation, position, mesh.vertex(indices[corner]), placed);
        for (int k = 0; k < 3; ++k)
            corners[corner][k] = placed[k];
    }
}

// Tries the faces of two leaves pair by pair and stops at the first that meet, so face order
// decides which pair is reported. Two leaves of 8 and 10 faces cost up to 80 tests. The result is
// written only on a hit, and `intersects` is left to intersectMeshes.
bool leafFacesIntersect(const OctreeBlock& mesh, const octree_node& n, const float* position, const float rotation[9],
                        const OctreeBlock& other, const octree_node& m, const float* otherPosition,
                        const float otherRotation[9], TriangleIntersectionInfo* info)
{
    for (uint32_t i = n.firstFace; i < n.firstFace + n.faceCount; ++i) {
        double a[3][3];
        placedFaceCorners(mesh, i, rotation, position, a);
        for (uint32_t j = m.firstFace; j < m.firstFace + m.faceCount; ++j) {
            double b[3][3];
            placedFaceCorners(other, j, otherRotation, otherPosition, b);
            int coplanar = 0;
            // Coplanar faces leave the segment unwritten; it then reads as zeros.
            double source[3] = {}, target[3] = {};
            if (tri_tri_intersection_test_3d(a[0], a[1], a[2], b[0], b[1], b[2], &coplanar, source, target) != 1)
                continue;
            info->intersectingFaceNumber = i;
            info->otherIntersectingFaceNumber = j;
            info->intersectionLineStart = MakeVector3D(float(source[0]), float(source[1]), float(source[2]));
            info->intersectionLineEnd = MakeVector3D(float(target[0]), float(target[1]), float(target[2]));
            info->coplanar = coplanar != 0;
            return true;
        }
    }
    return false;
}

}  // namespace

// Moves the segment into the mesh's frame instead of placing the mesh, so the stored boxes and
// vertices are used as they are. The hit is returned in that same frame: it is neither turned back
// nor shifted by the placement's position.
Vector3D intersectLine(const CollisionMesh& mesh, const Body& placement, Vector3D startPoint, Vector3D endPoint)
{
    const Vector3D position = placement.position();
    const Vector3D angles = placement.rotation();
    float start[3], end[3];
    // For a mesh at (10, 0, 0), a start at (12, 1, 0) becomes (2, 1, 0). This comes before the
    // rotation because placing turns first and then shifts, and the inverse undoes the steps in
    // reverse.
    glmSubtractVector3f(start, &startPoint.x, &position.x);
    glmSubtractVector3f(end, &endPoint.x, &position.x);
    // An unturned mesh skips the matrix work, and its segment keeps the exact subtracted values.
    if (angles.x != 0 || angles.y != 0 || angles.z != 0) {
        // Into the mesh's frame with the inverse of the placement's rotation:
        // for a rotation matrix, its transpose.
        float rotation[9], inverse[9];
        rotationOf(angles, rotation);
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                inverse[3 * column + row] = rotation[3 * row + column];
        // Copies, since start and end are overwritten with the turned points.
        const float s[3] = {start[0], start[1], start[2]};
        const float e[3] = {end[0], end[1], end[2]};
        glmMultVectorByMatrix3f(start, s, inverse);
        glmMultVectorByMatrix3f(end, e, inverse);
    }
    Vector3D hit;
    if (intersectMeshNodeWithLine(mesh.octree(), 0, start, end, &hit.x))
        return hit;
    return kNoLineHit;
}

// Walks the tree depth first and stops at the first face hit. The order of children and faces
// decides which one that is, not its distance from the start. `intersectionPoint` is written only
// when the result is true.
bool intersectMeshNodeWithLine(const OctreeBlock& octree, int32_t nodeNum, const float* startPoint, const float* endPoint,
                               float* intersectionPoint)
{
    const octree_node& n = octree.node(uint32_t(nodeNum));
    if (n.faceCount == 0)
        return false;
    float centre[3], half[3];
    octreeNodeCentreAndHalfSize(n, centre, half);
    // Rejects the whole subtree when the segment misses the node's box, which keeps the search
    // from visiting every face.
    if (!SegmentIntersectsAABB(startPoint, endPoint, centre, half))
        return false;
    if (!octreeNodeIsLeaf(n)) {
        // An inner node leaves its faces to its leaves; testing them here as well would repeat the
        // work at each level.
        for (int k = 0; k < kOctreeChildren; ++k)
            if (intersectMeshNodeWithLine(octree, octreeChild(n, k), startPoint, endPoint, intersectionPoint))
                return true;
        return false;
    }
    // The whole segment, not a unit vector.
    float direction[3];
    glmSubtractVector3f(direction, endPoint, startPoint);
    for (uint32_t face = n.firstFace; face < n.firstFace + n.faceCount; ++face) {
        const uint32_t* corners = octree.indices() + std::size_t(face) * 3;
        const float* a = octree.vertex(corners[0]);
        const float* b = octree.vertex(corners[1]);
        const float* c = octree.vertex(corners[2]);
        float normal[3];
        glmComputeTriangleNormalf(normal, a, b, c);
        // The ray-triangle test taken apart, so that the cheap box filter can
        // skip the arccosines of faces the ray's plane point is far from.
        float planePoint[3];
        // A negative result from the plane test rejects the face. The tests run from cheap to
        // costly, and the point is only meaningful to the later two once the first has passed.
        if (glmRayPlaneIntersectionf(startPoint, direction, a, normal, planePoint) < 0.0f ||
            glmIsPointFarOutsideTriangle3f(planePoint, a, b, c) || !glmIsPointInTriangle3f(planePoint, a, b, c))
            continue;
        std::copy(planePoint, planePoint + 3, intersectionPoint);
        return true;
    }
    return false;
}

TriangleIntersectionInfo intersectMeshes(const CollisionMesh& mesh, const Body& placement,
                                         const CollisionMesh& otherMesh, const Body& otherPlacement)
{
    const Vector3D position = placement.position();
    const Vector3D otherPosition = otherPlacement.position();
    float rotation[9], otherRotation[9];
    // Each rotation is worked out once here and handed down as a base, so the recursion does no
    // trigonometry.
    rotationOf(placement.rotation(), rotation);
    rotationOf(otherPlacement.rotation(), otherRotation);
    float base[3][3], otherBase[3][3];
    baseOf(rotation, base);
    baseOf(otherRotation, otherBase);
    TriangleIntersectionInfo info;
    // The leaves fill the face numbers and the segment through the pointer; the returned flag is
    // stored last. Both searches begin at the root, node 0.
    info.intersects = intersectMeshNodeWithMeshNode(mesh.octree(), 0, &position.x, base, otherMesh.octree(), 0,
                                                    &otherPosition.x, otherBase, &info);
    return info;
}

// Descends both trees together and compares the oriented boxes of one node pair at each step.
// Positions and bases pass down unchanged, since nodes share their mesh's placement. The first hit
// ends the search, and a miss leaves `intersectionInfo` untouched.
bool intersectMeshNodeWithMeshNode(const OctreeBlock& octree, int32_t nodeNum, const float* position,
                                   const float orthogonalBase[3][3], const OctreeBlock& otherOctree,
                                   int32_t otherNodeNum, const float* otherPosition,
                                   const float otherOrthogonalBase[3][3], TriangleIntersectionInfo* intersectionInfo)
{
    const octree_node& n = octree.node(uint32_t(nodeNum));
    const octree_node& m = otherOctree.node(uint32_t(otherNodeNum));
    // A node without faces cannot hit anything, so its box is not even placed.
    if (n.faceCount == 0 || m.faceCount == 0)
        return false;
    float rotation[9], otherRotation[9];
    // The same rotation in two layouts: the box test takes the base, while placing points takes
    // the column-major matrix.
    rotationFromBase(orthogonalBase, rotation);
    rotationFromBase(otherOrthogonalBase, otherRotation);
    float centre[3], half[3], otherCentre[3], otherHalf[3];
    orientedBoxOf(n, rotation, position, centre, half);
    orientedBoxOf(m, otherRotation, otherPosition, otherCentre, otherHalf);
    // Boxes that stay apart rule out all face pairs below these two nodes.
    if (!OBBIntersectsOBB(centre, half, orthogonalBase, otherCentre, otherHalf, otherOrthogonalBase))
        return false;

    const bool leaf = octreeNodeIsLeaf(n);
    const bool otherLeaf = octreeNodeIsLeaf(m);
    if (leaf && otherLeaf)
        return leafFacesIntersect(octree, n, position, rotation, otherOctree, m, otherPosition, otherRotation,
                                  intersectionInfo);
    // Down this mesh to its leaves first, only then down the other.
    for (int k = 0; k < kOctreeChildren; ++k) {
        // Exactly one side goes down per call. For two roots with leaf children the pairs run root
        // and root, child and root, then child and child, where the faces are tested. Once this
        // mesh is at a leaf it stays there while the other descends.
        const bool hit = leaf ? intersectMeshNodeWithMeshNode(octree, nodeNum, position, orthogonalBase, otherOctree,
                                                              octreeChild(m, k), otherPosition, otherOrthogonalBase,
                                                              intersectionInfo)
                              : intersectMeshNodeWithMeshNode(octree, octreeChild(n, k), position, orthogonalBase,
                                                              otherOctree, otherNodeNum, otherPosition,
                                                              otherOrthogonalBase, intersectionInfo);
        if (hit)
            return true;
    }
    return false;
}
