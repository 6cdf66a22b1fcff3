#include "effects/PostprocessingShader.h"

#include "engine/EngineGlobals.h"
#include "engine/GLObjects.h"
#include "engine/ResourceLoaders.h"
#include "engine/Scene.h"
#include "math/glm.h"
#include "platform/Fatal.h"
#include "platform/Preferences.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <string>

float previousViewProjection1[16];
float previousViewProjection2[16];

namespace {

constexpr const char* kProgramName = "postprocessing";
constexpr GLint kColorTextureUnit = 0;
constexpr GLint kDepthTextureUnit = 1;
// Motion-blur samples taken along each pixel's screen-space velocity.
constexpr GLint kNumSamples = 10;
// Light scattering: per-step fall-off, weight of each sample and overall scale.
constexpr GLfloat kDecay = 0.95f;
constexpr GLfloat kWeight = 0.9f;
constexpr GLfloat kExposure = 0.4f;
constexpr GLint kBaseLevel = 0;
constexpr GLint kNoBorder = 0;
constexpr GLsizei kOneObject = 1;
constexpr GLsizei kOneUniform = 1;

// A full identity, used when the current view-projection cannot be inverted
// (before the first ticks both matrices are all zero).
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Uniforms are looked up by name each time they are set; a name the sources
// do not declare has location -1, which OpenGL ignores.
void setUniform1i(GLuint program, const char* name, GLint value)
{
    glUniform1i(glGetUniformLocation(program, name), value);
}

void setUniform1f(GLuint program, const char* name, GLfloat value)
{
    glUniform1f(glGetUniformLocation(program, name), value);
}

// Matrices are held column-major and sent with the transpose flag set.
void setUniformMatrixTransposed(GLuint program, const char* name, const float matrix[16])
{
    glUniformMatrix4fv(glGetUniformLocation(program, name), kOneUniform, GL_TRUE, matrix);
}

// Creates the texture or framebuffer name on first use only, so that later
// reshapes respecify the same objects.
void generateTextureOnce(GLuint& texture)
{
    if (texture == 0)
        glGenTextures(kOneObject, &texture);
}

bool isEvenTick()
{
    return frame % 2 == 0;
}

GLuint loadProgram()
{
    const std::string vertex = LoadShaderSource(kProgramName, "vert");
    const std::string fragment = LoadShaderSource(kProgramName, "frag");
    return LoadShaders(vertex.c_str(), fragment.c_str(), nullptr, kProgramName);
}

}  // namespace

PostprocessingShader::PostprocessingShader()
    : fbo_(0), colorTexture_(0), depthTexture_(0), program_object_(loadProgram()), w_(0), h_(0)
{
    glUseProgram(program_object_);
    setUniform1i(program_object_, "colorTexture", kColorTextureUnit);
    setUniform1i(program_object_, "depthTexture", kDepthTextureUnit);
    setUniform1i(program_object_, "numSamples", kNumSamples);
    glUseProgram(0);
}

PostprocessingShader::~PostprocessingShader()
{
    deleteGLFramebuffer(fbo_);
    deleteGLTexture(colorTexture_);
    deleteGLTexture(depthTexture_);
    deleteGLProgram(program_object_);
}

void PostprocessingShader::reshapeNode(const ReshapeSize& size)
{
    w_ = static_cast<uint32_t>(size[0]);
    h_ = static_cast<uint32_t>(size[1]);
    glEnable(GL_TEXTURE_RECTANGLE);
    if (fbo_ == 0)
        glGenFramebuffersEXT(kOneObject, &fbo_);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo_);
    specifyDepthTexture();
    specifyColorTexture();
    attachTexturesAndCheck();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDisable(GL_TEXTURE_RECTANGLE);
    uploadViewportSize();
}

void PostprocessingShader::specifyDepthTexture()
{
    generateTextureOnce(depthTexture_);
    glBindTexture(GL_TEXTURE_RECTANGLE, depthTexture_);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Read as plain depth values, not as the result of a comparison.
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glTexImage2D(GL_TEXTURE_RECTANGLE, kBaseLevel, GL_DEPTH_COMPONENT24, GLsizei(w_), GLsizei(h_), kNoBorder,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
}

void PostprocessingShader::specifyColorTexture()
{
    generateTextureOnce(colorTexture_);
    glBindTexture(GL_TEXTURE_RECTANGLE, colorTexture_);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_RECTANGLE, kBaseLevel, GL_RGBA8, GLsizei(w_), GLsizei(h_), kNoBorder, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
}

void PostprocessingShader::attachTexturesAndCheck()
{
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE, colorTexture_,
                              kBaseLevel);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_RECTANGLE, depthTexture_,
                              kBaseLevel);
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT)
        fatal("Error: couldn't setup FBO %04x", status);
}

void PostprocessingShader::uploadViewportSize()
{
    glUseProgram(program_object_);
    setUniform1i(program_object_, "g_width", GLint(w_));
    setUniform1i(program_object_, "g_height", GLint(h_));
    glUseProgram(0);
}

void PostprocessingShader::updateNode()
{
    float* target = isEvenTick() ? previousViewProjection1 : previousViewProjection2;
    glmMultMatrix4f(target, projectionMatrix, viewMatrix);
}

void PostprocessingShader::render()
{
    if (!globalPrefs.enableMotionBlur) {
        renderChildren();
        return;
    }
    renderOffscreen();

    // Unit 0 first, so that the enable below and the disable at the end
    // fall on the same unit whatever unit the children left selected.
    glActiveTexture(GL_TEXTURE0 + kColorTextureUnit);
    glEnable(GL_TEXTURE_RECTANGLE);
    glUseProgram(program_object_);
    glBindTexture(GL_TEXTURE_RECTANGLE, colorTexture_);
    glActiveTexture(GL_TEXTURE0 + kDepthTextureUnit);
    glBindTexture(GL_TEXTURE_RECTANGLE, depthTexture_);
    glActiveTexture(GL_TEXTURE0 + kColorTextureUnit);

    // The matrix written by this tick is the current one, the other the previous.
    const bool even = isEvenTick();
    const float* current = even ? previousViewProjection1 : previousViewProjection2;
    const float* previous = even ? previousViewProjection2 : previousViewProjection1;
    uploadMatrices(current, previous);
    uploadScreenLightPosition(current);
    uploadScattering();

    DrawFullscreenQuad(int16_t(w_), int16_t(h_), int16_t(w_), int16_t(h_));

    glUseProgram(0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_RECTANGLE);
}

void PostprocessingShader::renderChildren()
{
    for (SceneNode* child : children_)
        child->render();
}

void PostprocessingShader::renderOffscreen()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderChildren();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void PostprocessingShader::uploadMatrices(const float* current, const float* previous)
{
    setUniformMatrixTransposed(program_object_, "g_previousViewProjectionMatrix", previous);
    float inverse[16];
    std::copy(std::begin(kIdentity), std::end(kIdentity), inverse);
    glmGenerateInverseMatrix4f(inverse, current);
    setUniformMatrixTransposed(program_object_, "g_ViewProjectionInverseMatrix", inverse);
}

void PostprocessingShader::uploadScreenLightPosition(const float* current)
{
    // Without a light the position is (0, 0, 0): nothing in front of the
    // camera, which the program takes as no light to scatter.
    GLfloat screenLightPos[3] = {0.0f, 0.0f, 0.0f};
    if (scene != nullptr && !scene->lights().empty()) {
        // Any one light will do; the game has exactly one.
        const Vector3D position = (*scene->lights().begin())->position();
        const float p[4] = {position.x, position.y, position.z, 1.0f};
        float c[4];
        glmMultVectorByMatrix4f(c, p, current);
        // The clip position is passed on undivided by c.w: the program
        // takes it as it is (a light straight ahead still lands mid-screen).
        screenLightPos[0] = c[0] / 2.0f + 0.5f;
        screenLightPos[1] = 1.0f - (c[1] / 2.0f + 0.5f);
        screenLightPos[2] = c[2];
    }
    glUniform3fv(glGetUniformLocation(program_object_, "screenLightPos"), kOneUniform, screenLightPos);
}

void PostprocessingShader::uploadScattering()
{
    setUniform1f(program_object_, "decay", kDecay);
    setUniform1f(program_object_, "weight", kWeight);
    setUniform1f(program_object_, "exposure", kExposure);
}
