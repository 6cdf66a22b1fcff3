#pragma once

#include "engine/OctreeBlock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A mesh as the race's rules know it: its resource name and its checked data
// block, without any GL buffer or texture. Copies share the one block, which
// never changes once loaded, so any number of races (and the drawn mesh made
// from it) can read it at once.
struct CollisionMesh {
    // Reads the bytes of the resource `name` of `type`; nothing when it cannot.
    using ReadResource = std::function<std::optional<std::vector<uint8_t>>(const std::string& name,
                                                                           const std::string& type)>;
    // The resource directory's reader: the file name.type of the directory in use.
    static std::optional<std::vector<uint8_t>> readResource(const std::string& name, const std::string& type);
    // Reads with `read` and checks the mesh resource `name` (type "octree");
    // fatal when it is missing or invalid, in the words the game has always used.
    static CollisionMesh load(const std::string& name, const ReadResource& read = readResource);
    // The mesh `name` from a file's bytes; fatal when they are no valid mesh.
    static CollisionMesh fromBytes(const std::string& name, std::vector<uint8_t> bytes);

    // The header, nodes, vertices and faces.
    const OctreeBlock& octree() const { return *block; }

    std::string name;                          // the resource name it was loaded as
    std::shared_ptr<const OctreeBlock> block;  // never null once loaded
};
