#pragma once

#include "effects/Particlesystem.h"

#include <cstdint>

// Slowly falling flakes that drift towards +z and wobble sideways, restarted
// in their spawn volume once they fall below y = −2 or drift behind z = −2.
// Never culled.
class SnowParticlesystem final : public Particlesystem {
public:
    // Builds the system with `particleCount` flakes; fatal when the
    // "snow_sprite" image cannot be loaded.
    explicit SnowParticlesystem(int32_t particleCount);

    // Loads the sprite, scatters the flakes and turns culling off.
    void initParticles() override;
    // Moves each flake (or restarts it), then nudges its sideways velocity.
    void updateParticles() override;
};
