/*
 * Forwards the clock interface to SDL's timer and keeps no state.
 */
#include "platform/TickClock.h"

#include <SDL.h>

uint32_t SDLTickClock::ticks()
{
    return SDL_GetTicks();
}

void SDLTickClock::delay(uint32_t milliseconds)
{
    SDL_Delay(milliseconds);
}
