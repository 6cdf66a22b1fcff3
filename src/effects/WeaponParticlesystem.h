#pragma once

#include "effects/Particlesystem.h"

#include <cstdint>

// The plasma bolt in flight: a bright ball of sparks at the node's origin
// with a short fading tail along +z, behind a bolt that flies towards −z.
// The weapon draws it in its own frame and never puts it into the tree.
class WeaponParticlesystem final : public Particlesystem {
public:
    // Builds the bolt with `particleCount` sparks (the weapon uses 1000);
    // fatal when the "plasma_sprite" image cannot be loaded.
    explicit WeaponParticlesystem(int32_t particleCount);

    // Loads the sprite, scatters the sparks through the ball and the tail and
    // sets the culling box around both.
    void initParticles() override;
    // Moves each spark by its velocity, or restarts it in the ball once it
    // has left the tail.
    void updateParticles() override;
};
