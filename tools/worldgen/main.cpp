// worldgen DIR [--maps MAPDIR] [--icon FILE.png], or worldgen --icon FILE.png:
// writes the race world's meshes, racing lines, textures, sounds and font
// into DIR, map pictures of the circuits into MAPDIR, and the game's icon.
#include "worldgen/WorldGenerator.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

int usage()
{
    std::fprintf(stderr, "usage: worldgen DIR [--maps MAPDIR] [--icon FILE.png] | worldgen --icon FILE.png\n");
    return kUsageError;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string resources, maps, icon;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--maps" && i + 1 < argc)
            maps = argv[++i];
        else if (argument == "--icon" && i + 1 < argc)
            icon = argv[++i];
        else if (!argument.empty() && argument[0] != '-' && resources.empty())
            resources = argument;
        else
            return usage();
    }
    if (resources.empty() && (icon.empty() || !maps.empty()))
        return usage();
    try {
        if (!resources.empty())
            WorldGenerator::run(resources, maps);
        if (!icon.empty())
            WorldGenerator::writeIcon(icon);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "worldgen: %s\n", error.what());
        return kFailure;
    }
    return 0;
}
