/*
 * Deletes single GL objects by name, and does nothing when the name is 0 or the needed function
 * was not found.
 */
#include "engine/GLObjects.h"

#include <SDL.h>

namespace {

constexpr GLsizei kOneObject = 1;

}  // namespace

void deleteGLFramebuffer(GLuint framebuffer)
{
    using DeleteFramebuffers = void (*)(GLsizei, const GLuint*);
    // Looked up at the first call and kept even when null, so a GL context should be current by
    // then.
    static const auto remove =
        reinterpret_cast<DeleteFramebuffers>(SDL_GL_GetProcAddress("glDeleteFramebuffersEXT"));
    if (remove != nullptr && framebuffer != 0)
        remove(kOneObject, &framebuffer);
}

void deleteGLProgram(GLuint program)
{
    using DeleteProgram = void (*)(GLuint);
    static const auto remove = reinterpret_cast<DeleteProgram>(SDL_GL_GetProcAddress("glDeleteProgram"));
    if (remove != nullptr && program != 0)
        remove(program);
}

void deleteGLTexture(GLuint texture)
{
    if (texture != 0)
        glDeleteTextures(kOneObject, &texture);
}
