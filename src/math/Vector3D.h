#pragma once

#include <type_traits>

// A position, an Euler rotation in degrees (x pitch, y yaw, z roll) or a
// per-tick speed. Kept as three contiguous floats so that &v.x can be handed
// to the glm vector functions as a float[3].
struct Vector3D {
    float x, y, z;
};

static_assert(std::is_standard_layout_v<Vector3D>, "Vector3D must stay a plain record");
static_assert(sizeof(Vector3D) == 3 * sizeof(float), "Vector3D must be three packed floats");

inline Vector3D MakeVector3D(float x, float y, float z) { return Vector3D{x, y, z}; }
