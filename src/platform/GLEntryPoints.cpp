#include "platform/GLEntryPoints.h"

#include "platform/Fatal.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

// Each definition below expands to glentry::<name>, a qualified definition of
// the pointer declared in the header.
#define HOVERLINE_DEFINE_GL_ENTRY(type, name) type name = nullptr;
HOVERLINE_GL_ENTRY_POINTS(HOVERLINE_DEFINE_GL_ENTRY)
#undef HOVERLINE_DEFINE_GL_ENTRY

namespace {
constexpr int kRequiredMajorVersion = 2;
constexpr const char* kFramebufferExtension = "GL_EXT_framebuffer_object";

// GLX hands out an address for any name, supported or not, so a context
// below OpenGL 2.0 or without framebuffer objects is caught by asking the
// context itself.
bool contextProvidesTheTable()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (version == nullptr || extensions == nullptr)
        return false;
    const bool framebuffers = std::strstr(extensions, kFramebufferExtension) != nullptr;
    return std::atoi(version) >= kRequiredMajorVersion && framebuffers;
}
}  // namespace

void init_opengl_function_pointers_win32()
{
    bool anyMissing = !contextProvidesTheTable();
    // #name stringizes the plain OpenGL name, before the routing macro applies.
#define HOVERLINE_LOOK_UP_GL_ENTRY(type, name)                          \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));        \
    anyMissing = anyMissing || name == nullptr;
    HOVERLINE_GL_ENTRY_POINTS(HOVERLINE_LOOK_UP_GL_ENTRY)
#undef HOVERLINE_LOOK_UP_GL_ENTRY

    if (anyMissing)
        fatal("Error: some opengl entry points are null");
}
