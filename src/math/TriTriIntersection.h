#pragma once

// Triangle-triangle intersection in double precision with Guigue and
// Devillers' orientation predicates: every decision is the sign of a
// determinant compared exactly against zero, so touching triangles (a shared
// vertex, an edge lying on a face) count as intersecting.

// 1 when triangles (p1, q1, r1) and (p2, q2, r2) share at least one point,
// else 0. Coplanar triangles set *coplanar = 1 and leave source and target
// alone; crossing triangles leave *coplanar untouched (initialise it to 0)
// and, on 1, receive the end points of their common segment in source and target.
int tri_tri_intersection_test_3d(const double p1[3], const double q1[3], const double r1[3], const double p2[3],
                                 const double q2[3], const double r2[3], int *coplanar, double source[3],
                                 double target[3]);

// 1 when the two closed triangles of the plane share a point, else 0; either
// winding order is accepted.
int tri_tri_overlap_test_2d(const double p1[2], const double q1[2], const double r1[2], const double p2[2],
                            const double q2[2], const double r2[2]);
