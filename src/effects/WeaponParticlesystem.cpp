#include "effects/WeaponParticlesystem.h"

#include "math/Random.h"

namespace {

constexpr const char* kSpriteName = "plasma_sprite";

// The ball the sparks start in, node-local units.
constexpr float kBallRadius = 0.35f;
// Velocity per drawn frame: a crackle in every direction and a drift back
// along +z that draws the tail.
constexpr float kCrackleSpeed = 0.02f;
constexpr float kMinTailSpeed = 0.02f;
constexpr float kMaxTailSpeed = 0.15f;
// A spark past this z, or this far off the axis, starts again in the ball.
constexpr float kTailEndZ = 2.5f;
constexpr float kTailRadius = 0.6f;
constexpr float kPointSize = 6.0f;  // pixels

// Culling box around the ball and the tail, with a step's drift to spare.
constexpr Vector3D kBoxOrigin = {0.0f, 0.0f, (kTailEndZ - kBallRadius) / 2.0f};
constexpr Vector3D kBoxExtent = {kTailRadius + kCrackleSpeed, kTailRadius + kCrackleSpeed,
                                 (kTailEndZ + kBallRadius) / 2.0f + kMaxTailSpeed};

// A point drawn uniformly from the cube around the ball and kept when it
// falls inside, so the ball fills evenly.
void spawnPosition(float* position)
{
    do {
        position[0] = RandomFloatBetween(-kBallRadius, kBallRadius);
        position[1] = RandomFloatBetween(-kBallRadius, kBallRadius);
        position[2] = RandomFloatBetween(-kBallRadius, kBallRadius);
    } while (position[0] * position[0] + position[1] * position[1] + position[2] * position[2] >
             kBallRadius * kBallRadius);
}

void spawnVelocity(float* velocity)
{
    velocity[0] = RandomFloatBetween(-kCrackleSpeed, kCrackleSpeed);
    velocity[1] = RandomFloatBetween(-kCrackleSpeed, kCrackleSpeed);
    velocity[2] = RandomFloatBetween(kMinTailSpeed, kMaxTailSpeed);
}

bool leftTheTail(const float* position)
{
    return position[2] > kTailEndZ ||
           position[0] * position[0] + position[1] * position[1] > kTailRadius * kTailRadius;
}

}  // namespace

WeaponParticlesystem::WeaponParticlesystem(int32_t particleCount) : Particlesystem(particleCount)
{
    initParticles();
}

void WeaponParticlesystem::initParticles()
{
    loadSprite(kSpriteName);
    forEachParticle([](float* position, float* velocity) {
        spawnPosition(position);
        spawnVelocity(velocity);
        // Spread the first sparks over the whole tail, so the bolt has its
        // full length from the first frame it is drawn.
        position[2] += RandomFloatBetween(0.0f, kTailEndZ - kBallRadius);
    });
    AABBOrigin_ = kBoxOrigin;
    AABBExtent_ = kBoxExtent;
}

void WeaponParticlesystem::updateParticles()
{
    forEachParticle([](float* position, float* velocity) {
        if (leftTheTail(position)) {
            spawnPosition(position);
            spawnVelocity(velocity);
        } else {
            stepParticle(position, velocity);
        }
    });
    glPointSize(kPointSize);
}
