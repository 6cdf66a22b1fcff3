#include "platform/DisplayShutdown.h"

#include <SDL.h>

void shutDownDisplay()
{
    // Showing the cursor needs a video surface; before the window exists
    // (a rejected command line) there is no cursor to show.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(SDL_ENABLE);
    SDL_Quit();
}
