/*
 * Turns raw bytes into a mesh block only if they pass a chain of checks, and describes a block as
 * one line of text. The checks go from the header to the sizes, the nodes and finally the vertex
 * indices, and later ones read memory that earlier ones have shown to lie within the bytes. The
 * first failure ends the chain, and its reason is handed to the caller in place of a block.
 */
#include "engine/OctreeBlock.h"

#include "platform/Formatted.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

// The header, sizes and every index, against a block whose length is known.
// A failed check leaves its reason behind, naming the value that is wrong, so
// that whoever made the file can find the fault.
class OctreeValidator {
public:
    // Keeps a reference, so the bytes must outlive the validator and stay unmoved while it works.
    explicit OctreeValidator(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // The order matters: && stops at the first failure, so no node is read before sizesFit has
    // passed, and problem_ holds the reason of that one check.
    bool valid()
    {
        return headerFits() && sizesFit() && nodesAreATree() && faceRangesFit() && childrenSplitTheirParents() &&
               vertexIndicesFit();
    }

    const std::string& problem() const { return problem_; }

private:
    // May only be used once headerFits has compared the length with sizeof(octree).
    const octree& header() const { return *reinterpret_cast<const octree*>(bytes_.data()); }
    // The root is the first entry of a contiguous node table, so the index must be below nodeCount
    // and sizesFit must have passed.
    const octree_node& node(uint32_t index) const { return (&header().rootnode)[index]; }

    bool fail(std::string reason)
    {
        problem_ = std::move(reason);
        return false;
    }

    bool headerFits()
    {
        if (bytes_.size() < sizeof(octree))
            return fail(formatted("it has %zu bytes, fewer than the %zu of the header and the root node",
                                  bytes_.size(), sizeof(octree)));
        const octree& h = header();
        if (h.magicWord != kUntexturedOctreeMagic && h.magicWord != kTexturedOctreeMagic)
            return fail(formatted("its magic word is 0x%08" PRIx32 ", not 0x%08" PRIx32 " or 0x%08" PRIx32,
                                  h.magicWord, kUntexturedOctreeMagic, kTexturedOctreeMagic));
        if (h.nodeCount < 1 || h.nodeCount > kMaxOctreeNodes)
            return fail(formatted("its node count %" PRIu32 " is outside 1 to %" PRIu32, h.nodeCount,
                                  kMaxOctreeNodes));
        return true;
    }

    bool sizesFit()
    {
        const octree& h = header();
        const uint64_t floats = h.magicWord == kTexturedOctreeMagic ? kTexturedFloatsPerVertex : kUntexturedFloatsPerVertex;
        // Summed in 64 bits because 32-bit counts can overflow: 400,000,000 vertices with 12 bytes
        // of position alone already need 4.8 billion bytes. Bytes beyond the needed size are
        // accepted.
        const uint64_t needed = kOctreeHeaderBytes + uint64_t(h.nodeCount) * kOctreeNodeBytes +
                                floats * sizeof(float) * h.vertexCount + uint64_t(h.rootnode.faceCount) * kOctreeFaceBytes;
        if (bytes_.size() < needed)
            return fail(formatted("it has %zu bytes, fewer than the %" PRIu64 " its node count %" PRIu32
                                  ", vertex count %" PRIu32 " and face count %" PRIu32 " call for",
                                  bytes_.size(), needed, h.nodeCount, h.vertexCount, h.rootnode.faceCount));
        return true;
    }

    // Every child index names a node, no node is reached twice from the root
    // and no branch is deeper than the limit, so every walk from the root ends
    // within a bounded recursion.
    bool nodesAreATree()
    {
        const uint32_t count = header().nodeCount;
        std::vector<bool> reached(count, false);
        // An explicit stack keeps a very deep tree in the file from exhausting the call stack
        // during the check itself.
        std::vector<std::pair<uint32_t, uint32_t>> pending{{0, 0}};  // node, depth
        // Marking the root up front makes a child index of 0 fail as a second visit, which rules
        // out loops back to the root.
        reached[0] = true;
        while (!pending.empty()) {
            const auto [index, depth] = pending.back();
            pending.pop_back();
            const octree_node& n = node(index);
            if (octreeNodeIsLeaf(n))
                continue;
            // The root has depth 0, so a node at depth kMaxOctreeDepth passes only as a leaf.
            if (depth >= kMaxOctreeDepth)
                return fail(formatted("its tree is deeper than %" PRIu32 " levels", kMaxOctreeDepth));
            for (int k = 0; k < 8; ++k) {
                const uint16_t child = octreeChild(n, k);
                if (child >= count)
                    return fail(formatted("node %" PRIu32 " names child %u, but the mesh has %" PRIu32 " nodes",
                                          index, unsigned(child), count));
                if (reached[child])
                    return fail(formatted("node %u is reached twice from the root", unsigned(child)));
                // Marked when queued, not when popped, so two siblings naming the same child are
                // caught and no more than nodeCount nodes are ever queued.
                reached[child] = true;
                pending.push_back({child, depth + 1});
            }
        }
        return true;
    }

    // The non-empty children of every node split its face range into
    // consecutive pieces, each face once. Without this a file could make
    // every node repeat the whole mesh and multiply the work of each walk.
    bool childrenSplitTheirParents()
    {
        for (uint32_t i = 0; i < header().nodeCount; ++i) {
            const octree_node& parent = node(i);
            if (!octreeNodeIsLeaf(parent) && !childrenTile(parent))
                return fail(formatted("the children of node %" PRIu32 " do not split its %" PRIu32
                                      " faces between them",
                                      i, parent.faceCount));
        }
        return true;
    }

    bool childrenTile(const octree_node& parent) const
    {
        std::array<std::pair<uint32_t, uint32_t>, 8> ranges{};  // firstFace, faceCount
        std::size_t used = 0;
        for (int k = 0; k < 8; ++k) {
            // The tree check only follows the root's descendants; a node it
            // never reaches may still name a child past the table.
            const uint16_t index = octreeChild(parent, k);
            if (index >= header().nodeCount)
                return false;
            const octree_node& child = node(index);
            // Empty children are left out, so where their firstFace points does not matter here.
            if (child.faceCount != 0)
                ranges[used++] = {child.firstFace, child.faceCount};
        }
        // Sorting by first face lets the children come in any order. For a parent with 6 faces
        // from face 10, children (14, 2) and (10, 4) sort so that next goes 10, 14, 16 and the
        // check passes; (10, 4) and (13, 3) fail, as 13 is not 14.
        std::sort(ranges.begin(), ranges.begin() + used);
        uint64_t next = parent.firstFace;
        for (std::size_t r = 0; r < used; ++r) {
            if (ranges[r].first != next)
                return false;
            next += ranges[r].second;
        }
        // Catches pieces that stop short of the parent's end or run past it. If all children are
        // empty, only a parent without faces passes.
        return next == uint64_t(parent.firstFace) + parent.faceCount;
    }

    bool faceRangesFit()
    {
        // The root's face count is the mesh's total. As the root is tested too, its own firstFace
        // must be 0.
        const uint64_t faces = header().rootnode.faceCount;
        for (uint32_t i = 0; i < header().nodeCount; ++i)
            if (uint64_t(node(i).firstFace) + node(i).faceCount > faces)
                return fail(formatted("node %" PRIu32 " holds %" PRIu32 " faces from face %" PRIu32
                                      ", past the mesh's %" PRIu64 " faces",
                                      i, node(i).faceCount, node(i).firstFace, faces));
        return true;
    }

    bool vertexIndicesFit()
    {
        const octree& h = header();
        const uint32_t floats = h.magicWord == kTexturedOctreeMagic ? kTexturedFloatsPerVertex : kUntexturedFloatsPerVertex;
        // Indices follow the header, node table and vertices, the same layout that sizesFit
        // measured, so that check must come first.
        const std::size_t offset = kOctreeHeaderBytes + std::size_t(h.nodeCount) * kOctreeNodeBytes +
                                   std::size_t(h.vertexCount) * floats * sizeof(float);
        const uint32_t* indices = reinterpret_cast<const uint32_t*>(bytes_.data() + offset);
        const std::size_t indexCount = std::size_t(h.rootnode.faceCount) * 3;
        for (std::size_t i = 0; i < indexCount; ++i)
            if (indices[i] >= h.vertexCount)
                return fail(formatted("face %zu names vertex %" PRIu32 ", but the mesh has %" PRIu32 " vertices",
                                      i / 3, indices[i], h.vertexCount));
        return true;
    }

    const std::vector<uint8_t>& bytes_;
    std::string problem_;
};

}  // namespace

// On success `problem` is left untouched. The bytes are moved into the block only after
// validation, since the validator refers to them until then.
std::optional<OctreeBlock> OctreeBlock::fromBytes(std::vector<uint8_t> bytes, std::string* problem)
{
    OctreeValidator validator(bytes);
    if (!validator.valid()) {
        if (problem != nullptr)
            *problem = validator.problem();
        return std::nullopt;
    }
    return OctreeBlock(std::move(bytes));
}

std::string OctreeBlock::describe(const std::string& name) const
{
    // Three counts of up to 11 characters each and their labels take fewer than 70 bytes; the name
    // is joined separately, so its length is not limited by this buffer.
    char counts[96];
    std::snprintf(counts, sizeof counts, "NodeCount:%i\tVertexCount:%i\tFaceCount:%i\n", static_cast<int>(nodeCount()),
                  static_cast<int>(vertexCount()), static_cast<int>(faceCount()));
    return "Octree:\tName:" + name + "\t" + counts;
}
