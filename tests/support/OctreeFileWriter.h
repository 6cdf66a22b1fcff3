#pragma once

#include "engine/OctreeBlock.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Assembles a mesh file byte for byte from explicit nodes, vertices and
// faces, so tests can make exactly the node layout (or the damage) they need.
struct OctreeFileWriter {
    uint32_t magic = kUntexturedOctreeMagic;
    std::vector<octree_node> nodes;
    std::vector<float> vertexFloats;  // 6 or 8 per vertex
    std::vector<uint32_t> indices;    // 3 per face

    uint32_t floatsPerVertex() const
    {
        return magic == kTexturedOctreeMagic ? kTexturedFloatsPerVertex : kUntexturedFloatsPerVertex;
    }

    std::vector<uint8_t> bytes() const
    {
        const uint32_t header[3] = {magic, uint32_t(nodes.size()),
                                    uint32_t(vertexFloats.size() / floatsPerVertex())};
        std::vector<uint8_t> out;
        append(out, header, sizeof header);
        append(out, nodes.data(), nodes.size() * sizeof(octree_node));
        append(out, vertexFloats.data(), vertexFloats.size() * sizeof(float));
        append(out, indices.data(), indices.size() * sizeof(uint32_t));
        return out;
    }

    // A node with a face range and a box; a leaf unless children are given.
    static octree_node node(uint32_t firstFace, uint32_t faceCount, const float origin[3], const float extent[3],
                            const uint16_t* children = nullptr)
    {
        octree_node n{};
        n.firstFace = firstFace;
        n.faceCount = faceCount;
        n.aabbOriginX = origin[0];
        n.aabbOriginY = origin[1];
        n.aabbOriginZ = origin[2];
        n.aabbExtentX = extent[0];
        n.aabbExtentY = extent[1];
        n.aabbExtentZ = extent[2];
        uint16_t* fields = &n.childIndex1;
        for (int k = 0; k < 8; ++k)
            std::memcpy(reinterpret_cast<char*>(fields) + 2 * k, children ? &children[k] : &kOctreeLeafMark, 2);
        return n;
    }

private:
    static void append(std::vector<uint8_t>& out, const void* data, std::size_t size)
    {
        const std::size_t at = out.size();
        out.resize(at + size);
        if (size != 0)
            std::memcpy(out.data() + at, data, size);
    }
};
