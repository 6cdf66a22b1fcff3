#pragma once

#include "octree/OctreeBuilder.h"

#include <cstdint>

// A closed box of half-sizes hx × hy × hz around the origin, 12 faces.
inline TriangleMesh boxMesh(float hx, float hy, float hz)
{
    TriangleMesh mesh;
    for (int corner = 0; corner < 8; ++corner)
        mesh.vertices.push_back({{corner & 1 ? hx : -hx, corner & 2 ? hy : -hy, corner & 4 ? hz : -hz}, {0, 1, 0}, {0, 0}});
    const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        mesh.faces.push_back({q[0], q[1], q[2]});
        mesh.faces.push_back({q[0], q[2], q[3]});
    }
    return mesh;
}
