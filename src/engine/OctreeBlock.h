#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Magic word of an untextured mesh: the bytes "blam", 6 floats per vertex.
constexpr uint32_t kUntexturedOctreeMagic = 0x6d616c62;
// Magic word of a textured mesh: the bytes EF BE AD DE, 8 floats per vertex.
constexpr uint32_t kTexturedOctreeMagic = 0xdeadbeef;
// Child index of a leaf's first child field.
constexpr uint16_t kOctreeLeafMark = 0xffff;
// Node indices are 16-bit and 0xffff marks a leaf.
constexpr uint32_t kMaxOctreeNodes = 65535;
// Deepest level below the root a mesh may have. Every walk of a mesh
// recurses once per level (twice that for mesh against mesh), so a bound keeps
// a hostile file from exhausting the stack; real meshes stay far below it.
constexpr uint32_t kMaxOctreeDepth = 64;
constexpr std::size_t kOctreeHeaderBytes = 12;
constexpr std::size_t kOctreeNodeBytes = 48;
constexpr std::size_t kOctreeFaceBytes = 12;
constexpr uint32_t kUntexturedFloatsPerVertex = 6;
constexpr uint32_t kTexturedFloatsPerVertex = 8;

// One record of the node table: a face range, a box (minimum corner and full
// edge lengths) and eight child indices, 0xffff in the first for a leaf.
struct octree_node {
    uint32_t firstFace;   // index of the node's first face in the index array
    uint32_t faceCount;   // number of faces from firstFace on
    float aabbOriginX;    // minimum corner of the box
    float aabbOriginY;
    float aabbOriginZ;
    float aabbExtentX;    // full edge lengths of the box
    float aabbExtentY;
    float aabbExtentZ;
    uint16_t childIndex1;  // node-table index of child 1, or 0xffff for a leaf
    uint16_t childIndex2;
    uint16_t childIndex3;
    uint16_t childIndex4;
    uint16_t childIndex5;
    uint16_t childIndex6;
    uint16_t childIndex7;
    uint16_t childIndex8;
};
static_assert(sizeof(octree_node) == kOctreeNodeBytes, "the node record is 48 bytes on disk");

// The file header, immediately followed in the block by the root node.
struct octree {
    uint32_t magicWord;    // kUntexturedOctreeMagic or kTexturedOctreeMagic
    uint32_t nodeCount;    // records in the node table, at least 1
    uint32_t vertexCount;  // vertices in the vertex array
    octree_node rootnode;  // node 0 of the table
};
static_assert(offsetof(octree, rootnode) == kOctreeHeaderBytes, "the node table starts at byte 12");

// Children of a node that has any.
constexpr int kOctreeChildren = 8;

// Child k (0..7) of a node with children: childIndex1 .. childIndex8.
inline uint16_t octreeChild(const octree_node& node, int k)
{
    uint16_t index;
    std::memcpy(&index, reinterpret_cast<const char*>(&node.childIndex1) + sizeof(uint16_t) * k, sizeof index);
    return index;
}

// True for a node without children.
inline bool octreeNodeIsLeaf(const octree_node& node)
{
    return node.childIndex1 == kOctreeLeafMark;
}

// Centre and half-size of a node's box, the form the box tests take.
inline void octreeNodeCentreAndHalfSize(const octree_node& node, float centre[3], float half[3])
{
    half[0] = node.aabbExtentX / 2;
    half[1] = node.aabbExtentY / 2;
    half[2] = node.aabbExtentZ / 2;
    centre[0] = node.aabbOriginX + half[0];
    centre[1] = node.aabbOriginY + half[1];
    centre[2] = node.aabbOriginZ + half[2];
}

// A whole mesh file held as one block of bytes, checked on creation so that
// no reader of the header, nodes, vertices or faces can leave the block.
class OctreeBlock {
public:
    // The block of a file's bytes, or nothing when they are no valid mesh:
    // a wrong magic, a node count of 0 or above 65535, a file shorter than the
    // header implies, a child index outside the node table, a node reached
    // twice from the root (a cycle or a shared child), a tree deeper than
    // kMaxOctreeDepth, a face range past the index array, children whose
    // ranges do not split their parent's range exactly, or a vertex index past
    // the vertex array. When the bytes are refused and `problem` is given, it
    // receives one clause naming the first fault and its value ("node 0 names
    // child 40, but the mesh has 33 nodes").
    static std::optional<OctreeBlock> fromBytes(std::vector<uint8_t> bytes, std::string* problem = nullptr);

    // The header with the root node.
    const octree* header() const { return reinterpret_cast<const octree*>(bytes_.data()); }
    // Node `index` of the node table.
    const octree_node& node(uint32_t index) const { return nodes()[index]; }
    // The node table, nodeCount records.
    const octree_node* nodes() const { return &header()->rootnode; }
    // Number of nodes.
    uint32_t nodeCount() const { return header()->nodeCount; }
    // Number of vertices.
    uint32_t vertexCount() const { return header()->vertexCount; }
    // Number of faces: the root node's face count.
    uint32_t faceCount() const { return header()->rootnode.faceCount; }
    // True for the textured magic.
    bool textured() const { return header()->magicWord == kTexturedOctreeMagic; }
    // Floats per vertex: 6, or 8 when textured.
    uint32_t floatsPerVertex() const { return textured() ? kTexturedFloatsPerVertex : kUntexturedFloatsPerVertex; }
    // The vertex array: position, normal and (textured) texture coordinates per vertex.
    const float* vertices() const { return reinterpret_cast<const float*>(bytes_.data() + vertexArrayOffset()); }
    // The position of vertex `index` (3 floats; its normal follows).
    const float* vertex(uint32_t index) const { return vertices() + std::size_t(index) * floatsPerVertex(); }
    // The index array: three vertex indices per face.
    const uint32_t* indices() const { return reinterpret_cast<const uint32_t*>(bytes_.data() + indexArrayOffset()); }
    // Bytes of the vertex array.
    std::size_t vertexArrayBytes() const { return std::size_t(vertexCount()) * floatsPerVertex() * sizeof(float); }
    // Bytes of the index array.
    std::size_t indexArrayBytes() const { return std::size_t(faceCount()) * kOctreeFaceBytes; }
    // Byte offset of the vertex array in the block.
    std::size_t vertexArrayOffset() const { return kOctreeHeaderBytes + std::size_t(nodeCount()) * kOctreeNodeBytes; }
    // Byte offset of the index array in the block.
    std::size_t indexArrayOffset() const { return vertexArrayOffset() + vertexArrayBytes(); }
    // The whole block.
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // "Octree:\tName:<name>\tNodeCount:%i\tVertexCount:%i\tFaceCount:%i\n".
    std::string describe(const std::string& name) const;

private:
    explicit OctreeBlock(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::vector<uint8_t> bytes_;
};
