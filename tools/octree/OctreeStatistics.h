#pragma once

#include "engine/OctreeBlock.h"

#include <cstdint>
#include <string>

// Shape of a loaded octree, for judging how well it will cull and collide.
struct OctreeStatistics {
    uint32_t depth = 0;             // levels below the root of the deepest node
    uint32_t leafCount = 0;         // nodes without children
    uint32_t emptyNodeCount = 0;    // nodes without faces
    uint32_t minLeafFaces = 0;      // fewest faces of a non-empty leaf
    double meanLeafFaces = 0.0;     // mean faces of the non-empty leaves
    uint32_t maxLeafFaces = 0;      // most faces of a leaf
};

// The statistics of a validated block, walking the tree from the root.
OctreeStatistics computeOctreeStatistics(const OctreeBlock& block);

// The statistics as one line of tab-separated "Key:value" fields, like the
// mesh's own description.
std::string formatOctreeStatistics(const OctreeStatistics& statistics);
