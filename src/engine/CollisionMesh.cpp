/*
 * Turns a named resource into a checked mesh block that copies can share. Loading fetches the
 * bytes through the caller's reader and hands them to fromBytes, which parses them and wraps the
 * block.
 */
#include "engine/CollisionMesh.h"

#include "platform/Fatal.h"
#include "platform/ResourceDirectory.h"

#include <utility>

namespace {

constexpr const char* kMeshType = "octree";

}  // namespace

std::optional<std::vector<uint8_t>> CollisionMesh::readResource(const std::string& name, const std::string& type)
{
    return ResourceDirectory::readBytes(ResourceDirectory::pathForResource(name, type));
}

CollisionMesh CollisionMesh::load(const std::string& name, const ReadResource& read)
{
    auto bytes = read(name, kMeshType);
    if (!bytes)
        fatal("Error: there is no octree named: %s", name.c_str());
    // Reached only with bytes present: the dereference relies on fatal not returning, as does the
    // one in fromBytes.
    return fromBytes(name, std::move(*bytes));
}

CollisionMesh CollisionMesh::fromBytes(const std::string& name, std::vector<uint8_t> bytes)
{
    std::string problem;
    auto block = OctreeBlock::fromBytes(std::move(bytes), &problem);
    if (!block)
        fatal("Error: the file named %s doesn't seem to be a valid octree: %s", name.c_str(), problem.c_str());
    return CollisionMesh{name, std::make_shared<const OctreeBlock>(std::move(*block))};
}
