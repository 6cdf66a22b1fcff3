#include "game/RaceWorld.h"

#include "math/StateHash.h"
#include "platform/Fatal.h"
#include "platform/ResourceDirectory.h"

#include <mutex>

namespace {

constexpr const char* kMeshType = "octree";
constexpr const char* kBorderCollisionSuffix = "border_collision";
constexpr const char* kProxySuffix = "_collision";
constexpr const char* kBonusBoxName = "bonusbox";
// FNV-1a, 64 bits: the hash StateHash builds on.
constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

uint64_t fnv1a(uint64_t hash, const uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

// The file's name, a 0 byte, then its bytes: no two (name, bytes) pairs run together.
uint64_t fileHash(const std::string& fileName, const std::vector<uint8_t>& bytes)
{
    const uint8_t separator = 0;
    uint64_t hash = fnv1a(kFnvOffsetBasis, reinterpret_cast<const uint8_t*>(fileName.data()), fileName.size());
    hash = fnv1a(hash, &separator, 1);
    return fnv1a(hash, bytes.data(), bytes.size());
}

std::string meshFile(const std::string& name)
{
    return name + "." + kMeshType;
}

std::string borderCollisionName(std::size_t track)
{
    return std::string(kTrackNames[track]) + kBorderCollisionSuffix;
}

std::string proxyName(std::size_t ship)
{
    return std::string(kShipModels[ship]) + kProxySuffix;
}

}  // namespace

RaceWorld::RaceWorld() : bonusBox_(CollisionMesh::load(kBonusBoxName))
{
    for (std::size_t track = 0; track < kTrackCount; ++track) {
        tracks_.push_back(TrackData::load(kTrackNames[track]));
        borders_.push_back(CollisionMesh::load(borderCollisionName(track)));
    }
    for (std::size_t ship = 0; ship < kShipModelCount; ++ship) {
        proxies_.push_back(CollisionMesh::load(proxyName(ship)));
        hulls_.push_back(CollisionMesh::load(kShipModels[ship]));
    }
    for (std::size_t track = 0; track < kTrackCount; ++track)
        for (std::size_t ship = 0; ship < kShipModelCount; ++ship)
            for (const std::string& fileName : ruleFiles(track, ship))
                fingerprint(fileName);
}

std::shared_ptr<const RaceWorld> RaceWorld::load()
{
    return std::shared_ptr<const RaceWorld>(new RaceWorld());
}

std::shared_ptr<const RaceWorld> RaceWorld::shared()
{
    static std::mutex guard;
    static std::map<std::string, std::weak_ptr<const RaceWorld>> loaded;
    const std::lock_guard<std::mutex> lock(guard);
    std::weak_ptr<const RaceWorld>& entry = loaded[ResourceDirectory::directory()];
    std::shared_ptr<const RaceWorld> world = entry.lock();
    if (!world) {
        world = load();
        entry = world;
    }
    return world;
}

std::vector<std::string> RaceWorld::ruleFiles(std::size_t track, std::size_t ship)
{
    const std::string trackName = kTrackNames[track];
    std::vector<std::string> files = {meshFile(trackName), trackName + "." + TrackData::kTrackPathType};
    for (int enemy = 0; enemy < TrackData::kEnemyPaths; ++enemy)
        files.push_back(trackName + "." + TrackData::enemyPathType(enemy));
    files.push_back(meshFile(borderCollisionName(track)));
    files.push_back(meshFile(proxyName(ship)));
    files.push_back(meshFile(kBonusBoxName));
    for (std::size_t other = 0; other < kShipModelCount; ++other)
        if (other != ship)
            files.push_back(meshFile(kShipModels[other]));
    return files;
}

void RaceWorld::fingerprint(const std::string& fileName)
{
    if (fingerprints_.count(fileName))
        return;
    const std::size_t dot = fileName.rfind('.');
    const auto bytes = ResourceDirectory::readBytes(
        ResourceDirectory::pathForResource(fileName.substr(0, dot), fileName.substr(dot + 1)));
    if (!bytes)
        fatal("Error: the world file %s could not be read again for its digest", fileName.c_str());
    fingerprints_[fileName] = fileHash(fileName, *bytes);
}

uint64_t RaceWorld::digest(std::size_t track, std::size_t ship) const
{
    StateHash hash;
    for (const std::string& fileName : ruleFiles(track, ship))
        hash.add(fingerprints_.at(fileName));
    return hash.value();
}
