#pragma once

// Every OpenGL user includes this header instead of <GL/gl.h>. The OpenGL 2.0
// and framebuffer-object functions below are not linked directly: they are
// pointers looked up by name once the context exists, and the macros route the
// usual function names to those pointers.

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

// type, name: the table of entry points looked up at scene construction.
#define HOVERLINE_GL_ENTRY_POINTS(X)                                   \
    X(PFNGLDRAWRANGEELEMENTSPROC, glDrawRangeElements)                 \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                               \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                               \
    X(PFNGLBUFFERDATAPROC, glBufferData)                               \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                           \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                           \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                         \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                             \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                           \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                         \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                           \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                             \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                           \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                               \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)               \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                 \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv)                               \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                 \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                 \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                               \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                               \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                   \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT)               \
    X(PFNGLGENRENDERBUFFERSEXTPROC, glGenRenderbuffersEXT)             \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT)               \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT)     \
    X(PFNGLBINDRENDERBUFFEREXTPROC, glBindRenderbufferEXT)             \
    X(PFNGLRENDERBUFFERSTORAGEEXTPROC, glRenderbufferStorageEXT)       \
    X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, glFramebufferRenderbufferEXT) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, glCheckFramebufferStatusEXT) \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                         \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                 \
    X(PFNGLGENERATEMIPMAPEXTPROC, glGenerateMipmapEXT)

// The pointers live in their own namespace so that they may carry the exact
// OpenGL names without clashing with the prototypes <GL/gl.h> already has.
namespace glentry {
#define HOVERLINE_DECLARE_GL_ENTRY(type, name) extern type name;
HOVERLINE_GL_ENTRY_POINTS(HOVERLINE_DECLARE_GL_ENTRY)
#undef HOVERLINE_DECLARE_GL_ENTRY
}  // namespace glentry

#define glDrawRangeElements glentry::glDrawRangeElements
#define glGenBuffers glentry::glGenBuffers
#define glBindBuffer glentry::glBindBuffer
#define glBufferData glentry::glBufferData
#define glDeleteBuffers glentry::glDeleteBuffers
#define glCreateShader glentry::glCreateShader
#define glShaderSource glentry::glShaderSource
#define glCompileShader glentry::glCompileShader
#define glGetShaderiv glentry::glGetShaderiv
#define glDeleteShader glentry::glDeleteShader
#define glCreateProgram glentry::glCreateProgram
#define glAttachShader glentry::glAttachShader
#define glLinkProgram glentry::glLinkProgram
#define glGetProgramiv glentry::glGetProgramiv
#define glUseProgram glentry::glUseProgram
#define glGetUniformLocation glentry::glGetUniformLocation
#define glUniform1i glentry::glUniform1i
#define glUniform1iv glentry::glUniform1iv
#define glUniform1f glentry::glUniform1f
#define glUniform3f glentry::glUniform3f
#define glUniform3fv glentry::glUniform3fv
#define glUniform4fv glentry::glUniform4fv
#define glUniformMatrix4fv glentry::glUniformMatrix4fv
#define glGenFramebuffersEXT glentry::glGenFramebuffersEXT
#define glGenRenderbuffersEXT glentry::glGenRenderbuffersEXT
#define glBindFramebufferEXT glentry::glBindFramebufferEXT
#define glFramebufferTexture2DEXT glentry::glFramebufferTexture2DEXT
#define glBindRenderbufferEXT glentry::glBindRenderbufferEXT
#define glRenderbufferStorageEXT glentry::glRenderbufferStorageEXT
#define glFramebufferRenderbufferEXT glentry::glFramebufferRenderbufferEXT
#define glCheckFramebufferStatusEXT glentry::glCheckFramebufferStatusEXT
#define glActiveTexture glentry::glActiveTexture
#define glDrawBuffers glentry::glDrawBuffers
#define glGetProgramInfoLog glentry::glGetProgramInfoLog
#define glGenerateMipmapEXT glentry::glGenerateMipmapEXT

// Looks every entry point of the table up by name through the window
// system; ends the program if any is missing. Needs a current GL context.
void init_opengl_function_pointers_win32();
