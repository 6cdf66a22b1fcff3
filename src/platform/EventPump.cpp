/*
 * Drains SDL's event queue and sorts each event by type: key presses and releases go to the
 * keyboard handling, a close request starts the normal quit, and other types are offered to the
 * gamepad, which ignores those it does not know.
 */
#include "platform/EventPump.h"

#include "platform/Gamepad.h"
#include "platform/Keyboard.h"
#include "platform/NormalQuit.h"

#include <SDL.h>

EventPump::EventPump(Gamepad& gamepad) : gamepad_(gamepad) {}

void EventPump::pump()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            handleKey(event.key.keysym.sym, true);
            break;
        case SDL_KEYUP:
            handleKey(event.key.keysym.sym, false);
            break;
        case SDL_QUIT:
            quitNormally();
        default:
            gamepad_.handleEvent(event);
            break;
        }
    }
}
