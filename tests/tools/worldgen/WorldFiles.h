#pragma once

#include "engine/OctreeBlock.h"
#include "math/Vector3D.h"

#include <map>
#include <string>
#include <vector>

// The world the build generated, read back from its directory: every name
// the race loads, the meshes as validated blocks and the racing lines as
// points, each read once per test process.
class WorldFiles {
public:
    // The directory the build wrote the world into.
    static std::string directory();
    // name.type in that directory.
    static std::string pathOf(const std::string& name, const std::string& type);
    static std::vector<uint8_t> bytes(const std::string& name, const std::string& type);

    static const std::vector<std::string>& meshNames();
    static const std::vector<std::string>& shipNames();
    static const std::vector<std::string>& skyNames();
    static const std::vector<std::string>& spriteNames();
    static const std::vector<std::string>& soundNames();
    static std::string trackName(int track);
    // "path" for the track path, "path0".."path7" for the enemy slots (slot -1 is the track path).
    static std::string pathType(int slot);

    // The mesh `name`, validated; fails the test (and returns an empty block's
    // stand-in) when the file is missing or invalid.
    static const OctreeBlock& mesh(const std::string& name);
    // The usable points of racing line `slot` of `track` (the closing record left out).
    static const std::vector<Vector3D>& racingLine(int track, int slot);
};
