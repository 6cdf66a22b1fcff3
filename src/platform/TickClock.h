#pragma once

#include <cstdint>

// The millisecond clock the main loop paces and counts by. The game uses
// SDL's; tests substitute their own.
class TickClock {
public:
    virtual ~TickClock() = default;
    // Milliseconds since a fixed start, wrapping at 2^32.
    virtual uint32_t ticks() = 0;
    // Waits about `milliseconds`.
    virtual void delay(uint32_t milliseconds) = 0;
};

// SDL's millisecond timer and delay.
class SDLTickClock : public TickClock {
public:
    // SDL_GetTicks().
    uint32_t ticks() override;
    // SDL_Delay().
    void delay(uint32_t milliseconds) override;
};
