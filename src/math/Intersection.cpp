#include "math/Intersection.h"

#include "math/glm.h"

#include <cmath>

namespace {

constexpr int kBoxCornerCount = 8;

// Number of box corners on the inner side of plane (a, b, c, d); a corner whose
// distance is not a number counts as inside so that culling never drops it.
int cornersInside(const float plane[4], float x, float y, float z, float ex, float ey, float ez) {
    int inside = 0;
    // Bit 0 of the corner index picks +ex, bit 1 +ey, bit 2 +ez.
    for (int corner = 0; corner < kBoxCornerCount; ++corner) {
        const float qx = (corner & 1) ? x + ex : x - ex;
        const float qy = (corner & 2) ? y + ey : y - ey;
        const float qz = (corner & 4) ? z + ez : z - ez;
        const float distance = plane[0] * qx + plane[1] * qy + plane[2] * qz + plane[3];
        if (!(distance < 0.0f)) ++inside;
    }
    return inside;
}

// Rescales a plane so that its normal has unit length and d is the signed
// distance of the origin.
void normalizePlane(float plane[4]) {
    const float length = glmNormalizeVector3f(plane);
    plane[3] /= length;
}

// Box 2 seen from box 1's frame: T is the centre offset, R[i][k] the cosine
// between box 1's axis i and box 2's axis k.
struct BoxPairInFirstFrame {
    float T[3];
    float R[3][3];
    float absR[3][3];
};

BoxPairInFirstFrame inFirstFrame(const float *center1, const float A[3][3], const float *center2,
                                 const float B[3][3]) {
    BoxPairInFirstFrame pair;
    float v[3];
    glmSubtractVector3f(v, center2, center1);
    for (int i = 0; i < 3; ++i) {
        pair.T[i] = glmDotProduct3f(v, A[i]);
        for (int k = 0; k < 3; ++k) {
            pair.R[i][k] = glmDotProduct3f(A[i], B[k]);
            pair.absR[i][k] = std::fabs(pair.R[i][k]);
        }
    }
    return pair;
}

// Box 1's three face axes, then box 2's.
bool separatedByFaceAxis(const BoxPairInFirstFrame &pair, const float *a, const float *b) {
    const float(*R)[3] = pair.R;
    const float(*absR)[3] = pair.absR;
    const float *T = pair.T;
    for (int i = 0; i < 3; ++i) {
        const float ra = a[i];
        const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
        if (std::fabs(T[i]) > ra + rb) return true;
    }
    for (int k = 0; k < 3; ++k) {
        const float ra = a[0] * absR[0][k] + a[1] * absR[1][k] + a[2] * absR[2][k];
        const float rb = b[k];
        if (std::fabs(T[0] * R[0][k] + T[1] * R[1][k] + T[2] * R[2][k]) > ra + rb) return true;
    }
    return false;
}

// The nine axes Ai x Bk, in the order A0xB0, A0xB1, ..., A2xB2; i1, i2 are box
// 1's other two axes and k1, k2 box 2's, in cyclic order.
bool separatedByEdgeAxis(const BoxPairInFirstFrame &pair, const float *a, const float *b) {
    const float(*R)[3] = pair.R;
    const float(*absR)[3] = pair.absR;
    const float *T = pair.T;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3;
            const int k2 = (k + 2) % 3;
            const float ra = a[i1] * absR[i2][k] + a[i2] * absR[i1][k];
            const float rb = b[k1] * absR[i][k2] + b[k2] * absR[i][k1];
            const float t = T[i2] * R[i1][k] - T[i1] * R[i2][k];
            if (std::fabs(t) > ra + rb) return true;
        }
    }
    return false;
}

}  // namespace

void glmExtractFrustumf(float frustum[6][4], const float *view, const float *proj) {
    float clip[16];
    glmMultMatrix4f(clip, proj, view);
    // Coefficient i of every plane comes from column i of the clip matrix:
    // rows 0, 1, 2 hold x, y, z clip coordinates, row 3 holds w.
    for (int i = 0; i < 4; ++i) {
        const float *column = clip + 4 * i;
        frustum[kFrustumRight][i] = column[3] - column[0];
        frustum[kFrustumLeft][i] = column[3] + column[0];
        frustum[kFrustumBottom][i] = column[3] + column[1];
        frustum[kFrustumTop][i] = column[3] - column[1];
        frustum[kFrustumFar][i] = column[3] - column[2];
        frustum[kFrustumNear][i] = column[3] + column[2];
    }
    for (int plane = 0; plane < kFrustumPlaneCount; ++plane) normalizePlane(frustum[plane]);
}

int8_t AABoxInFrustum(const float frustum[6][4], float x, float y, float z, float ex, float ey, float ez) {
    int8_t result = kBoxInside;
    for (int plane = 0; plane < kFrustumPlaneCount; ++plane) {
        const int inside = cornersInside(frustum[plane], x, y, z, ex, ey, ez);
        if (inside == 0) return kBoxOutside;
        if (inside < kBoxCornerCount) result = kBoxIntersecting;
    }
    return result;
}

bool SegmentIntersectsAABB(const float *segmentStart, const float *segmentEnd, const float *aabbCenter,
                           const float *aabbExtent) {
    float d[3];  // half of the segment
    glmSubtractVector3f(d, segmentEnd, segmentStart);
    glmMultVectorByScalar3f(d, 0.5f);
    const float a[3] = {std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])};

    float c[3];  // segment midpoint relative to the box centre
    glmAddVector3f(c, segmentStart, d);
    glmSubtractVector3f(c, c, aabbCenter);
    const float *e = aabbExtent;

    // The box axes, then the cross products of the segment with each box axis.
    if (std::fabs(c[0]) > e[0] + a[0]) return false;
    if (std::fabs(c[1]) > e[1] + a[1]) return false;
    if (std::fabs(c[2]) > e[2] + a[2]) return false;
    if (std::fabs(d[1] * c[2] - d[2] * c[1]) > e[1] * a[2] + e[2] * a[1]) return false;
    if (std::fabs(d[2] * c[0] - d[0] * c[2]) > e[0] * a[2] + e[2] * a[0]) return false;
    if (std::fabs(d[0] * c[1] - d[1] * c[0]) > e[0] * a[1] + e[1] * a[0]) return false;
    return true;
}

bool OBBIntersectsOBB(const float *obb1Center, const float *obb1Extent, const float obb1OrthogonalBase[3][3],
                      const float *obb2Center, const float *obb2Extent, const float obb2OrthogonalBase[3][3]) {
    const BoxPairInFirstFrame pair = inFirstFrame(obb1Center, obb1OrthogonalBase, obb2Center, obb2OrthogonalBase);
    return !separatedByFaceAxis(pair, obb1Extent, obb2Extent) && !separatedByEdgeAxis(pair, obb1Extent, obb2Extent);
}
