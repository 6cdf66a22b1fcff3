#pragma once

#include <string>

// Builds the whole race world and writes every resource the race loads into
// one directory; optionally also map pictures of the circuits into another.
class WorldGenerator {
public:
    // Writes the world into `resourceDirectory`, and the maps into
    // `mapDirectory` unless it is empty. Throws on any failure.
    static void run(const std::string& resourceDirectory, const std::string& mapDirectory);
    // Writes the game's icon (ShipIcon) to the PNG file `path`. Throws on failure.
    static void writeIcon(const std::string& path);
};
