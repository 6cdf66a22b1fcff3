#pragma once

#include "math/Vector3D.h"

#include <cmath>
#include <cstddef>
#include <vector>

// Small vector sums over racing-line points, as the tests need them.
class PathGeometry {
public:
    static Vector3D minus(Vector3D a, Vector3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Vector3D plus(Vector3D a, Vector3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static Vector3D scaled(Vector3D a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    static float dot(Vector3D a, Vector3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static float length(Vector3D a) { return std::sqrt(dot(a, a)); }
    // Distance in the ground plane (x and z only).
    static float flatDistance(Vector3D a, Vector3D b) { return std::hypot(a.x - b.x, a.z - b.z); }
    static Vector3D lifted(Vector3D a, float dy) { return {a.x, a.y + dy, a.z}; }

    // The unit horizontal direction of a closed line at point k (from k-1 to k+1).
    static Vector3D forward(const std::vector<Vector3D>& line, std::size_t k)
    {
        const std::size_t n = line.size();
        Vector3D d = minus(line[(k + 1) % n], line[(k + n - 1) % n]);
        d.y = 0.0f;
        return scaled(d, 1.0f / length(d));
    }
    // The unit horizontal direction to the driver's right at point k.
    static Vector3D right(const std::vector<Vector3D>& line, std::size_t k)
    {
        const Vector3D f = forward(line, k);
        return {-f.z, 0.0f, f.x};
    }
    // The turn in degrees between the segments before and after point k,
    // in the ground plane, as the computer ships measure it (signed: right positive).
    static float turnDegrees(const std::vector<Vector3D>& line, std::size_t k)
    {
        const std::size_t n = line.size();
        const Vector3D u = minus(line[k], line[(k + n - 1) % n]);
        const Vector3D w = minus(line[(k + 1) % n], line[k]);
        const float cross = u.x * w.z - u.z * w.x;
        const float d = u.x * w.x + u.z * w.z;
        return std::atan2(cross, d) * 180.0f / 3.14159265f;
    }
};
