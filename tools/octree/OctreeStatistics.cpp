/*
 * Measures the shape of an octree by walking it from the root with an explicit stack, then prints
 * the figures as one line. Depth and empty nodes are taken over the whole tree, whereas the face
 * figures come from leaves that hold faces.
 */
#include "octree/OctreeStatistics.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int kChildrenPerNode = 8;

}  // namespace

OctreeStatistics computeOctreeStatistics(const OctreeBlock& block)
{
    OctreeStatistics statistics;
    uint64_t leafFaces = 0;
    uint32_t nonEmptyLeaves = 0;
    // The block is validated as a tree, so this walk visits each node once.
    std::vector<std::pair<uint32_t, uint32_t>> pending{{0, 0}};  // node, depth
    while (!pending.empty()) {
        // Copies the entry, since pop_back destroys the original.
        const auto [index, depth] = pending.back();
        pending.pop_back();
        const octree_node& node = block.node(index);
        statistics.depth = std::max(statistics.depth, depth);
        if (node.faceCount == 0)
            ++statistics.emptyNodeCount;
        if (!octreeNodeIsLeaf(node)) {
            for (int k = 0; k < kChildrenPerNode; ++k)
                pending.emplace_back(octreeChild(node, k), depth + 1);
            continue;
        }
        ++statistics.leafCount;
        if (node.faceCount == 0)
            continue;
        // The first non-empty leaf sets the minimum, because the initial 0 would otherwise win.
        // Leaves of 0, 10 and 20 faces give minimum 10 and mean 15.
        statistics.minLeafFaces = nonEmptyLeaves == 0 ? node.faceCount : std::min(statistics.minLeafFaces, node.faceCount);
        statistics.maxLeafFaces = std::max(statistics.maxLeafFaces, node.faceCount);
        leafFaces += node.faceCount;
        ++nonEmptyLeaves;
    }
    statistics.meanLeafFaces = nonEmptyLeaves == 0 ? 0.0 : double(leafFaces) / nonEmptyLeaves;
    return statistics;
}

std::string formatOctreeStatistics(const OctreeStatistics& statistics)
{
    // Five ten-digit counts, the mean and the labels stay below 150 characters, so nothing is cut
    // off.
    char text[256];
    std::snprintf(text, sizeof text,
                  "Shape:\tDepth:%u\tLeafCount:%u\tEmptyNodeCount:%u\tLeafFacesMin:%u\tLeafFacesMean:%.2f\t"
                  "LeafFacesMax:%u\n",
                  statistics.depth, statistics.leafCount, statistics.emptyNodeCount, statistics.minLeafFaces,
                  statistics.meanLeafFaces, statistics.maxLeafFaces);
    return text;
}
