#include "platform/GLEntryPoints.h"

#include "platform/Fatal.h"

#include <SDL.h>

// Each definition below expands to glentry::<name>, a qualified definition of
// the pointer declared in the header.
#define HOVERLINE_DEFINE_GL_ENTRY(type, name) type name = nullptr;
HOVERLINE_GL_ENTRY_POINTS(HOVERLINE_DEFINE_GL_ENTRY)
#undef HOVERLINE_DEFINE_GL_ENTRY

void init_opengl_function_pointers_win32()
{
    bool anyMissing = false;
    // #name stringizes the plain OpenGL name, before the routing macro applies.
#define HOVERLINE_LOOK_UP_GL_ENTRY(type, name)                          \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));        \
    anyMissing = anyMissing || name == nullptr;
    HOVERLINE_GL_ENTRY_POINTS(HOVERLINE_LOOK_UP_GL_ENTRY)
#undef HOVERLINE_LOOK_UP_GL_ENTRY

    if (anyMissing)
        fatal("Error: some opengl entry points are null");
}
