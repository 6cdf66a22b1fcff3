#pragma once

#include "octree/ObjReader.h"
#include "octree/TriangleMesh.h"

#include <cstdint>
#include <vector>

// How far the builder subdivides.
struct OctreeBuildOptions {
    uint32_t maxFacesPerLeaf = 32;  // a node with more faces is split ...
    uint32_t maxDepth = 10;         // ... unless it is this many levels below the root
};

// The bytes of an octree mesh file holding `mesh`: faces sorted into nodes so
// that each node's range is the union of its children's, vertices and winding
// unchanged. The same input always gives the same bytes. Throws
// std::invalid_argument for a face that names a missing vertex.
std::vector<uint8_t> buildOctree(const TriangleMesh& mesh, const OctreeBuildOptions& options = {});
