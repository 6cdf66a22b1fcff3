/*
 * Plain value arithmetic on three doubles, done in place by += and -= and on copies elsewhere.
 * Lengths are worked out afresh on each call, since a vector keeps nothing but its coordinates.
 */
#pragma once

#include <cmath>

// A small double-precision vector for building the world; the files get
// floats only when they are written.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3() = default;
    constexpr Vec3(double xIn, double yIn, double zIn) : x(xIn), y(yIn), z(zIn) {}

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }

    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
    // Length in the ground plane (x and z).
    double flatLength() const { return std::sqrt(x * x + z * z); }
    // A zero vector comes back as zero instead of being divided by its length, so callers get no
    // NaN from it but cannot count on length 1.
    Vec3 normalized() const
    {
        const double l = length();
        return l > 0.0 ? *this / l : Vec3{0.0, 0.0, 0.0};
    }
};

inline Vec3 operator*(double s, const Vec3& v) { return v * s; }

// t is not clamped: 0 gives a, 0.5 the midpoint and 1.5 a point beyond b.
inline Vec3 lerp(const Vec3& a, const Vec3& b, double t) { return a + (b - a) * t; }
