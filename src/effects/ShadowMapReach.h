#pragma once

// Where a shadow map's lookup can answer "shadowed": the points whose map
// coordinates (s, t, r, q) have q > 0 and s / q, t / q within [0, 1]. The
// Gooch program returns "lit" for every other point without reading the map,
// so a mesh part wholly outside may be drawn by a program without that lookup.
class ShadowMapReach {
public:
    // Matrices are column-major, as GL keeps them.
    static constexpr int kMatrixFloats = 16;

    // True when no point of the box from `boxMin` to `boxMax` (object
    // coordinates) can lie in the map's reach, `objectToMap` taking object
    // coordinates to the map's (s, t, r, q). The box is first grown by `grow`
    // units on every side. Each of the five bounding planes of the reach is
    // linear in the point, so a box whose corners all lie beyond one of them
    // lies beyond it whole.
    static bool boxOutside(const float objectToMap[kMatrixFloats], const float boxMin[3], const float boxMax[3],
                           float grow);
};
