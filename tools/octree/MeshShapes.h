#pragma once

#include "octree/TriangleMesh.h"

#include <array>
#include <cmath>
#include <cstdint>

// Simple meshes made in code, for tests and benchmarks.
namespace MeshShapes {

using Point = std::array<float, 3>;

// An axis-aligned box from `low` to `high`, 12 faces wound counter-clockwise
// seen from outside, each with its outward normal.
inline TriangleMesh box(Point low, Point high)
{
    TriangleMesh mesh;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const uint32_t first = uint32_t(mesh.vertices.size());
            for (int corner = 0; corner < 4; ++corner) {
                const bool highU = corner == 1 || corner == 2, highV = corner >= 2;
                MeshVertex vertex{};
                vertex.position[axis] = side ? high[axis] : low[axis];
                vertex.position[u] = highU ? high[u] : low[u];
                vertex.position[v] = highV ? high[v] : low[v];
                vertex.normal[axis] = side ? 1.0f : -1.0f;
                mesh.vertices.push_back(vertex);
            }
            // (u, v) is a right-handed pair around +axis: reverse on the low side.
            if (side)
                mesh.faces.insert(mesh.faces.end(), {{first, first + 1, first + 2}, {first, first + 2, first + 3}});
            else
                mesh.faces.insert(mesh.faces.end(), {{first, first + 2, first + 1}, {first, first + 3, first + 2}});
        }
    return mesh;
}

// The parallelogram `corner`, corner + u, corner + u + v, corner + v as two
// faces wound so that their normal (B − A) × (C − A) points along u × v.
inline TriangleMesh quad(Point corner, Point u, Point v)
{
    const Point normal = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    TriangleMesh mesh;
    for (int k = 0; k < 4; ++k) {
        const float a = (k == 1 || k == 2) ? 1.0f : 0.0f, b = k >= 2 ? 1.0f : 0.0f;
        MeshVertex vertex{};
        for (int i = 0; i < 3; ++i) {
            vertex.position[i] = corner[i] + a * u[i] + b * v[i];
            vertex.normal[i] = normal[i];
        }
        mesh.vertices.push_back(vertex);
    }
    mesh.faces = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

// Appends a grid of n × n quads spanning corner .. corner + u + v, facing
// u × v, with texture coordinates running 0..1 along u and v.
inline void addQuadGrid(TriangleMesh& mesh, Point corner, Point u, Point v, int n)
{
    const Point normal = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    const uint32_t first = uint32_t(mesh.vertices.size());
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float a = float(i) / n, b = float(j) / n;
            MeshVertex vertex{};
            for (int k = 0; k < 3; ++k) {
                vertex.position[k] = corner[k] + a * u[k] + b * v[k];
                vertex.normal[k] = normal[k] / length;
            }
            vertex.texCoord[0] = a;
            vertex.texCoord[1] = b;
            mesh.vertices.push_back(vertex);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t p = first + uint32_t(j * (n + 1) + i), q = p + 1, r = q + uint32_t(n + 1),
                           s = p + uint32_t(n + 1);
            mesh.faces.push_back({p, q, r});
            mesh.faces.push_back({p, r, s});
        }
}

// Both meshes in one, the second's faces after the first's.
inline TriangleMesh merged(TriangleMesh a, const TriangleMesh& b)
{
    const uint32_t offset = uint32_t(a.vertices.size());
    a.vertices.insert(a.vertices.end(), b.vertices.begin(), b.vertices.end());
    for (const auto& face : b.faces)
        a.faces.push_back({face[0] + offset, face[1] + offset, face[2] + offset});
    return a;
}

}  // namespace MeshShapes
