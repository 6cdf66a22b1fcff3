#pragma once

#include "engine/SceneNode.h"
#include "platform/GLEntryPoints.h"

// Wraps a subtree and draws it with a three-tone cartoon program: a flat base
// colour, black where the surface turns edge-on to the viewer (silhouettes)
// and a flat highlight where it faces the viewer head-on. Only the angle
// between the eye-space normal and the viewing axis matters; lights,
// materials and textures of the children play no part.
class ToonShader : public SceneNode {
public:
    // Builds the toon program from its built-in sources and sets its uniforms once.
    ToonShader();
    // Releases the program.
    ~ToonShader() override;
    ToonShader(const ToonShader&) = delete;
    ToonShader& operator=(const ToonShader&) = delete;

    // Draws every child with the toon program current; the node's own transform is not applied.
    void render() override;

    // The toon program.
    GLuint program_object() const { return program_object_; }

private:
    GLuint program_object_;
};
