#include "effects/FireParticlesystem.h"

#include "engine/Scene.h"
#include "math/Random.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr const char* kSpriteName = "fire_sprite";

// Spawn box, node-local units.
constexpr float kSpawnHalfWidth = 0.03f;   // x and y
constexpr float kSpawnHalfDepth = 0.09f;   // z
// Velocity per drawn frame, node-local units: a slight sideways spread and
// a forward speed along +z.
constexpr float kSidewaysSpeed = 0.009f;   // x and y, either way
constexpr float kMinForwardSpeed = 0.03f;
constexpr float kMaxForwardSpeed = 0.12f;
// A particle past this z starts again; one exactly at it still moves.
constexpr float kTipZ = 0.48f;

// Culling box: z from −0.09 to 0.48 plus room for one step's sideways drift.
constexpr Vector3D kBoxOrigin = {0.0f, 0.0f, 0.195f};
constexpr Vector3D kBoxExtent = {0.201f, 0.201f, 0.285f};

// Point size in pixels at a camera distance of one world unit.
constexpr float kPointSizeAtUnitDistance = 25.0f;
constexpr float kInitialPointSize = 1.0f;  // GL's own default

void spawnPosition(float* position)
{
    position[0] = RandomFloatBetween(-kSpawnHalfWidth, kSpawnHalfWidth);
    position[1] = RandomFloatBetween(-kSpawnHalfWidth, kSpawnHalfWidth);
    position[2] = RandomFloatBetween(-kSpawnHalfDepth, kSpawnHalfDepth);
}

void spawnVelocity(float* velocity)
{
    velocity[0] = RandomFloatBetween(-kSidewaysSpeed, kSidewaysSpeed);
    velocity[1] = RandomFloatBetween(-kSidewaysSpeed, kSidewaysSpeed);
    velocity[2] = RandomFloatBetween(kMinForwardSpeed, kMaxForwardSpeed);
}

float distance(Vector3D a, Vector3D b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

FireParticlesystem::FireParticlesystem(int32_t particleCount)
    : Particlesystem(particleCount), pointSize_(kInitialPointSize)
{
    initParticles();
}

void FireParticlesystem::initParticles()
{
    loadSprite(kSpriteName);
    forEachParticle([](float* position, float* velocity) {
        spawnPosition(position);
        spawnVelocity(velocity);
    });
    AABBOrigin_ = kBoxOrigin;
    AABBExtent_ = kBoxExtent;
}

void FireParticlesystem::updateParticles()
{
    forEachParticle([](float* position, const float* velocity) {
        // A restarted particle keeps the speed it was born with.
        if (position[2] > kTipZ)
            spawnPosition(position);
        else
            stepParticle(position, velocity);
    });
    setPointSizeFromCameraDistance();
}

void FireParticlesystem::setPointSizeFromCameraDistance()
{
    // Both positions as stored: in the race both are offsets from the ship,
    // so this is roughly the camera's distance from the flame.
    const float d = distance(scene->camera()->position(), position());
    // At distance 0 the size is undefined; the previous one is kept.
    if (d > 0.0f)
        pointSize_ = kPointSizeAtUnitDistance / d;
    glPointSize(pointSize_);
}
