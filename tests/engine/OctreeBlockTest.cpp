/*
 * Builds small octree files in memory and checks which ones OctreeBlock::fromBytes accepts, where
 * it finds their arrays and how it words a refusal. The helpers return either an OctreeFileWriter,
 * whose fields a test can change before bytes() lays them out, or finished bytes. Damage to a
 * field is therefore written out consistently, while damage to the bytes leaves the rest of the
 * file as it was. The file sizes and offsets expected here all follow from a 12-byte header, 48
 * bytes a node, 24 or 32 bytes a vertex and 12 bytes a face, in that order.
 */
#include "engine/OctreeBlock.h"

#include "support/OctreeFileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Every node in these tests gets these same two triples, parents and children alike, so no
// expected result here turns on how the nodes' boxes nest.
constexpr float kOrigin[3] = {0, 0, 0};
constexpr float kUnit[3] = {1, 1, 1};

// One leaf node holding two faces over four vertices: a unit square in z = 0.
OctreeFileWriter squareMesh()
{
    OctreeFileWriter mesh;
    mesh.nodes = {OctreeFileWriter::node(0, 2, kOrigin, kUnit)};
    // Six floats a vertex: the position, then the normal (0, 0, 1). The vertex count is not stored
    // here but follows from the number of floats and the magic word.
    mesh.vertexFloats = {0, 0, 0, 0, 0, 1,  1, 0, 0, 0, 0, 1,  1, 1, 0, 0, 0, 1,  0, 1, 0, 0, 0, 1};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// A root with eight children: faces 0..1 in child 1, the others empty.
OctreeFileWriter squareMeshWithChildren()
{
    OctreeFileWriter mesh = squareMesh();
    const uint16_t children[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The root keeps the whole range of faces while its children split it: child 1 takes both, and
    // the seven added below start at face 2, the end of the range, with none. The split check
    // depends on this, so a change to one child's range must be matched in the others.
    mesh.nodes = {OctreeFileWriter::node(0, 2, kOrigin, kUnit, children), OctreeFileWriter::node(0, 2, kOrigin, kUnit)};
    for (int k = 0; k < 7; ++k)
        mesh.nodes.push_back(OctreeFileWriter::node(2, 0, kOrigin, kUnit));
    return mesh;
}

// A chain `levels` deep: each inner node's first child holds every face, the
// other seven are empty leaves; the deepest leaf sits at depth `levels`.
OctreeFileWriter chainMesh(uint32_t levels)
{
    OctreeFileWriter mesh = squareMesh();
    // Index of the deepest node that holds the faces. It starts as the root, which squareMesh made
    // a leaf.
    uint16_t tip = 0;
    for (uint32_t level = 0; level < levels; ++level) {
        // Taken before anything is appended, so it is the index the next node will get. Each level
        // adds eight nodes: two levels put children 1 to 8 under the root and 9 to 16 under node
        // 1, 17 nodes in all.
        const uint16_t first = uint16_t(mesh.nodes.size());
        uint16_t children[8];
        for (uint16_t k = 0; k < 8; ++k)
            children[k] = uint16_t(first + k);
        // The former leaf is written over as an inner node with the same faces, and its first
        // child, appended next, becomes the new leaf.
        mesh.nodes[tip] = OctreeFileWriter::node(0, 2, kOrigin, kUnit, children);
        mesh.nodes.push_back(OctreeFileWriter::node(0, 2, kOrigin, kUnit));
        for (int k = 0; k < 7; ++k)
            mesh.nodes.push_back(OctreeFileWriter::node(2, 0, kOrigin, kUnit));
        tip = first;
    }
    return mesh;
}

TEST(OctreeBlockTest, ReadsBothLayoutsAtTheirOffsets)
{
    const auto plain = OctreeBlock::fromBytes(squareMesh().bytes());
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->textured());
    EXPECT_EQ(plain->floatsPerVertex(), 6u);
    EXPECT_EQ(plain->bytes().size(), 12u + 48u + 4u * 6u * 4u + 12u * 2u);  // exactly header, nodes, vertices, faces
    // 12 bytes of header and one node of 48. The four vertices of 24 bytes then put the indices at
    // 156.
    EXPECT_EQ(plain->vertexArrayOffset(), 60u);
    EXPECT_EQ(plain->indexArrayOffset(), 60u + 96u);
    // The y of the third corner, (1, 1, 0); a wrong offset or vertex size would most likely read
    // another value.
    EXPECT_EQ(plain->vertex(2)[1], 1.0f);
    EXPECT_EQ(plain->indices()[5], 3u);

    OctreeFileWriter texturedMesh = squareMesh();
    texturedMesh.magic = kTexturedOctreeMagic;
    // Changing the magic word alone is not enough: it makes each vertex eight floats wide, so the
    // array is replaced by one that carries texture coordinates in places 6 and 7.
    texturedMesh.vertexFloats = {0, 0, 0, 0, 0, 1, 0, 0,  1, 0, 0, 0, 0, 1, 1, 0,
                                 1, 1, 0, 0, 0, 1, 1, 1,  0, 1, 0, 0, 0, 1, 0, 1};
    const auto textured = OctreeBlock::fromBytes(texturedMesh.bytes());
    ASSERT_TRUE(textured);
    EXPECT_TRUE(textured->textured());
    EXPECT_EQ(textured->vertexArrayBytes(), 4u * 32u);
    EXPECT_EQ(textured->vertex(1)[6], 1.0f) << "texture u of vertex 1";
}

TEST(OctreeBlockTest, ThreeNodesOfTenVerticesPutTheArraysWhereTheFormatSays)
{
    OctreeFileWriter mesh;
    // Three nodes end at 12 + 3 * 48 = 156, and ten vertices of 24 bytes end at 396. Nodes 1 and 2
    // hang from no parent, and the file is still accepted.
    mesh.nodes = {OctreeFileWriter::node(0, 1, kOrigin, kUnit), OctreeFileWriter::node(0, 0, kOrigin, kUnit),
                  OctreeFileWriter::node(0, 0, kOrigin, kUnit)};
    mesh.vertexFloats.assign(10 * 6, 0.0f);
    // Names vertex 9, the last of the ten, so the highest permitted index is covered.
    mesh.indices = {0, 1, 9};
    const auto block = OctreeBlock::fromBytes(mesh.bytes());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->vertexArrayOffset(), 156u);
    EXPECT_EQ(block->indexArrayOffset(), 396u);
}

// Each case breaks one thing in a good file and expects the exact message. The text pins down
// which check refuses the file as well as the refusal, so reordering the checks in fromBytes can
// fail cases here.
TEST(OctreeBlockTest, RejectsEveryFileThatWouldLeadOutsideItsBlockAndSaysWhy)
{
    struct Case {
        const char* what;
        // A function and not stored bytes: each call starts from a fresh mesh, so damage done for
        // one case cannot reach another.
        std::function<std::vector<uint8_t>()> bytes;
        const char* problem;  // the clause that names the fault for the game's message
    };
    // Sizes are worked out from the counts: 200 vertices need 60 + 200 * 24 + 24 = 4884 bytes. The
    // textured magic reads the same 24 floats as three vertices, which leaves the file's size
    // right but vertex 3 out of range. In the overflow case 4294967295 + 2 wraps to 1 in 32 bits
    // and would pass for a range within two faces, so the sum must not be formed that way.
    const Case cases[] = {
        {"empty file", [] { return std::vector<uint8_t>{}; },
         "it has 0 bytes, fewer than the 60 of the header and the root node"},
        {"header only", [] { auto b = squareMesh().bytes(); b.resize(12); return b; },
         "it has 12 bytes, fewer than the 60 of the header and the root node"},
        {"wrong magic", [] { auto m = squareMesh(); m.magic = 0x12345678; return m.bytes(); },
         "its magic word is 0x12345678, not 0x6d616c62 or 0xdeadbeef"},
        {"magic in the other byte order (malb)", [] { auto m = squareMesh(); m.magic = 0x626c616d; return m.bytes(); },
         "its magic word is 0x626c616d, not 0x6d616c62 or 0xdeadbeef"},
        {"no nodes", [] { auto b = squareMesh().bytes(); b[4] = b[5] = b[6] = b[7] = 0; return b; },
         "its node count 0 is outside 1 to 65535"},
        {"truncated index array", [] { auto b = squareMesh().bytes(); b.pop_back(); return b; },
         "it has 179 bytes, fewer than the 180 its node count 1, vertex count 4 and face count 2 call for"},
        {"vertex count past the file", [] { auto b = squareMesh().bytes(); b[8] = 200; return b; },
         "it has 180 bytes, fewer than the 4884 its node count 1, vertex count 200 and face count 2 call for"},
        {"face count past the file", [] { auto m = squareMesh(); m.nodes[0].faceCount = 3; return m.bytes(); },
         "it has 180 bytes, fewer than the 192 its node count 1, vertex count 4 and face count 3 call for"},
        {"node count past the file", [] { auto b = squareMesh().bytes(); b[4] = 2; return b; },
         "it has 180 bytes, fewer than the 228 its node count 2, vertex count 4 and face count 2 call for"},
        {"textured magic on untextured vertices", [] { auto m = squareMesh(); m.magic = kTexturedOctreeMagic; return m.bytes(); },
         "face 1 names vertex 3, but the mesh has 3 vertices"},
        {"vertex index past the vertex array", [] { auto m = squareMesh(); m.indices[4] = 4; return m.bytes(); },
         "face 1 names vertex 4, but the mesh has 4 vertices"},
        {"child index past the node table", [] { auto m = squareMeshWithChildren(); m.nodes[0].childIndex8 = 9; return m.bytes(); },
         "node 0 names child 9, but the mesh has 9 nodes"},
        {"child index 0xffff after the first", [] { auto m = squareMeshWithChildren(); m.nodes[0].childIndex3 = 0xffff; return m.bytes(); },
         "node 0 names child 65535, but the mesh has 9 nodes"},
        {"a node that is its own child", [] { auto m = squareMeshWithChildren(); m.nodes[0].childIndex2 = 0; return m.bytes(); },
         "node 0 is reached twice from the root"},
        {"a child shared by two parents", [] { auto m = squareMeshWithChildren(); m.nodes[0].childIndex2 = 1; return m.bytes(); },
         "node 1 is reached twice from the root"},
        {"face range past the index array", [] { auto m = squareMeshWithChildren(); m.nodes[3].firstFace = 1; m.nodes[3].faceCount = 2; return m.bytes(); },
         "node 3 holds 2 faces from face 1, past the mesh's 2 faces"},
        {"face range overflowing 32 bits", [] { auto m = squareMeshWithChildren(); m.nodes[4].firstFace = 0xffffffff; m.nodes[4].faceCount = 2; return m.bytes(); },
         "node 4 holds 2 faces from face 4294967295, past the mesh's 2 faces"},
        {"root not starting at face 0", [] { auto m = squareMesh(); m.nodes[0].firstFace = 1; return m.bytes(); },
         "node 0 holds 2 faces from face 1, past the mesh's 2 faces"},
        {"children repeating the parent's faces", [] { auto m = squareMeshWithChildren(); m.nodes[2].firstFace = 0; m.nodes[2].faceCount = 2; return m.bytes(); },
         "the children of node 0 do not split its 2 faces between them"},
        {"children leaving a face out", [] { auto m = squareMeshWithChildren(); m.nodes[1].faceCount = 1; return m.bytes(); },
         "the children of node 0 do not split its 2 faces between them"},
        {"a tree deeper than the walks may recurse", [] { return chainMesh(kMaxOctreeDepth + 1).bytes(); },
         "its tree is deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by the previous one cannot satisfy the
        // comparison.
        std::string problem;
        EXPECT_FALSE(OctreeBlock::fromBytes(c.bytes(), &problem)) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
    }
    // Shows that the cases above fail through their damage and not through the mesh they start
    // from.
    EXPECT_TRUE(OctreeBlock::fromBytes(squareMeshWithChildren().bytes())) << "the undamaged file";
    // With the case one level deeper, this fixes the limit from both sides: 64 levels load and 65
    // do not.
    EXPECT_TRUE(OctreeBlock::fromBytes(chainMesh(kMaxOctreeDepth).bytes())) << "a chain at the depth limit";
}

TEST(OctreeBlockTest, AcceptsEmptyMeshesAndTrailingBytes)
{
    OctreeFileWriter empty;
    // No faces and no vertices: the file is just the 60 bytes of header and root, the least that
    // can load.
    empty.nodes = {OctreeFileWriter::node(0, 0, kOrigin, kUnit)};
    EXPECT_TRUE(OctreeBlock::fromBytes(empty.bytes()));
    auto padded = squareMesh().bytes();
    // One byte over the 180 called for. The size check is a lower bound, so extra bytes at the end
    // are ignored, whereas one byte too few is refused above.
    padded.push_back(0);
    EXPECT_TRUE(OctreeBlock::fromBytes(padded));
}

// A root that is an empty leaf, then a non-leaf node it never reaches with
// `children`, then `leaves` empty leaves and `padding` zero bytes.
std::vector<uint8_t> unreachedParentMesh(const uint16_t children[8], int leaves, std::size_t padding)
{
    OctreeFileWriter mesh;
    mesh.nodes = {OctreeFileWriter::node(0, 0, kOrigin, kUnit), OctreeFileWriter::node(0, 0, kOrigin, kUnit, children)};
    for (int k = 0; k < leaves; ++k)
        mesh.nodes.push_back(OctreeFileWriter::node(0, 0, kOrigin, kUnit));
    auto bytes = mesh.bytes();
    // The padding is added after the file is laid out, so the header's counts know nothing of it.
    bytes.resize(bytes.size() + padding, 0);
    return bytes;
}

TEST(OctreeBlockTest, RejectsAChildIndexPastTheTableInANodeTheRootNeverReaches)
{
    // With no leaves the table holds only nodes 0 and 1, so all eight indices lie past it, and
    // eight nodes' worth of padding covers exactly the places they point to. With eight leaves the
    // table has ten nodes and 9 is the last valid index.
    const uint16_t secondToNinth[8] = {2, 3, 4, 5, 6, 7, 8, 9};
    // The children split check read these children as nodes although only
    // the reached ones had their indices checked: past the table they are
    // whatever follows it, here zero padding that made the file pass.
    EXPECT_FALSE(OctreeBlock::fromBytes(unreachedParentMesh(secondToNinth, 0, 8 * kOctreeNodeBytes)));
    // The fuzzer's find: children far past the end of the block.
    const uint16_t pastTheBlock[8] = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    // Node 1000 would start 48012 bytes in, while this file has only 108.
    EXPECT_FALSE(OctreeBlock::fromBytes(unreachedParentMesh(pastTheBlock, 0, 0)));
    // The same children inside the table leave the file as valid as before.
    EXPECT_TRUE(OctreeBlock::fromBytes(unreachedParentMesh(secondToNinth, 8, 0)));
}

TEST(OctreeBlockTest, DescribesItselfInOneLine)
{
    const auto block = OctreeBlock::fromBytes(squareMeshWithChildren().bytes());
    ASSERT_TRUE(block);
    // The name comes from the caller, as the block itself holds none. The nine nodes are the root
    // and its eight children, and the line ends with its own newline.
    EXPECT_EQ(block->describe("cube"), "Octree:\tName:cube\tNodeCount:9\tVertexCount:4\tFaceCount:2\n");
}

}  // namespace
