#include "engine/GLErrors.h"

#include "platform/GLEntryPoints.h"

#include <cstdio>

void drainGLErrors(const char* file, unsigned line)
{
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        std::fprintf(stderr, "glError: %s caught at %s:%u\n",
                     reinterpret_cast<const char*>(gluErrorString(error)), file, line);
}
