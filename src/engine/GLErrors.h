#pragma once

#include <cstdint>

// Prints every pending OpenGL error as "glError: <text> caught at file:line";
// errors are reported and otherwise ignored.
void drainGLErrors(const char* file, unsigned line);

// How many "glError" lines drainGLErrors has printed since the process started.
uint64_t reportedGLErrorCount();

// Drains the OpenGL errors, naming the place of the check.
#define DRAIN_GL_ERRORS() drainGLErrors(__FILE__, __LINE__)
