#pragma once

#include "engine/SceneNode.h"
#include "math/Vector3D.h"
#include "platform/GLEntryPoints.h"

#include <cstdint>
#include <memory>

// A fixed number of particles kept as position and per-step velocity triples
// in main memory and drawn in one call as additively blended, textured point
// sprites. Each rendered frame in which the node is enabled and its culling
// box is in view advances the particles by one step of the subclass's rule;
// otherwise they freeze. Positions are local to the node and scaled by `size`
// when drawn.
//
// Subclasses provide initParticles and updateParticles and call
// initParticles at the end of their own constructor: while this base is
// being constructed a virtual call cannot reach them yet.
class Particlesystem : public SceneNode {
public:
    // Stores the count, builds the point-sprite program, sets `size` to 1.0
    // and allocates both arrays; fatal on a negative count. This is the
    // first part of initWithParticleCount; the subclass finishes it.
    explicit Particlesystem(int32_t particleCount);
    // Deletes the sprite texture and the point-sprite program.
    ~Particlesystem() override;
    Particlesystem(const Particlesystem&) = delete;
    Particlesystem& operator=(const Particlesystem&) = delete;

    // Loads the sprite texture, fills both arrays and sets the culling box.
    virtual void initParticles() = 0;
    // Advances every particle by one step and sets the GL point size.
    virtual void updateParticles() = 0;

    // Culls against the view frustum, steps once and draws the sprites.
    void renderNode() override;

    // Number of particles N, fixed at construction.
    int32_t particleCount() const { return particleCount_; }
    // Centre of the culling box, node-local and unscaled by `size`.
    Vector3D AABBOrigin() const { return AABBOrigin_; }
    void setAABBOrigin(Vector3D origin) { AABBOrigin_ = origin; }
    // Half-sizes of the culling box; x = FLT_MAX turns culling off.
    Vector3D AABBExtent() const { return AABBExtent_; }
    void setAABBExtent(Vector3D extent) { AABBExtent_ = extent; }
    // Scale applied to every particle position when drawing.
    float size() const { return size_; }
    void setSize(float size) { size_ = size; }
    // The point-sprite program.
    GLuint render_program_object() const { return render_program_object_; }
    // The sprite texture, loaded by the subclass.
    GLuint pointsprite() const { return pointsprite_; }
    // x, y, z of particle i at elements 3i..3i+2, node-local units.
    const float* positions() const { return positions_.get(); }
    float* positions() { return positions_.get(); }
    // Per-step displacement of particle i at elements 3i..3i+2.
    const float* velocities() const { return velocities_.get(); }
    float* velocities() { return velocities_.get(); }

protected:
    // Floats per particle in both arrays.
    static constexpr int32_t kComponents = 3;

    // Loads the "png" resource `name` as the sprite; fatal when it cannot be loaded.
    void loadSprite(const char* name);
    // Calls step(position, velocity) with the three floats of each particle in turn.
    template <typename Step>
    void forEachParticle(Step step)
    {
        float* position = positions();
        float* velocity = velocities();
        for (int32_t i = 0; i < particleCount(); ++i, position += kComponents, velocity += kComponents)
            step(position, velocity);
    }
    // Moves `position` by one step of `velocity`.
    static void stepParticle(float* position, const float* velocity)
    {
        position[0] += velocity[0];
        position[1] += velocity[1];
        position[2] += velocity[2];
    }

    Vector3D AABBOrigin_;
    Vector3D AABBExtent_;
    GLuint pointsprite_ = 0;

private:
    bool outsideFrustum() const;
    void setDrawState() const;
    void drawSprites() const;
    void resetDrawState() const;

    int32_t particleCount_;
    GLuint render_program_object_ = 0;
    GLint sizeUniform_ = -1;
    float size_;
    std::unique_ptr<float[]> positions_;
    std::unique_ptr<float[]> velocities_;
};
