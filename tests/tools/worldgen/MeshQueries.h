#pragma once

#include "engine/OctreeBlock.h"
#include "math/Vector3D.h"

#include <optional>
#include <vector>

// Questions the tests ask of a mesh block, answered with the game's own
// octree line query where the game asks the same (hovering, bonus boxes,
// weapons), and by plain looping over the faces otherwise.
class MeshQueries {
public:
    struct Bounds {
        Vector3D low, high;
    };

    // The game's line query: the first surface the segment meets, or nothing.
    static std::optional<Vector3D> firstHit(const OctreeBlock& mesh, Vector3D start, Vector3D end);
    // The surface straight below `from` (down to y = -10000), as the ships look for the road.
    static std::optional<Vector3D> below(const OctreeBlock& mesh, Vector3D from);
    // The same for the landscape, where the tests' sample points may fall
    // exactly on a grid line: the game's face test can miss both faces of a
    // shared edge, so a miss is asked again a hair's breadth to the side.
    static std::optional<Vector3D> groundBelow(const OctreeBlock& mesh, Vector3D from);

    // The nearest surface along the segment from start to end (not beyond
    // it), by testing every face: for questions the game never asks.
    static std::optional<Vector3D> nearestHit(const OctreeBlock& mesh, Vector3D start, Vector3D end);

    static Bounds bounds(const OctreeBlock& mesh);
    static Vector3D vertex(const OctreeBlock& mesh, uint32_t index);
    // The three corners of face `face`, in stored order.
    static void face(const OctreeBlock& mesh, uint32_t face, Vector3D corners[3]);
    // The unit normal of face `face` from its winding, (B - A) x (C - A), as the game computes it.
    static Vector3D faceNormal(const OctreeBlock& mesh, uint32_t face);
    // True when every edge (by corner positions) is shared by exactly two faces
    // that run along it in opposite directions: a closed, consistently wound surface.
    static bool closedAndConsistent(const OctreeBlock& mesh);
};
