#pragma once

#include "engine/SceneNode.h"
#include "platform/GLEntryPoints.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// A large textured cube centred on the eye. It turns with the camera (and with
// the heading of the node the camera follows) but never moves with the
// camera's position, so its six images look infinitely far away.
class Skybox : public SceneNode {
public:
    // Faces in the order their textures are named and drawn.
    enum Face : std::size_t { kWest, kEast, kDown, kUp, kNorth, kSouth, kFaceCount };

    // Loads the "png" resources textureNames[0..5] as the faces west (−x),
    // east (+x), down (−y), up (+y), north (−z) and south (+z); fatal when
    // fewer than six names are given or an image cannot be loaded. This is
    // the skybox's initWithTexturesNamed.
    explicit Skybox(const std::vector<std::string>& textureNames);
    // Deletes the six face textures.
    ~Skybox() override;
    Skybox(const Skybox&) = delete;
    Skybox& operator=(const Skybox&) = delete;

    // Draws the cube around the eye with the camera's rotation only.
    void renderNode() override;

    // One GL texture name per face, in face order.
    const std::array<GLuint, kFaceCount>& texNames() const { return texNames_; }

private:
    std::array<GLuint, kFaceCount> texNames_{};
};
