#pragma once

#include "worldgen/Image.h"
#include "worldgen/Vec3.h"

#include <string>

// The six faces of the sky cube. Every texel is painted from the direction
// it is seen in, so the faces meet without seams in the cube the skybox
// draws: west is the -x face, east +x, down -y, up +y, north -z, south +z,
// each mapped by the skybox's own texture corners.
class SkyPainter {
public:
    static constexpr int kFaceCount = 6;
    static constexpr int kFaceSize = 512;

    // The resource name of face `face` (0..5 in the skybox's order).
    static std::string faceName(int face);
    // The picture of face `face`.
    static Image face(int face);
    // The world direction (unit) that texture coordinates (s, t) of `face` are seen in.
    static Vec3 direction(int face, double s, double t);
    // The sky's colour seen along the unit direction `d`.
    static Image::Color colorAlong(const Vec3& d);
};
