#pragma once

// Single-precision vector, matrix and angle helpers on plain float arrays, so
// that Vector3D records, matrices read back from OpenGL and raw mesh data all
// share one set of functions. Matrices are 16 floats in OpenGL's column-major
// order (row r, column c at index 4c + r; 3 x 3 ones at 3c + r) and multiply
// vectors from the left, as column vectors. Result arguments come first,
// except in glmCopyVector3f.

#include "math/RuleMath.h"

#include <cmath>

// pi/180 and 180/pi rounded to single precision; every angle conversion in
// the game goes through these so that rounding is the same everywhere.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;

// Degrees to radians.
inline float glmRadf(float degrees) { return degrees * kRadiansPerDegree; }

// Radians to degrees.
inline float glmDegf(float radians) { return radians * kDegreesPerRadian; }

// target = source; the source comes first, unlike every other function here.
inline void glmCopyVector3f(const float *source, float *target) {
    target[0] = source[0];
    target[1] = source[1];
    target[2] = source[2];
}

// result = p2 - p1, the vector from point p1 to point p2; result may alias an input.
inline void glmMakeVector3f(float *result, const float *p1, const float *p2) {
    result[0] = p2[0] - p1[0];
    result[1] = p2[1] - p1[1];
    result[2] = p2[2] - p1[2];
}

// result = v1 + v2; result may alias an input.
inline void glmAddVector3f(float *result, const float *v1, const float *v2) {
    result[0] = v1[0] + v2[0];
    result[1] = v1[1] + v2[1];
    result[2] = v1[2] + v2[2];
}

// result = v1 - v2; result may alias an input.
inline void glmSubtractVector3f(float *result, const float *v1, const float *v2) {
    result[0] = v1[0] - v2[0];
    result[1] = v1[1] - v2[1];
    result[2] = v1[2] - v2[2];
}

// v = a * v, in place.
inline void glmMultVectorByScalar3f(float *v, float a) {
    v[0] *= a;
    v[1] *= a;
    v[2] *= a;
}

// Dot product of two 3-vectors.
inline float glmDotProduct3f(const float *v1, const float *v2) {
    return v1[0] * v2[0] + v1[1] * v2[1] + v1[2] * v2[2];
}

// result = v1 x v2; result is written while the inputs are still read, so it
// must not alias either of them.
inline void glmCrossProduct3f(float *result, const float *v1, const float *v2) {
    result[0] = v1[1] * v2[2] - v1[2] * v2[1];
    result[1] = v1[2] * v2[0] - v1[0] * v2[2];
    result[2] = v1[0] * v2[1] - v1[1] * v2[0];
}

// Euclidean length with a single-precision square root.
inline float glmComputeVectorLength3f(const float *v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Scales v to unit length and returns its former length; a zero vector has
// no direction, so it is left as it is and 0 is returned.
inline float glmNormalizeVector3f(float *v) {
    const float length = glmComputeVectorLength3f(v);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
    return length;
}

// Distance between points p1 and p2.
inline float glmComputeDistance3f(const float *p1, const float *p2) {
    float difference[3];
    glmMakeVector3f(difference, p1, p2);
    return glmComputeVectorLength3f(difference);
}

// Angle between two vectors in degrees, 0..180. The cosine is not clamped:
// a zero vector, or rounding just past +-1 for nearly parallel vectors,
// yields NaN, and callers that need a number test for it.
inline float glmComputeVectorAngle3fDeg(const float *v1, const float *v2) {
    const float cosine =
        glmDotProduct3f(v1, v2) / (glmComputeVectorLength3f(v2) * glmComputeVectorLength3f(v1));
    return glmDegf(ruleAcos(cosine));
}

// Unit normal of the triangle c1, c2, c3: points towards a viewer who sees the
// corners counter-clockwise; (0, 0, 0) for a degenerate triangle.
inline void glmComputeTriangleNormalf(float *normal, const float *c1, const float *c2, const float *c3) {
    float edge1[3];
    float edge2[3];
    glmSubtractVector3f(edge1, c2, c1);
    glmSubtractVector3f(edge2, c3, c1);
    glmCrossProduct3f(normal, edge1, edge2);
    glmNormalizeVector3f(normal);
}

// result = m1 * m2 (applied to a vector: m2 first, then m1), each element
// accumulated in float over i = 0..3; result must not alias an input.
void glmMultMatrix4f(float *result, const float *m1, const float *m2);

// Sets inverse to the adjugate of m over its determinant and returns 1; an
// exactly zero determinant returns 0 and leaves inverse untouched.
int glmGenerateInverseMatrix4f(float *inverse, const float *m);

// Rotation Rz(zDegrees) * Ry(yDegrees) * Rx(xDegrees) about the fixed axes,
// counter-clockwise seen from each positive axis, without translation.
void glmGenerateRotationMatrixFromAngles4fDeg(float *matrix, float xDegrees, float yDegrees, float zDegrees);

// result = m * v for a 4-vector v and a 4 x 4 m; result must not alias an input.
inline void glmMultVectorByMatrix4f(float *result, const float *v, const float *m) {
    for (int k = 0; k < 4; ++k) {
        result[k] = m[k] * v[0] + m[k + 4] * v[1] + m[k + 8] * v[2] + m[k + 12] * v[3];
    }
}

// result = m * v for a 3-vector v and a 3 x 3 m; result must not alias an input.
inline void glmMultVectorByMatrix3f(float *result, const float *v, const float *m) {
    for (int k = 0; k < 3; ++k) {
        result[k] = m[k] * v[0] + m[k + 3] * v[1] + m[k + 6] * v[2];
    }
}
