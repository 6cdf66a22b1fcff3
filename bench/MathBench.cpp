/*
 * Times four 4x4 matrix routines one call per iteration, on fixed inputs built before the timed
 * loop, so setup cost stays out of the figures.
 */
#include "math/glm.h"

#include <benchmark/benchmark.h>

namespace {

// A rotation with a translation, typical of the node transforms multiplied per tick.
struct Fixture {
    float rotation[16];
    float transform[16];
    Fixture() {
        glmGenerateRotationMatrixFromAngles4fDeg(rotation, 10.0f, 35.0f, -5.0f);
        glmGenerateRotationMatrixFromAngles4fDeg(transform, -20.0f, 80.0f, 15.0f);
        // Elements 12 to 14 hold the translation in column-major order; they are set after the
        // rotation is generated so that it cannot overwrite them.
        transform[12] = 4.0f;
        transform[13] = -1.5f;
        transform[14] = 12.0f;
    }
};

void BM_MultMatrix4f(benchmark::State &state) {
    Fixture f;
    float result[16];
    for (auto _ : state) {
        // Makes the compiler assume the input may have changed, so the product cannot be folded or
        // hoisted out of the loop.
        benchmark::DoNotOptimize(f.rotation);
        glmMultMatrix4f(result, f.transform, f.rotation);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MultMatrix4f);

void BM_MultVectorByMatrix4f(benchmark::State &state) {
    Fixture f;
    // With w = 1 the translation contributes to the result.
    float v[4] = {1.0f, 2.0f, -3.0f, 1.0f};
    float result[4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        glmMultVectorByMatrix4f(result, v, f.transform);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MultVectorByMatrix4f);

void BM_GenerateInverseMatrix4f(benchmark::State &state) {
    Fixture f;
    float inverse[16];
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.transform);
        // The return value is consumed as well as the matrix, so neither can be discarded as
        // unused.
        benchmark::DoNotOptimize(glmGenerateInverseMatrix4f(inverse, f.transform));
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(BM_GenerateInverseMatrix4f);

void BM_GenerateRotationMatrixFromAngles4fDeg(benchmark::State &state) {
    // Kept in an array, not passed as literals, so the barrier in the loop can hide the angles
    // from constant folding.
    float degrees[3] = {12.5f, -47.0f, 3.25f};
    float matrix[16];
    for (auto _ : state) {
        benchmark::DoNotOptimize(degrees);
        glmGenerateRotationMatrixFromAngles4fDeg(matrix, degrees[0], degrees[1], degrees[2]);
        benchmark::DoNotOptimize(matrix);
    }
}
BENCHMARK(BM_GenerateRotationMatrixFromAngles4fDeg);

}  // namespace
