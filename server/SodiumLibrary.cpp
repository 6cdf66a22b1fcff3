#include "SodiumLibrary.h"

#include "StoreError.h"

#include <sodium.h>

void SodiumLibrary::ready()
{
    // sodium_init is itself thread-safe and returns 1 when already started.
    if (sodium_init() < 0)
        throw StoreError("libsodium cannot start: the system's random source is unavailable");
}

std::uint32_t SodiumLibrary::randomWord()
{
    ready();
    return randombytes_random();
}
