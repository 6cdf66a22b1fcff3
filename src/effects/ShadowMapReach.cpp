/*
 * Tests a grown box against a shadow map's reach by taking its eight corners to map coordinates
 * and keeping, per plane, a flag that survives only while every corner lies beyond it. False does
 * not prove an overlap, since the corners may be split between planes.
 */
#include "effects/ShadowMapReach.h"

#include <array>

namespace {

constexpr int kCorners = 8;
constexpr int kCoordinates = 4;
constexpr int kS = 0, kT = 1, kQ = 3;

using MapPoint = std::array<float, kCoordinates>;

MapPoint toMap(const float m[ShadowMapReach::kMatrixFloats], const float point[3])
{
    MapPoint out{};
    for (int row = 0; row < kCoordinates; ++row)
        out[row] = m[row] * point[0] + m[4 + row] * point[1] + m[8 + row] * point[2] + m[12 + row];
    return out;
}

}  // namespace

bool ShadowMapReach::boxOutside(const float objectToMap[kMatrixFloats], const float boxMin[3],
                                const float boxMax[3], float grow)
{
    // One flag per bounding plane: every corner so far lies beyond it.
    bool behindLight = true, beforeS = true, pastS = true, beforeT = true, pastT = true;
    for (int corner = 0; corner < kCorners; ++corner) {
        float point[3];
        // Each bit of corner picks one axis: corner 5 (binary 101) takes max x, min y, max z.
        for (int axis = 0; axis < 3; ++axis)
            point[axis] = ((corner >> axis) & 1) ? boxMax[axis] + grow : boxMin[axis] - grow;
        const MapPoint c = toMap(objectToMap, point);
        behindLight = behindLight && c[kQ] <= 0.0f;
        beforeS = beforeS && c[kS] < 0.0f;
        // Comparing with q avoids dividing by a zero q.
        pastS = pastS && c[kS] > c[kQ];
        beforeT = beforeT && c[kT] < 0.0f;
        pastT = pastT && c[kT] > c[kQ];
    }
    return behindLight || beforeS || pastS || beforeT || pastT;
}
