#pragma once

#include "platform/GLEntryPoints.h"

// Releases GL objects that a node made, each call ignoring the name 0. The
// framebuffer and program deletions are not in the shared entry-point table:
// they are looked up once, by name, like the table's own entries.
void deleteGLFramebuffer(GLuint framebuffer);
// Deletes a shader program.
void deleteGLProgram(GLuint program);
// Deletes a texture.
void deleteGLTexture(GLuint texture);
