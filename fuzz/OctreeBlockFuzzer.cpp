// Mesh files: the validation of OctreeBlock::fromBytes must leave every
// accepted block safe for the readers the engine runs over it.
#include "FuzzExpect.h"

#include "engine/OctreeBlock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Keeps the reads below from being optimised away, so the sanitizer sees them.
volatile float gSink;

// Every value of a face's three vertices, as the buffer upload and the
// collision tests read them.
float readFace(const OctreeBlock& mesh, uint32_t face)
{
    float sum = 0;
    for (uint32_t corner = 0; corner < 3; ++corner) {
        const float* vertex = mesh.vertex(mesh.indices()[std::size_t(face) * 3 + corner]);
        for (uint32_t k = 0; k < mesh.floatsPerVertex(); ++k)
            sum += vertex[k];
    }
    return sum;
}

// Recurses from `index` the way culling and the intersection walks do,
// reading the faces of every leaf; returns the faces reached.
uint64_t walk(const OctreeBlock& mesh, uint32_t index, uint32_t depth)
{
    fuzzExpect(depth <= kMaxOctreeDepth, "no walk recurses deeper than the limit");
    const octree_node& n = mesh.node(index);
    if (octreeNodeIsLeaf(n)) {
        for (uint32_t f = 0; f < n.faceCount; ++f)
            gSink = readFace(mesh, n.firstFace + f);
        return n.faceCount;
    }
    uint64_t faces = 0;
    for (int k = 0; k < 8; ++k) {
        const uint16_t child = octreeChild(n, k);
        fuzzExpect(child < mesh.nodeCount(), "every child index names a node");
        faces += walk(mesh, child, depth + 1);
    }
    fuzzExpect(faces == n.faceCount, "the leaves below a node hold exactly its faces");
    return faces;
}

// The overlay and statistics look at every node of the table, reached or not.
void readEveryNode(const OctreeBlock& mesh)
{
    for (uint32_t i = 0; i < mesh.nodeCount(); ++i) {
        const octree_node& n = mesh.node(i);
        fuzzExpect(uint64_t(n.firstFace) + n.faceCount <= mesh.faceCount(), "every face range fits the index array");
        gSink = n.aabbOriginX + n.aabbExtentZ;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const auto block = OctreeBlock::fromBytes(std::vector<uint8_t>(data, data + size));
    if (!block)
        return 0;
    fuzzExpect(block->indexArrayOffset() + block->indexArrayBytes() <= block->bytes().size(),
               "the arrays fit the block");
    readEveryNode(*block);
    walk(*block, 0, 0);
    fuzzExpect(!block->describe("fuzz").empty(), "a block describes itself");
    return 0;
}
