#pragma once

#include <array>
#include <cstdint>
#include <vector>

// One corner of the mesh as the game stores it: position, unit normal and,
// for a textured mesh, texture coordinates.
struct MeshVertex {
    float position[3];
    float normal[3];
    float texCoord[2];
};

// An indexed triangle mesh: three vertex indices per face, in the winding the
// game draws. texCoord is written out only when `textured` is set.
struct TriangleMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::array<uint32_t, 3>> faces;
    bool textured = false;
};
