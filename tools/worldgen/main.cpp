// worldgen DIR [--maps MAPDIR]: writes the race world's meshes, racing lines,
// textures, sounds and font into DIR, and map pictures of the circuits into MAPDIR.
#include "worldgen/WorldGenerator.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

int usage()
{
    std::fprintf(stderr, "usage: worldgen DIR [--maps MAPDIR]\n");
    return kUsageError;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string resources, maps;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--maps" && i + 1 < argc)
            maps = argv[++i];
        else if (!argument.empty() && argument[0] != '-' && resources.empty())
            resources = argument;
        else
            return usage();
    }
    if (resources.empty())
        return usage();
    try {
        WorldGenerator::run(resources, maps);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "worldgen: %s\n", error.what());
        return kFailure;
    }
    return 0;
}
