#pragma once

#include "engine/Body.h"
#include "engine/CollisionMesh.h"
#include "engine/OctreeBlock.h"
#include "math/Vector3D.h"

#include <cstdint>

// The answer of a mesh-against-mesh query.
struct TriangleIntersectionInfo {
    bool intersects = false;                   // a pair of crossing faces was found
    uint32_t intersectingFaceNumber = 0;       // the face of the mesh that was asked
    uint32_t otherIntersectingFaceNumber = 0;  // the face of the other mesh
    Vector3D intersectionLineStart{};          // one end of the crossing segment, world frame
    Vector3D intersectionLineEnd{};            // the other end
    bool coplanar = false;                     // the faces share a plane; no segment then
};

// The point a line query returns when it hits nothing: FLT_MAX in each component.
extern const Vector3D kNoLineHit;
// True when `point` is kNoLineHit: the line query found nothing.
bool isNoLineHit(Vector3D point);

// The first hit of the segment from `startPoint` to `endPoint` (world frame)
// with `mesh` placed at `placement`, in the mesh's frame, or kNoLineHit.
Vector3D intersectLine(const CollisionMesh& mesh, const Body& placement, Vector3D startPoint, Vector3D endPoint);
// Whether `mesh` at `placement` and `otherMesh` at `otherPlacement` touch, and by which faces.
TriangleIntersectionInfo intersectMeshes(const CollisionMesh& mesh, const Body& placement,
                                         const CollisionMesh& otherMesh, const Body& otherPlacement);

// Recursive line step in the mesh's frame; true on a hit, written to `intersectionPoint`.
bool intersectMeshNodeWithLine(const OctreeBlock& octree, int32_t nodeNum, const float* startPoint,
                               const float* endPoint, float* intersectionPoint);
// Recursive mesh step for node `nodeNum` of one placed mesh against node
// `otherNodeNum` of another; true on a hit, described in `intersectionInfo`.
bool intersectMeshNodeWithMeshNode(const OctreeBlock& octree, int32_t nodeNum, const float* position,
                                   const float orthogonalBase[3][3], const OctreeBlock& otherOctree,
                                   int32_t otherNodeNum, const float* otherPosition,
                                   const float otherOrthogonalBase[3][3], TriangleIntersectionInfo* intersectionInfo);
