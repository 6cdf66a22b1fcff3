#pragma once

// Culling and collision predicates on boxes: view-frustum planes, an
// axis-aligned box against those planes, a segment against an axis-aligned
// box and two oriented boxes against each other. Boxes are given by their
// centre and their half-sizes per axis; everything is single precision.

#include <cstdint>

// AABoxInFrustum results.
constexpr int8_t kBoxInside = 1;
constexpr int8_t kBoxIntersecting = -1;
constexpr int8_t kBoxOutside = 0;

// Rows of the frustum array filled by glmExtractFrustumf, in this order.
constexpr int kFrustumRight = 0;
constexpr int kFrustumLeft = 1;
constexpr int kFrustumBottom = 2;
constexpr int kFrustumTop = 3;
constexpr int kFrustumFar = 4;
constexpr int kFrustumNear = 5;
constexpr int kFrustumPlaneCount = 6;

// Fills the six clip planes (a, b, c, d) of proj * view with unit normals
// pointing inwards, in the coordinate frame that view maps from.
void glmExtractFrustumf(float frustum[6][4], const float *view, const float *proj);

// Classifies a box (centre x, y, z; half-sizes ex, ey, ez) against the frustum;
// conservative: a box just outside a frustum corner may come back intersecting.
int8_t AABoxInFrustum(const float frustum[6][4], float x, float y, float z, float ex, float ey, float ez);

// True when the closed segment and the closed axis-aligned box share a point.
bool SegmentIntersectsAABB(const float *segmentStart, const float *segmentEnd, const float *aabbCenter,
                           const float *aabbExtent);

// True when two oriented boxes overlap or touch; each base row is the unit
// direction of one box axis in the common frame.
bool OBBIntersectsOBB(const float *obb1Center, const float *obb1Extent, const float obb1OrthogonalBase[3][3],
                      const float *obb2Center, const float *obb2Extent, const float obb2OrthogonalBase[3][3]);
