#pragma once

// The loaders and drawers every node shares: GLSL programs from source texts,
// mipmapped textures from image files, and the full-screen quad of the
// full-screen passes. A failed load ends the game through fatal(): there is
// no fallback data.

#include "platform/GLEntryPoints.h"

#include <cstdint>
#include <string>

// Compiles the given stages (null ones are left out), each prefixed directly by `preprocessorDefines`, and links them; fatal on failure.
// The failure names the stages at fault: programName.vert and programName.frag
// for sources read from files, "the vertex stage" and "the fragment stage" without a name.
GLuint LoadShaders(const char* vertexString, const char* fragmentString, const char* preprocessorDefines,
                   const char* programName = nullptr);

// The whole text of the shader resource name.type; fatal when there is no such file.
std::string LoadShaderSource(const std::string& name, const std::string& type);

// Loads the image at `imagePath` through DevIL into a new GL_TEXTURE_2D, left bound; fatal, naming the file and
// what is wrong with it, when the file or its format is unusable.
GLuint LoadTexture(const char* imagePath, GLint minFilter, GLint magFilter, GLint mipmap, GLfloat anisontropy);

// LoadTexture for the resource name.type; fatal when there is no such file.
GLuint LoadTextureResource(const std::string& name, const std::string& type, GLint minFilter, GLint magFilter,
                           GLint mipmap, GLfloat anisotropy);

// Whether LoadTexture and the meshes set the anisotropy they ask for; on
// unless the command line turns it off before anything is loaded.
bool anisotropicFilteringEnabled();
void setAnisotropicFilteringEnabled(bool enabled);

// Draws one quad over the whole viewport, texel coordinates (0,0)..(textureWidth,textureHeight), restoring both matrix stacks.
void DrawFullscreenQuad(int16_t screenWidth, int16_t screenHeight, int16_t textureWidth, int16_t textureHeight);
