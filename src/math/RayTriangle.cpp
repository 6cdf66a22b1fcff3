#include "math/RayTriangle.h"

#include "math/RuleMath.h"
#include "math/glm.h"

#include <algorithm>
#include <cmath>

namespace {

// A point inside a triangle sees its three corners at angles that add up to a
// full turn (2 pi); this window allows for single-precision rounding.
constexpr float kFullTurnLowerRad = 6.282f;
constexpr float kFullTurnUpperRad = 6.284f;

// Unit vector from p towards corner; zero when p is the corner itself.
void directionTowards(float *result, const float *p, const float *corner) {
    glmMakeVector3f(result, p, corner);
    glmNormalizeVector3f(result);
}

}  // namespace

float glmComputeNormalizedVectorAngle3fRad(const float *v1, const float *v2) {
    return ruleAcos(glmDotProduct3f(v1, v2));
}

float glmRayPlaneIntersectionf(const float *rayOrigin, const float *rayDirection, const float *planeOrigin,
                               const float *planeNormal, float *intersection) {
    const float numer = glmDotProduct3f(planeNormal, planeOrigin) - glmDotProduct3f(planeNormal, rayOrigin);
    const float denom = glmDotProduct3f(planeNormal, rayDirection);
    if (denom == 0.0f) return kNoRayHit;
    const float t = numer / denom;
    if (t < 0.0f) return kNoRayHit;
    if (intersection) {
        for (int i = 0; i < 3; ++i) intersection[i] = rayOrigin[i] + t * rayDirection[i];
    }
    return t;
}

int glmIsPointInTriangle3f(const float *p, const float *c1, const float *c2, const float *c3) {
    float u1[3], u2[3], u3[3];
    directionTowards(u1, p, c1);
    directionTowards(u2, p, c2);
    directionTowards(u3, p, c3);
    const float angleSum = glmComputeNormalizedVectorAngle3fRad(u1, u2) + glmComputeNormalizedVectorAngle3fRad(u2, u3) +
                           glmComputeNormalizedVectorAngle3fRad(u3, u1);
    return (angleSum > kFullTurnLowerRad && angleSum < kFullTurnUpperRad) ? 1 : 0;
}

float glmRayTriangleIntersectionf(const float *rayOrigin, const float *rayVector, const float *c1, const float *c2,
                                  const float *c3, const float *normal, float *intersection) {
    float planePoint[3];
    float *point = intersection ? intersection : planePoint;
    const float t = glmRayPlaneIntersectionf(rayOrigin, rayVector, c1, normal, point);
    if (t < 0.0f) return kNoRayHit;
    if (!glmIsPointInTriangle3f(point, c1, c2, c3)) return kNoRayHit;
    return t;
}

namespace {
// How far beyond the bounding box, as a share of its largest extent, a point
// must lie to be filtered. An outside point only reaches the accepted angle
// sum when it is within about 1/8000 of an edge's length from that edge, so
// 1/64 leaves a wide berth, also for the rounding of the arccosines.
constexpr float kFarOutsideMarginShare = 1.0f / 64.0f;
}  // namespace

int glmIsPointFarOutsideTriangle3f(const float *p, const float *c1, const float *c2, const float *c3) {
    float low[3], high[3];
    float largestExtent = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(c1[axis], std::min(c2[axis], c3[axis]));
        high[axis] = std::max(c1[axis], std::max(c2[axis], c3[axis]));
        largestExtent = std::max(largestExtent, high[axis] - low[axis]);
    }
    const float margin = largestExtent * kFarOutsideMarginShare;
    for (int axis = 0; axis < 3; ++axis)
        // Written so that a NaN anywhere compares false and is left to the full test.
        if (p[axis] < low[axis] - margin || p[axis] > high[axis] + margin) return 1;
    return 0;
}
