#include "math/TriTriIntersection.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kTriangleCorners = 3;

void subtract(double result[3], const double a[3], const double b[3]) {
    result[0] = a[0] - b[0];
    result[1] = a[1] - b[1];
    result[2] = a[2] - b[2];
}

void cross(double result[3], const double a[3], const double b[3]) {
    result[0] = a[1] * b[2] - a[2] * b[1];
    result[1] = a[2] * b[0] - a[0] * b[2];
    result[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// (a - origin) x (b - origin), a normal of the plane through the three points.
void normalAt(double normal[3], const double origin[3], const double a[3], const double b[3]) {
    double toA[3], toB[3];
    subtract(toA, a, origin);
    subtract(toB, b, origin);
    cross(normal, toA, toB);
}

// ((b - a) x (c - a)) . (d - a): positive when d lies on the side the normal of
// the counter-clockwise triangle a, b, c points to, zero when the four are coplanar.
double orient3d(const double a[3], const double b[3], const double c[3], const double d[3]) {
    double normal[3], ad[3];
    normalAt(normal, a, b, c);
    subtract(ad, d, a);
    return dot(normal, ad);
}

// (a - c) x (b - c): positive when a, b, c turn counter-clockwise.
double orient2d(const double a[2], const double b[2], const double c[2]) {
    return (a[0] - c[0]) * (b[1] - c[1]) - (a[1] - c[1]) * (b[0] - c[0]);
}

bool sameStrictSign(const double d[3]) {
    return (d[0] > 0.0 && d[1] > 0.0 && d[2] > 0.0) || (d[0] < 0.0 && d[1] < 0.0 && d[2] < 0.0);
}

bool allZero(const double d[3]) { return d[0] == 0.0 && d[1] == 0.0 && d[2] == 0.0; }

// Distances of a, b, c to the plane through origin, in units of |normal|.
void planeDistances(double d[3], const double normal[3], const double origin[3], const double a[3],
                    const double b[3], const double c[3]) {
    const double *corners[kTriangleCorners] = {a, b, c};
    for (int i = 0; i < kTriangleCorners; ++i) {
        double offset[3];
        subtract(offset, corners[i], origin);
        d[i] = dot(offset, normal);
    }
}

// A triangle with its corners' distances to the other triangle's plane, kept
// in step with the corners whenever they are reordered.
struct PlacedTriangle {
    const double *corner[kTriangleCorners];
    double distance[kTriangleCorners];
};

// True when a corner at distance a is alone on the non-negative side while the
// others (b, c) are on the non-positive one, and both edges from it cross the
// plane at a single point (a is off the plane, or b and c both are).
bool isAloneAbove(double a, double b, double c) {
    return a >= 0.0 && b <= 0.0 && c <= 0.0 && (a > 0.0 || (b < 0.0 && c < 0.0));
}

// Rotates the corners so that corner 0 lies alone on its side of the other
// plane; returns +1 when that side is the positive one, -1 when it is the
// negative one, 0 when no corner qualifies (a distance is not a number).
int isolateCorner(PlacedTriangle &t) {
    for (int shift = 0; shift < kTriangleCorners; ++shift) {
        const double a = t.distance[shift];
        const double b = t.distance[(shift + 1) % kTriangleCorners];
        const double c = t.distance[(shift + 2) % kTriangleCorners];
        const int side = isAloneAbove(a, b, c) ? 1 : isAloneAbove(-a, -b, -c) ? -1 : 0;
        if (side == 0) continue;
        const PlacedTriangle original = t;
        for (int i = 0; i < kTriangleCorners; ++i) {
            t.corner[i] = original.corner[(shift + i) % kTriangleCorners];
            t.distance[i] = original.distance[(shift + i) % kTriangleCorners];
        }
        return side;
    }
    return 0;
}

// Reverses the winding, which flips the sign of the triangle's normal.
void reverseWinding(PlacedTriangle &t) {
    std::swap(t.corner[1], t.corner[2]);
    std::swap(t.distance[1], t.distance[2]);
}

// Point where the edge from corner 0 to corner `other` meets the other plane.
// After isolateCorner the two distances differ and bracket zero, so the
// fraction stays within [0, 1].
void edgeCrossing(double point[3], const PlacedTriangle &t, int other) {
    const double *from = t.corner[0];
    const double *to = t.corner[other];
    const double fraction = t.distance[0] / (t.distance[0] - t.distance[other]);
    for (int i = 0; i < 3; ++i) point[i] = from[i] + fraction * (to[i] - from[i]);
}

// Triangles whose planes cross. Once corner 0 of each lies alone on the
// positive side of the other's plane, triangle 1 covers [j, i] of the common
// line (i on p1q1, j on p1r1) and triangle 2 covers [k, l] (k on p2q2, l on
// p2r2); orient3d(p1, x1, p2, y2) has the sign of the step along that line from
// the crossing on edge p1x1 to the crossing on edge p2y2.
int crossingTriangles(PlacedTriangle t1, PlacedTriangle t2, double source[3], double target[3]) {
    const int side1 = isolateCorner(t1);
    if (side1 < 0) reverseWinding(t2);
    const int side2 = isolateCorner(t2);
    if (side2 < 0) reverseWinding(t1);
    if (side1 == 0 || side2 == 0) return 0;

    const double *p1 = t1.corner[0], *q1 = t1.corner[1], *r1 = t1.corner[2];
    const double *p2 = t2.corner[0], *q2 = t2.corner[1], *r2 = t2.corner[2];
    if (orient3d(p1, q1, p2, q2) > 0.0) return 0;  // k beyond i
    if (orient3d(p1, r1, p2, r2) < 0.0) return 0;  // l before j

    // The common segment runs from max(j, k) to min(i, l).
    if (orient3d(p1, r1, p2, q2) > 0.0) {
        edgeCrossing(source, t2, 1);  // k
    } else {
        edgeCrossing(source, t1, 2);  // j
    }
    if (orient3d(p1, q1, p2, r2) < 0.0) {
        edgeCrossing(target, t2, 2);  // l
    } else {
        edgeCrossing(target, t1, 1);  // i
    }
    return 1;
}

// Both triangles counter-clockwise. Decides by orientation tests whether some
// edge line of one triangle has the whole other triangle strictly outside;
// only those edges of triangle 2 that p1 lies outside of can be such a line.
int ccw_tri_tri_intersection_2d(const double p1[2], const double q1[2], const double r1[2], const double p2[2],
                                const double q2[2], const double r2[2]) {
    const double *first[kTriangleCorners] = {p1, q1, r1};
    const double *second[kTriangleCorners] = {p2, q2, r2};
    double p1Side[kTriangleCorners];
    for (int e = 0; e < kTriangleCorners; ++e) {
        p1Side[e] = orient2d(second[e], second[(e + 1) % kTriangleCorners], p1);
    }
    if (p1Side[0] >= 0.0 && p1Side[1] >= 0.0 && p1Side[2] >= 0.0) return 1;  // p1 in triangle 2

    for (int e = 0; e < kTriangleCorners; ++e) {
        if (!(p1Side[e] < 0.0)) continue;
        const double *from = second[e];
        const double *to = second[(e + 1) % kTriangleCorners];
        if (orient2d(from, to, q1) < 0.0 && orient2d(from, to, r1) < 0.0) return 0;
    }
    for (int e = 0; e < kTriangleCorners; ++e) {
        const double *from = first[e];
        const double *to = first[(e + 1) % kTriangleCorners];
        if (orient2d(from, to, p2) < 0.0 && orient2d(from, to, q2) < 0.0 && orient2d(from, to, r2) < 0.0) return 0;
    }
    return 1;
}

// Triangles in one plane: dropping the coordinate in which triangle 1's normal
// is largest keeps them non-degenerate, and they overlap in that projection
// exactly when they overlap in 3D.
int coplanar_tri_tri3d(const double p1[3], const double q1[3], const double r1[3], const double p2[3],
                       const double q2[3], const double r2[3], const double normal1[3]) {
    const double nx = std::fabs(normal1[0]);
    const double ny = std::fabs(normal1[1]);
    const double nz = std::fabs(normal1[2]);
    int u = 0, v = 1;  // kept coordinates: xy unless x or y dominates
    if (nx > nz && nx >= ny) {
        u = 1;
        v = 2;
    } else if (ny > nz && ny >= nx) {
        u = 0;
        v = 2;
    }
    const double P1[2] = {p1[u], p1[v]}, Q1[2] = {q1[u], q1[v]}, R1[2] = {r1[u], r1[v]};
    const double P2[2] = {p2[u], p2[v]}, Q2[2] = {q2[u], q2[v]}, R2[2] = {r2[u], r2[v]};
    return tri_tri_overlap_test_2d(P1, Q1, R1, P2, Q2, R2);
}

}  // namespace

int tri_tri_overlap_test_2d(const double p1[2], const double q1[2], const double r1[2], const double p2[2],
                            const double q2[2], const double r2[2]) {
    const double *b1 = q1, *c1 = r1, *b2 = q2, *c2 = r2;
    if (orient2d(p1, b1, c1) < 0.0) std::swap(b1, c1);
    if (orient2d(p2, b2, c2) < 0.0) std::swap(b2, c2);
    return ccw_tri_tri_intersection_2d(p1, b1, c1, p2, b2, c2);
}

int tri_tri_intersection_test_3d(const double p1[3], const double q1[3], const double r1[3], const double p2[3],
                                 const double q2[3], const double r2[3], int *coplanar, double source[3],
                                 double target[3]) {
    double normal2[3];
    normalAt(normal2, r2, p2, q2);
    PlacedTriangle t1 = {{p1, q1, r1}, {}};
    planeDistances(t1.distance, normal2, r2, p1, q1, r1);
    if (sameStrictSign(t1.distance)) return 0;

    double normal1[3];
    normalAt(normal1, p1, q1, r1);
    PlacedTriangle t2 = {{p2, q2, r2}, {}};
    planeDistances(t2.distance, normal1, p1, p2, q2, r2);
    if (sameStrictSign(t2.distance)) return 0;

    if (allZero(t1.distance) || allZero(t2.distance)) {
        *coplanar = 1;
        return coplanar_tri_tri3d(p1, q1, r1, p2, q2, r2, normal1);
    }
    return crossingTriangles(t1, t2, source, target);
}
