/*
 * Drains SDL's queue on each call, passing keys through an optional filter to the keyboard code
 * and events without a case here to the gamepad.
 */
#include "input/EventPump.h"

#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "platform/HangUpSignal.h"
#include "platform/NormalQuit.h"

#include <SDL.h>

#include <utility>

EventPump::EventPump(Gamepad& gamepad) : gamepad_(gamepad) {}

void EventPump::pump()
{
    // Tested before the loop, so a hang-up quits even when no event is waiting.
    if (HangUpSignal::received())
        quitNormally();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            key(event.key.keysym.sym, true);
            break;
        case SDL_KEYUP:
            key(event.key.keysym.sym, false);
            break;
        case SDL_QUIT:
            quitNormally();
        default:
            gamepad_.handleEvent(event);
            break;
        }
    }
}

void EventPump::setKeyFilter(std::function<bool(int32_t key, bool down)> filter)
{
    keyFilter_ = std::move(filter);
}

void EventPump::key(int32_t key, bool down) const
{
    // The filter is tested for being set first, because calling an empty std::function throws.
    if (!keyFilter_ || !keyFilter_(key, down))
        handleKey(key, down);
}
