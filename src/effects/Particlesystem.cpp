#include "effects/Particlesystem.h"

#include "engine/EngineGlobals.h"
#include "engine/GLObjects.h"
#include "engine/ResourceLoaders.h"
#include "math/Intersection.h"
#include "platform/Fatal.h"

#include <cfloat>
#include <cstddef>
#include <string>

namespace {

// Each particle's position is scaled about the node origin by `size`; texture
// unit 0 is passed through for point-sprite coordinate replacement.
constexpr const char* kVertexSource =
    "uniform float size;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * vec4(gl_Vertex.xyz * size, 1.0);\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "}\n";

// Coordinate replacement spreads (s, t) from 0 to 1 across each sprite.
constexpr const char* kFragmentSource =
    "uniform sampler2D pointspriteTexture;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(pointspriteTexture, gl_TexCoord[0].st);\n"
    "}\n";

constexpr const char* kSizeUniform = "size";
constexpr const char* kSamplerUniform = "pointspriteTexture";
constexpr GLint kSpriteTextureUnit = 0;
constexpr float kInitialSize = 1.0f;
constexpr GLsizei kTightlyPacked = 0;
constexpr GLfloat kNoAnisotropy = 0.0f;
constexpr const char* kImageType = "png";
// An extent of FLT_MAX along x marks a system that is never culled.
constexpr float kCullingOff = FLT_MAX;

}  // namespace

Particlesystem::Particlesystem(int32_t particleCount)
    : AABBOrigin_(MakeVector3D(0, 0, 0)),
      AABBExtent_(MakeVector3D(0, 0, 0)),
      particleCount_(particleCount),
      size_(kInitialSize)
{
    if (particleCount < 0)
        fatal("Error: a particle system needs a particle count of at least 0, got %d\n", particleCount);
    render_program_object_ = LoadShaders(kVertexSource, kFragmentSource, nullptr);
    glUseProgram(render_program_object_);
    glUniform1i(glGetUniformLocation(render_program_object_, kSamplerUniform), kSpriteTextureUnit);
    sizeUniform_ = glGetUniformLocation(render_program_object_, kSizeUniform);
    glUseProgram(0);
    // Sized once here and never released or resized: the draw reads N
    // triples straight from the position array.
    const std::size_t floats = static_cast<std::size_t>(particleCount) * kComponents;
    positions_ = std::make_unique<float[]>(floats);
    velocities_ = std::make_unique<float[]>(floats);
}

Particlesystem::~Particlesystem()
{
    deleteGLTexture(pointsprite_);
    deleteGLProgram(render_program_object_);
}

void Particlesystem::loadSprite(const char* name)
{
    pointsprite_ = LoadTextureResource(name, kImageType, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_TRUE, kNoAnisotropy);
    // The image library's set-up in the next LoadTexture resets the filter
    // and wrap modes of whatever texture is bound then; unbinding keeps it
    // off this sprite.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Particlesystem::renderNode()
{
    if (!enabled_)
        return;
    // Culling comes before the step: a system out of view neither moves nor
    // costs a draw, and resumes where it stopped.
    if (AABBExtent_.x != kCullingOff && outsideFrustum())
        return;
    updateParticles();
    setDrawState();
    drawSprites();
    resetDrawState();
}

bool Particlesystem::outsideFrustum() const
{
    // The modelview matrix already holds the camera, the followed node and
    // this node's own transform, so the planes come out in node-local
    // coordinates, where the box is given.
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    float frustum[kFrustumPlaneCount][4];
    glmExtractFrustumf(frustum, modelview, projectionMatrix);
    return AABoxInFrustum(frustum, AABBOrigin_.x, AABBOrigin_.y, AABBOrigin_.z, AABBExtent_.x, AABBExtent_.y,
                          AABBExtent_.z) == kBoxOutside;
}

void Particlesystem::setDrawState() const
{
    // Sprites are depth-tested against the scene but leave no depth, so
    // overlapping flames add up instead of hiding each other.
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, pointsprite_);
    // Before the first tick the sprite's filtering is set once more, with
    // mipmaps built by OpenGL.
    if (frame == 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glEnable(GL_POINT_SPRITE);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
    glUseProgram(render_program_object_);
    glUniform1f(sizeUniform_, size_);
}

void Particlesystem::drawSprites() const
{
    // One call for the whole system, straight from the position array.
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(kComponents, GL_FLOAT, kTightlyPacked, positions_.get());
    glDrawArrays(GL_POINTS, 0, particleCount_);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void Particlesystem::resetDrawState() const
{
    // Set, not restored: the rest of the scene expects these values.
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_POINT_SPRITE);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
}
