/*
 * Flips one randomly picked key about every kTicksPerChange ticks, remembering which are down so
 * that presses and releases of a key alternate.
 */
#include "input/RandomKeyPresser.h"

#include "input/Keyboard.h"

#include <SDL.h>

// One flag per entry of keys(), at the same index; all start released, so a key's first pick is a
// press.
RandomKeyPresser::RandomKeyPresser(uint32_t seed) : generator_(seed), down_(keys().size(), false) {}

const std::vector<int32_t>& RandomKeyPresser::keys()
{
    static const std::vector<int32_t> handled = {
        SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_KP8, SDLK_KP4, SDLK_KP6, SDLK_SPACE,
        SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F8};
    return handled;
}

void RandomKeyPresser::update()
{
    std::uniform_int_distribution<int32_t> chance(1, kTicksPerChange);
    if (chance(generator_) != 1)
        return;
    std::uniform_int_distribution<std::size_t> pick(0, keys().size() - 1);
    const std::size_t k = pick(generator_);
    down_[k] = !down_[k];
    handleSyntheticKey(keys()[k], down_[k]);
    ++changes_;
}
