#pragma once

// Ray casts against planes and triangles, single precision. A ray is
// origin + t * direction with t >= 0; the direction need not be unit length,
// so t is measured in multiples of it.

// Returned instead of a ray parameter when the ray misses.
constexpr float kNoRayHit = -1.0f;

// Angle in radians between two unit vectors; not clamped, so a dot product
// rounded past +-1 gives NaN.
float glmComputeNormalizedVectorAngle3fRad(const float *v1, const float *v2);

// Ray parameter t >= 0 where the ray meets the plane, or kNoRayHit when it runs
// parallel or the plane lies behind; writes the point when intersection is not null.
float glmRayPlaneIntersectionf(const float *rayOrigin, const float *rayDirection, const float *planeOrigin,
                               const float *planeNormal, float *intersection);

// 1 when p, assumed to lie in the triangle's plane, is inside the triangle,
// else 0: inside means the angles p sees between the corners add up to a full
// turn, so a point on the boundary may go either way.
int glmIsPointInTriangle3f(const float *p, const float *c1, const float *c2, const float *c3);

// Ray parameter of the hit with triangle c1, c2, c3 (normal: any normal of its
// plane), or kNoRayHit; intersection receives the plane point whenever the
// plane is hit, even if the point then lies outside the triangle. No upper
// bound on t: callers casting a segment check t <= 1 themselves.
float glmRayTriangleIntersectionf(const float *rayOrigin, const float *rayVector, const float *c1, const float *c2,
                                  const float *c3, const float *normal, float *intersection);

// 1 when p lies so far outside the triangle's bounding box that the angle-sum
// test above certainly rejects it, else 0. A cheap conservative filter for
// walks over many faces: it never rejects a point the full test would accept.
int glmIsPointFarOutsideTriangle3f(const float *p, const float *c1, const float *c2, const float *c3);
