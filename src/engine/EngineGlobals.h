#pragma once

#include <cstdint>

// Render pass values of `renderpass`.
constexpr int16_t kNormalPass = 0;     // every ordinary render
constexpr int16_t kShadowMapPass = 1;  // a light renders its casters into a depth map
constexpr int16_t kOutlinePass = 2;    // the Gooch node redraws its children as outlines

// Update ticks run so far, 60 a second; incremented at the start of each tick.
extern int32_t frame;
// The current render pass, one of the values above.
extern int16_t renderpass;
// Viewport width in pixels, set by the camera's reshape.
extern float width;
// Viewport height in pixels, set by the camera's reshape.
extern float height;
// The projection matrix as last set by the camera (column-major).
extern float projectionMatrix[16];
// The camera's view transform as last applied (column-major modelview).
extern float viewMatrix[16];
// The projection of the shadow map generated most recently; meshes cull
// against it in the shadow-map pass.
extern float lightProjectionMatrix[16];
