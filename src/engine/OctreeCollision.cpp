// A drawn mesh answers the same collision queries as the rules' meshes, by
// the same code: every float operation of a query is in MeshCollision.cpp.
#include "engine/MeshCollision.h"
#include "engine/Octree.h"

// The mesh goes in twice, as collisionMesh() and as this object, and both points are handed on
// unchanged.
Vector3D Octree::intersectWithLineStart(Vector3D startPoint, Vector3D endPoint) const
{
    return intersectLine(collisionMesh(), *this, startPoint, endPoint);
}

// This mesh fills the first pair of arguments and otherOctree the second; each collision mesh must
// stay next to its own object.
TriangleIntersectionInfo Octree::intersectWithOctree(const Octree& otherOctree) const
{
    return intersectMeshes(collisionMesh(), *this, otherOctree.collisionMesh(), otherOctree);
}

// Takes a bare block, so no Octree object is needed. nodeNum indexes the block's node table, where
// 0 is the root.
bool Octree::intersectOctreeNodeWithLine(const OctreeBlock& octree, int32_t nodeNum, const float* startPoint,
                                         const float* endPoint, float* intersectionPoint)
{
    return intersectMeshNodeWithLine(octree, nodeNum, startPoint, endPoint, intersectionPoint);
}

// A block holds no placement, so each mesh's position and base come in beside it. The two node
// numbers are separate, so the trees can be entered at different nodes.
bool Octree::intersectOctreeNodeWithOctreeNode(const OctreeBlock& octree, int32_t nodeNum, const float* position,
                                               const float orthogonalBase[3][3], const OctreeBlock& otherOctree,
                                               int32_t otherNodeNum, const float* otherPosition,
                                               const float otherOrthogonalBase[3][3],
                                               TriangleIntersectionInfo* intersectionInfo)
{
    return intersectMeshNodeWithMeshNode(octree, nodeNum, position, orthogonalBase, otherOctree, otherNodeNum,
                                         otherPosition, otherOrthogonalBase, intersectionInfo);
}
