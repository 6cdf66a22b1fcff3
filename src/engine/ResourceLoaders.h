#pragma once

// The loaders and drawers every node shares: GLSL programs from source texts,
// mipmapped textures from image files, and the full-screen quad of the
// full-screen passes. A failed load ends the game through fatal(): there is
// no fallback data.

#include "platform/GLEntryPoints.h"

#include <cstdint>

// Compiles the given stages (null ones are left out), each prefixed directly by `preprocessorDefines`, and links them; fatal on failure.
GLuint LoadShaders(const char* vertexString, const char* fragmentString, const char* preprocessorDefines);

// Loads the image at `imagePath` through DevIL into a new GL_TEXTURE_2D, left bound; fatal when the file or its format is unusable.
GLuint LoadTexture(const char* imagePath, GLint minFilter, GLint magFilter, GLint mipmap, GLfloat anisontropy);

// Whether LoadTexture and the meshes set the anisotropy they ask for; on
// unless the command line turns it off before anything is loaded.
bool anisotropicFilteringEnabled();
void setAnisotropicFilteringEnabled(bool enabled);

// Draws one quad over the whole viewport, texel coordinates (0,0)..(textureWidth,textureHeight), restoring both matrix stacks.
void DrawFullscreenQuad(int16_t screenWidth, int16_t screenHeight, int16_t textureWidth, int16_t textureHeight);
