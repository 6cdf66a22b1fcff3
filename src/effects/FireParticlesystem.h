#pragma once

#include "effects/Particlesystem.h"

#include <cstdint>

// A short flame jet along the node's +z axis: particles start in a small box
// around the origin, fly along +z at their own constant speed and start
// again once past z = 0.48, so the jet keeps its length. The race scales it
// by the ship's speed through `size`.
class FireParticlesystem final : public Particlesystem {
public:
    // Builds the system with `particleCount` flame particles (the race uses
    // 4096); fatal when the "fire_sprite" image cannot be loaded.
    explicit FireParticlesystem(int32_t particleCount);

    // Loads the sprite, scatters the particles and sets the tight culling box.
    void initParticles() override;
    // Moves each particle by its velocity, or restarts it once past the tip;
    // the point size shrinks with the camera's distance from the node.
    void updateParticles() override;

private:
    void setPointSizeFromCameraDistance();

    // The size last set; kept when the distance gives none.
    float pointSize_;
};
