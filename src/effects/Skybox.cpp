#include "effects/Skybox.h"

#include "engine/GLObjects.h"
#include "engine/ResourceLoaders.h"
#include "engine/Scene.h"
#include "platform/Fatal.h"

#include <cstdint>

namespace {

// Half the cube's edge, world units. The face centres lie inside the
// camera's default far plane of 7000; corners beyond it are clipped.
constexpr int16_t S = 5000;

constexpr GLint kCornersPerFace = 4;
constexpr GLint kVertexComponents = 3;
constexpr GLint kTexCoordComponents = 2;
constexpr GLsizei kTightlyPacked = 0;
constexpr GLfloat kNoAnisotropy = 0.0f;
constexpr const char* kImageType = "png";

// Face i uses corners 4i..4i+3, listed in drawing order. Each image is seen
// upright from inside the cube when looking at a side face with the camera
// level; the top and bottom images are turned a quarter.
constexpr int16_t kCubeVertices[Skybox::kFaceCount * kCornersPerFace * kVertexComponents] = {
    -S, -S, -S, -S, -S, S,  -S, S,  S,  -S, S,  -S,  // west, x = −S
    S,  -S, -S, S,  S,  -S, S,  S,  S,  S,  -S, S,   // east, x = +S
    -S, -S, -S, S,  -S, -S, S,  -S, S,  -S, -S, S,   // down, y = −S
    -S, S,  -S, -S, S,  S,  S,  S,  S,  S,  S,  -S,  // up, y = +S
    -S, -S, -S, -S, S,  -S, S,  S,  -S, S,  -S, -S,  // north, z = −S
    -S, -S, S,  S,  -S, S,  S,  S,  S,  -S, S,  S,   // south, z = +S
};

// t = 0 is the image's top row (the first row of the file).
constexpr int16_t kCubeTexCoords[Skybox::kFaceCount * kCornersPerFace * kTexCoordComponents] = {
    1, 1, 0, 1, 0, 0, 1, 0,  // west
    0, 1, 0, 0, 1, 0, 1, 1,  // east
    1, 0, 1, 1, 0, 1, 0, 0,  // down
    1, 1, 0, 1, 0, 0, 1, 0,  // up
    0, 1, 0, 0, 1, 0, 1, 1,  // north
    1, 1, 0, 1, 0, 0, 1, 0,  // south
};

GLuint loadFaceTexture(const std::string& name)
{
    const GLuint texture =
        LoadTextureResource(name, kImageType, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_TRUE, kNoAnisotropy);
    // LoadTexture leaves the new texture bound. Clamping keeps the far edge
    // of a neighbouring face from bleeding into the seams.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The image library's set-up in the next LoadTexture resets the filter
    // and wrap modes of whatever texture is bound then; unbinding keeps it
    // off this face.
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The sky follows the camera's own rotation and the heading (yaw only) of the
// node it chases, in the same order as the camera's view transform.
void applyCameraRotation()
{
    const Camera* camera = scene->camera();
    const Vector3D own = camera->rotation();
    // Without a followed node there is no heading to add.
    const SceneNode* target = camera->relativeModeTarget();
    const float targetYaw = target != nullptr ? target->rotation().y : 0.0f;
    glRotatef(-own.x, 1, 0, 0);
    glRotatef(-own.y, 0, 1, 0);
    glRotatef(-own.z, 0, 0, 1);
    glRotatef(-targetYaw, 0, 1, 0);
}

void drawFaces(const std::array<GLuint, Skybox::kFaceCount>& texNames)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(kVertexComponents, GL_SHORT, kTightlyPacked, kCubeVertices);
    glTexCoordPointer(kTexCoordComponents, GL_SHORT, kTightlyPacked, kCubeTexCoords);
    for (std::size_t face = 0; face < Skybox::kFaceCount; ++face) {
        glBindTexture(GL_TEXTURE_2D, texNames[face]);
        glDrawArrays(GL_QUADS, static_cast<GLint>(face) * kCornersPerFace, kCornersPerFace);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

}  // namespace

Skybox::Skybox(const std::vector<std::string>& textureNames)
{
    if (textureNames.size() < kFaceCount)
        fatal("Error: a skybox needs %zu texture names, got %zu\n", static_cast<std::size_t>(kFaceCount),
              textureNames.size());
    for (std::size_t face = 0; face < kFaceCount; ++face)
        texNames_[face] = loadFaceTexture(textureNames[face]);
}

Skybox::~Skybox()
{
    for (const GLuint texture : texNames_)
        deleteGLTexture(texture);
}

void Skybox::renderNode()
{
    // The identity throws away the camera's position together with the
    // node's own transform: the cube is centred on the eye.
    glPushMatrix();
    glLoadIdentity();
    applyCameraRotation();

    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);  // the faces are seen from inside
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    drawFaces(texNames_);

    // Set, not restored: the rest of the scene expects lighting and culling
    // on and texturing off.
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}
