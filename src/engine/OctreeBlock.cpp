#include "engine/OctreeBlock.h"

#include <cstdio>
#include <utility>

namespace {

// The header, sizes and every index, against a block whose length is known.
class OctreeValidator {
public:
    explicit OctreeValidator(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    bool valid() const
    {
        return headerFits() && sizesFit() && nodesAreATree() && faceRangesFit() && vertexIndicesFit();
    }

private:
    const octree& header() const { return *reinterpret_cast<const octree*>(bytes_.data()); }
    const octree_node& node(uint32_t index) const { return (&header().rootnode)[index]; }

    bool headerFits() const
    {
        if (bytes_.size() < sizeof(octree))
            return false;
        const octree& h = header();
        return (h.magicWord == kUntexturedOctreeMagic || h.magicWord == kTexturedOctreeMagic) && h.nodeCount >= 1 &&
               h.nodeCount <= kMaxOctreeNodes;
    }

    bool sizesFit() const
    {
        const octree& h = header();
        const uint64_t floats = h.magicWord == kTexturedOctreeMagic ? kTexturedFloatsPerVertex : kUntexturedFloatsPerVertex;
        const uint64_t needed = kOctreeHeaderBytes + uint64_t(h.nodeCount) * kOctreeNodeBytes +
                                floats * sizeof(float) * h.vertexCount + uint64_t(h.rootnode.faceCount) * kOctreeFaceBytes;
        return bytes_.size() >= needed;
    }

    // Every child index names a node, and no node is reached twice from the
    // root, so every walk from the root ends.
    bool nodesAreATree() const
    {
        const uint32_t count = header().nodeCount;
        std::vector<bool> reached(count, false);
        std::vector<uint32_t> pending{0};
        reached[0] = true;
        while (!pending.empty()) {
            const octree_node& n = node(pending.back());
            pending.pop_back();
            if (octreeNodeIsLeaf(n))
                continue;
            for (int k = 0; k < 8; ++k) {
                const uint16_t child = octreeChild(n, k);
                if (child >= count || reached[child])
                    return false;
                reached[child] = true;
                pending.push_back(child);
            }
        }
        return true;
    }

    bool faceRangesFit() const
    {
        const uint64_t faces = header().rootnode.faceCount;
        for (uint32_t i = 0; i < header().nodeCount; ++i)
            if (uint64_t(node(i).firstFace) + node(i).faceCount > faces)
                return false;
        return true;
    }

    bool vertexIndicesFit() const
    {
        const octree& h = header();
        const uint32_t floats = h.magicWord == kTexturedOctreeMagic ? kTexturedFloatsPerVertex : kUntexturedFloatsPerVertex;
        const std::size_t offset = kOctreeHeaderBytes + std::size_t(h.nodeCount) * kOctreeNodeBytes +
                                   std::size_t(h.vertexCount) * floats * sizeof(float);
        const uint32_t* indices = reinterpret_cast<const uint32_t*>(bytes_.data() + offset);
        const std::size_t indexCount = std::size_t(h.rootnode.faceCount) * 3;
        for (std::size_t i = 0; i < indexCount; ++i)
            if (indices[i] >= h.vertexCount)
                return false;
        return true;
    }

    const std::vector<uint8_t>& bytes_;
};

}  // namespace

std::optional<OctreeBlock> OctreeBlock::fromBytes(std::vector<uint8_t> bytes)
{
    if (!OctreeValidator(bytes).valid())
        return std::nullopt;
    return OctreeBlock(std::move(bytes));
}

std::string OctreeBlock::describe(const std::string& name) const
{
    char counts[96];
    std::snprintf(counts, sizeof counts, "NodeCount:%i\tVertexCount:%i\tFaceCount:%i\n", static_cast<int>(nodeCount()),
                  static_cast<int>(vertexCount()), static_cast<int>(faceCount()));
    return "Octree:\tName:" + name + "\t" + counts;
}
