#include "platform/Fatal.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kFatalExitStatus = 1;
}

void fatal(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    exitWithMessage(kFatalExitStatus, "");
}

void exitWithMessage(int status, const char* message)
{
    std::fputs(message, stderr);
    std::fflush(stderr);

    // Showing the cursor needs a video surface; before the window exists
    // (a rejected command line) there is no cursor to show.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(SDL_ENABLE);
    SDL_Quit();
    std::exit(status);
}
