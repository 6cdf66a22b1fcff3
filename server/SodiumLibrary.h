#pragma once

#include <cstdint>

// libsodium, started once for the whole process before its first use.
class SodiumLibrary {
public:
    // Starts the library if it is not yet (safe from any thread).
    static void ready();
    // A uniformly random 32-bit number from the system's random source.
    static std::uint32_t randomWord();
};
