#pragma once

#include "platform/GLEntryPoints.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// Reading OpenGL state back in the GL tests, through functions the engine's
// entry-point table does not carry.
namespace GLQueries {

// The OpenGL function `name`, looked up in the current context.
template <typename Function>
Function entryPoint(const char* name)
{
    return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

// `count` floats of the uniform `name` of `program`; a failure and filler
// values when the program has no such uniform.
inline std::vector<float> uniformFloats(GLuint program, const char* name, std::size_t count)
{
    static const auto get = entryPoint<PFNGLGETUNIFORMFVPROC>("glGetUniformfv");
    std::vector<float> values(count, -12345.0f);
    const GLint location = glGetUniformLocation(program, name);
    EXPECT_NE(location, -1) << name << " is not declared and used by the program";
    if (location != -1)
        get(program, location, values.data());
    return values;
}

// The integer uniform `name` of `program`, as uniformFloats.
inline GLint uniformInt(GLuint program, const char* name)
{
    static const auto get = entryPoint<PFNGLGETUNIFORMIVPROC>("glGetUniformiv");
    GLint value = -12345;
    const GLint location = glGetUniformLocation(program, name);
    EXPECT_NE(location, -1) << name << " is not declared and used by the program";
    if (location != -1)
        get(program, location, &value);
    return value;
}

}  // namespace GLQueries
