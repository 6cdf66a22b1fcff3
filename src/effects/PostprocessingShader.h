#pragma once

#include "engine/SceneNode.h"
#include "platform/GLEntryPoints.h"

#include <cstdint>

// The camera's view-projection matrix (projection × view, column-major) of
// the two most recent update ticks: even ticks write the first, odd ticks the
// second.
extern float previousViewProjection1[16];
extern float previousViewProjection2[16];

// Wraps the visible scene. With motion blur on, it renders its children into
// an off-screen colour and depth buffer the size of the viewport and then
// draws one full-screen quad through the "postprocessing" program, which
// blurs along the camera's motion (reconstructed from depth and the two
// view-projection matrices) and adds light scattering from the light's
// screen position. With motion blur off it draws the children straight to
// the screen.
class PostprocessingShader : public SceneNode {
public:
    // Builds the program from the resources postprocessing.vert/.frag and sets the sampler units and sample count.
    PostprocessingShader();
    // Releases the framebuffer, both textures and the program.
    ~PostprocessingShader() override;
    PostprocessingShader(const PostprocessingShader&) = delete;
    PostprocessingShader& operator=(const PostprocessingShader&) = delete;

    // (Re)builds the off-screen buffers for the viewport size [w, h]; fatal when the framebuffer is incomplete.
    void reshapeNode(const ReshapeSize& size) override;
    // Keeps this tick's view-projection matrix in the global of its parity.
    void updateNode() override;
    // Draws the children, through the off-screen pass when motion blur is on; the node's own transform is not applied.
    void render() override;

    // The off-screen framebuffer; 0 before the first reshape.
    GLuint fbo() const { return fbo_; }
    // The scene colour, a rectangle texture of RGBA8 texels; 0 before the first reshape.
    GLuint colorTexture() const { return colorTexture_; }
    // The scene depth, a 24-bit rectangle depth texture; 0 before the first reshape.
    GLuint depthTexture() const { return depthTexture_; }
    // The post-processing program.
    GLuint program_object() const { return program_object_; }
    // Viewport width in pixels, from the last reshape.
    uint32_t w() const { return w_; }
    // Viewport height in pixels, from the last reshape.
    uint32_t h() const { return h_; }

private:
    void specifyDepthTexture();
    void specifyColorTexture();
    void attachTexturesAndCheck();
    void uploadViewportSize();
    void renderChildren();
    void renderOffscreen();
    void uploadMatrices(const float* current, const float* previous);
    void uploadScreenLightPosition(const float* current);
    void uploadScattering();

    GLuint fbo_;
    GLuint colorTexture_;
    GLuint depthTexture_;
    GLuint program_object_;
    uint32_t w_;
    uint32_t h_;
};
