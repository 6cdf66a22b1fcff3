#include "math/Intersection.h"
#include "math/RayTriangle.h"
#include "math/TriTriIntersection.h"
#include "math/glm.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// ------------------------------------------------------------ view frustum

// The chase camera's set-up: 60 degree vertical field of view on a 16:9
// screen, near 0.5 and far 1000 world units, eye 3 units up and 12 back,
// pitched 8 degrees down and turned 20 degrees to the left.
constexpr float kFovyDegrees = 60.0f;
constexpr float kAspect = 16.0f / 9.0f;
constexpr float kNear = 0.5f;
constexpr float kFar = 1000.0f;

// The matrix gluPerspective builds.
void perspective(float *m, float fovyDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(glmRadf(fovyDegrees) * 0.5f);
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1.0f;
    m[14] = 2.0f * zFar * zNear / (zNear - zFar);
}

// The inverse of the camera's placement: rotate the world by the opposite
// heading and pitch after moving the eye to the origin.
void chaseCameraView(float *view) {
    float turn[16], pitch[16], rotation[16];
    glmGenerateRotationMatrixFromAngles4fDeg(turn, 0.0f, -20.0f, 0.0f);
    glmGenerateRotationMatrixFromAngles4fDeg(pitch, 8.0f, 0.0f, 0.0f);
    glmMultMatrix4f(rotation, pitch, turn);
    float moveEye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -3, -12, 1};
    glmMultMatrix4f(view, rotation, moveEye);
}

struct Frustum {
    float planes[6][4];
    Frustum() {
        float view[16], proj[16];
        chaseCameraView(view);
        perspective(proj, kFovyDegrees, kAspect, kNear, kFar);
        glmExtractFrustumf(planes, view, proj);
    }
};

struct BoxCase {
    const char *name;
    float centre[3];
    float halfSize[3];
    int8_t expected;
};

// An octree cell ahead of the camera, one across the left edge of the view
// and one behind the camera.
const BoxCase kBoxes[] = {
    {"inside", {-20, 0, -60}, {4, 4, 4}, kBoxInside},
    {"partial", {-55, 3, -13}, {8, 8, 8}, kBoxIntersecting},
    {"outside", {0, 0, 60}, {4, 4, 4}, kBoxOutside},
};

void BM_ExtractFrustum(benchmark::State &state) {
    float view[16], proj[16], planes[6][4];
    chaseCameraView(view);
    perspective(proj, kFovyDegrees, kAspect, kNear, kFar);
    for (auto _ : state) {
        benchmark::DoNotOptimize(view);
        glmExtractFrustumf(planes, view, proj);
        benchmark::DoNotOptimize(planes);
    }
}
BENCHMARK(BM_ExtractFrustum);

void BM_AABoxInFrustum(benchmark::State &state) {
    const Frustum frustum;
    const BoxCase &box = kBoxes[state.range(0)];
    state.SetLabel(box.name);
    if (AABoxInFrustum(frustum.planes, box.centre[0], box.centre[1], box.centre[2], box.halfSize[0], box.halfSize[1],
                       box.halfSize[2]) != box.expected) {
        state.SkipWithError("box is not where the benchmark expects it");
        return;
    }
    float centre[3] = {box.centre[0], box.centre[1], box.centre[2]};
    for (auto _ : state) {
        benchmark::DoNotOptimize(centre);
        benchmark::DoNotOptimize(AABoxInFrustum(frustum.planes, centre[0], centre[1], centre[2], box.halfSize[0],
                                                box.halfSize[1], box.halfSize[2]));
    }
}
BENCHMARK(BM_AABoxInFrustum)->DenseRange(0, 2);

// ------------------------------------------------------------ segment vs box

struct SegmentCase {
    const char *name;
    float start[3], end[3];
    bool expected;
};

// A ship's ground probe against an octree cell: through it, and passing
// beside it (rejected on the first axis).
const SegmentCase kSegments[] = {
    {"through", {0.5f, 4, -0.3f}, {0.2f, -4, 0.4f}, true},
    {"beside", {6, 4, 0}, {6, -4, 0}, false},
};

void BM_SegmentIntersectsAABB(benchmark::State &state) {
    const SegmentCase &segment = kSegments[state.range(0)];
    state.SetLabel(segment.name);
    const float centre[3] = {0, 0, 0}, extent[3] = {2, 1, 2};
    float start[3] = {segment.start[0], segment.start[1], segment.start[2]};
    if (SegmentIntersectsAABB(start, segment.end, centre, extent) != segment.expected) {
        state.SkipWithError("segment is not where the benchmark expects it");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(start);
        benchmark::DoNotOptimize(SegmentIntersectsAABB(start, segment.end, centre, extent));
    }
}
BENCHMARK(BM_SegmentIntersectsAABB)->DenseRange(0, 1);

// ------------------------------------------------------------ OBB vs OBB

struct ObbCase {
    const char *name;
    float offset[3];
    bool expected;
};

// Two ship-sized boxes, the second turned 30/40/50 degrees: overlapping (all
// 15 axes tested), apart along box 1's first axis (one axis tested).
const ObbCase kObbs[] = {
    {"overlapping", {1.5f, 0.2f, 0.5f}, true},
    {"apart", {9, 0, 0}, false},
};

void BM_OBBIntersectsOBB(benchmark::State &state) {
    const ObbCase &c = kObbs[state.range(0)];
    state.SetLabel(c.name);
    const float extent1[3] = {1.0f, 0.4f, 2.0f}, extent2[3] = {1.2f, 0.5f, 2.5f};
    const float centre1[3] = {0, 0, 0};
    float rotation[16];
    glmGenerateRotationMatrixFromAngles4fDeg(rotation, 30.0f, 40.0f, 50.0f);
    const float base1[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float base2[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) base2[i][k] = rotation[4 * i + k];
    float centre2[3] = {c.offset[0], c.offset[1], c.offset[2]};
    if (OBBIntersectsOBB(centre1, extent1, base1, centre2, extent2, base2) != c.expected) {
        state.SkipWithError("boxes are not where the benchmark expects them");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(centre2);
        benchmark::DoNotOptimize(OBBIntersectsOBB(centre1, extent1, base1, centre2, extent2, base2));
    }
}
BENCHMARK(BM_OBBIntersectsOBB)->DenseRange(0, 1);

// ------------------------------------------------------------ ray vs triangle

void BM_RayTriangleIntersection(benchmark::State &state) {
    const float c1[3] = {0, 0, 0}, c2[3] = {4, 0, 0}, c3[3] = {0, 0, -4}, normal[3] = {0, 1, 0};
    float origin[3] = {1, 2, -1};
    const float down[3] = {0, -3, 0};
    float point[3];
    for (auto _ : state) {
        benchmark::DoNotOptimize(origin);
        benchmark::DoNotOptimize(glmRayTriangleIntersectionf(origin, down, c1, c2, c3, normal, point));
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_RayTriangleIntersection);

// ------------------------------------------------------ triangle vs triangle

struct TriangleCase {
    const char *name;
    double t1[3][3], t2[3][3];
    int expected;
};

// A ship hull triangle against a track wall triangle.
const TriangleCase kTrianglePairs[] = {
    // Crossing: full work, two edge crossings computed.
    {"crossing", {{-1, -3, 0.1}, {3, -3, -0.2}, {-1, 3, 0}}, {{0.1, -2, 1}, {-0.2, 4, 1}, {0, 1, -1}}, 1},
    // Each straddles the other's plane but they miss: rejected by the interval test.
    {"apart, straddling", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0.25, 2, -1}, {0.25, 2, 1}, {0.3, 1.2, 0}}, 0},
    // The wall lies wholly on one side of the hull's plane: rejected first.
    {"apart, one side", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1.5}, {0, 1, 2}}, 0},
    {"coplanar overlapping", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0.5, -0.5, 0}, {0.5, 1.5, 0}, {-0.5, 0.5, 0}}, 1},
};

void BM_TriTriIntersection(benchmark::State &state) {
    const TriangleCase &c = kTrianglePairs[state.range(0)];
    state.SetLabel(c.name);
    double p1[3] = {c.t1[0][0], c.t1[0][1], c.t1[0][2]};
    double source[3], target[3];
    int coplanar = 0;
    if (tri_tri_intersection_test_3d(p1, c.t1[1], c.t1[2], c.t2[0], c.t2[1], c.t2[2], &coplanar, source, target) !=
        c.expected) {
        state.SkipWithError("triangles are not where the benchmark expects them");
        return;
    }
    for (auto _ : state) {
        coplanar = 0;
        benchmark::DoNotOptimize(p1);
        benchmark::DoNotOptimize(
            tri_tri_intersection_test_3d(p1, c.t1[1], c.t1[2], c.t2[0], c.t2[1], c.t2[2], &coplanar, source, target));
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_TriTriIntersection)->DenseRange(0, 3);

}  // namespace
