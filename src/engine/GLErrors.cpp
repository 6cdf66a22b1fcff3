#include "engine/GLErrors.h"

#include "platform/GLEntryPoints.h"

#include <cstdio>

namespace {
// Process-wide, so that a run report can say whether the run was clean.
uint64_t reportedErrors = 0;
}  // namespace

void drainGLErrors(const char* file, unsigned line)
{
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        // GLU has no text for errors newer than itself.
        const auto* text = reinterpret_cast<const char*>(gluErrorString(error));
        std::fprintf(stderr, "glError: %s caught at %s:%u\n", text ? text : "unknown error", file, line);
        ++reportedErrors;
    }
}

uint64_t reportedGLErrorCount()
{
    return reportedErrors;
}
