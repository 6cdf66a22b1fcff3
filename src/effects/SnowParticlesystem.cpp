#include "effects/SnowParticlesystem.h"

#include "math/Random.h"

#include <cfloat>

namespace {

constexpr const char* kSpriteName = "snow_sprite";

// Spawn volume, node-local units.
constexpr float kSpawnHalfWidth = 3.0f;   // x
constexpr float kSpawnHalfHeight = 2.0f;  // y
constexpr float kSpawnNearZ = -3.0f;
constexpr float kSpawnFarZ = 10.0f;
// Velocity per drawn frame, node-local units: a slow fall and a little
// sideways drift.
constexpr float kDriftSpeed = 0.001f;        // x and z, either way
constexpr float kSlowFallSpeed = -0.004f;    // y
constexpr float kFastFallSpeed = -0.006f;    // y
// Every step moves a flake this much further along +z, on top of its velocity.
constexpr float kWindPerStep = 0.03f;
// Each step changes the sideways velocities by up to this much, either way.
constexpr float kWobblePerStep = 0.0001f;
// A flake below this y or behind this z starts again; one exactly at it moves.
constexpr float kFloorY = -2.0f;
constexpr float kBackZ = -2.0f;
constexpr float kPointSize = 5.0f;  // pixels

constexpr int32_t X = 0, Y = 1, Z = 2;

// Fills the particle whose x is element i of both arrays. Set-up (init) and
// restart draw from the same ranges.
void initParticle(float* positions, float* velocities, int32_t i, bool /*init*/)
{
    positions[i + X] = RandomFloatBetween(-kSpawnHalfWidth, kSpawnHalfWidth);
    positions[i + Y] = RandomFloatBetween(-kSpawnHalfHeight, kSpawnHalfHeight);
    positions[i + Z] = RandomFloatBetween(kSpawnNearZ, kSpawnFarZ);
    velocities[i + X] = RandomFloatBetween(-kDriftSpeed, kDriftSpeed);
    velocities[i + Y] = RandomFloatBetween(kSlowFallSpeed, kFastFallSpeed);
    velocities[i + Z] = RandomFloatBetween(-kDriftSpeed, kDriftSpeed);
}

}  // namespace

SnowParticlesystem::SnowParticlesystem(int32_t particleCount) : Particlesystem(particleCount)
{
    initParticles();
}

void SnowParticlesystem::initParticles()
{
    loadSprite(kSpriteName);
    for (int32_t i = 0; i < particleCount() * kComponents; i += kComponents)
        initParticle(positions(), velocities(), i, true);
    AABBOrigin_ = MakeVector3D(0, 0, 0);
    AABBExtent_ = MakeVector3D(FLT_MAX, FLT_MAX, FLT_MAX);
}

void SnowParticlesystem::updateParticles()
{
    float* position = positions();
    float* velocity = velocities();
    for (int32_t i = 0; i < particleCount() * kComponents; i += kComponents) {
        if (position[i + Y] < kFloorY || position[i + Z] < kBackZ) {
            initParticle(position, velocity, i, false);
        } else {
            position[i + X] += velocity[i + X];
            position[i + Y] += velocity[i + Y];
            position[i + Z] += velocity[i + Z];
            position[i + Z] += kWindPerStep;
        }
        velocity[i + X] += RandomFloatBetween(-kWobblePerStep, kWobblePerStep);
        velocity[i + Z] += RandomFloatBetween(-kWobblePerStep, kWobblePerStep);
    }
    glPointSize(kPointSize);
}
