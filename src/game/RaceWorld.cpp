/*
 * Loads the meshes and paths of every track and ship model in one pass and hashes each file as it
 * is read. The constructor gives all the loads the same reader, which files each hash under the
 * full file name. The digest then combines the stored hashes that ruleFiles lists, so it reads no
 * file again. Callers of shared get one world per resource directory.
 */
#include "game/RaceWorld.h"

#include "math/StateHash.h"
#include "platform/ResourceDirectory.h"

#include <mutex>

namespace {

constexpr const char* kMeshType = "octree";
constexpr const char* kBorderCollisionSuffix = "border_collision";
constexpr const char* kProxySuffix = "_collision";
constexpr const char* kBonusBoxName = "bonusbox";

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

RaceWorld::RaceWorld()
    : read_([this](const std::string& name, const std::string& type) { return readAndFingerprint(name, type); }),
      bonusBox_(CollisionMesh::load(kBonusBoxName, read_))
{
    // Loading order matters: a track's or model's number is its index in these vectors.
    for (std::size_t track = 0; track < kTrackCount; ++track) {
        tracks_.push_back(TrackData::load(kTrackNames[track], read_));
        borders_.push_back(CollisionMesh::load(borderCollisionName(track), read_));
    }
    for (std::size_t ship = 0; ship < kShipModelCount; ++ship) {
        proxies_.push_back(CollisionMesh::load(proxyName(ship), read_));
        hulls_.push_back(CollisionMesh::load(kShipModels[ship], read_));
    }
    // The reader captures this and writes the fingerprints, so it is dropped once loading ends.
    read_ = nullptr;
}

std::shared_ptr<const RaceWorld> RaceWorld::load()
{
    // The constructor is private, which std::make_shared could not call.
    return std::shared_ptr<const RaceWorld>(new RaceWorld());
}

std::shared_ptr<const RaceWorld> RaceWorld::shared()
{
    static std::mutex guard;
    // Weak pointers let a world go with its last holder instead of keeping every directory's world
    // loaded.
    static std::map<std::string, std::weak_ptr<const RaceWorld>> loaded;
    // Held through the load, so a second thread waits for the same world instead of loading
    // another.
    const std::lock_guard<std::mutex> lock(guard);
    // A new directory gets an empty entry, which locks to null just as an expired one does.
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
    // With ship 2 this adds models 0, 1, 3 and 4, since no computer ship flies the player's model.
    for (std::size_t other = 0; other < kShipModelCount; ++other)
        if (other != ship)
            files.push_back(meshFile(kShipModels[other]));
    return files;
}

// The file's name (ended by a 0 byte), then its bytes: no two (name, bytes)
// pairs run together. The bytes hashed are the very bytes loaded.
std::optional<std::vector<uint8_t>> RaceWorld::readAndFingerprint(const std::string& name, const std::string& type)
{
    auto bytes = CollisionMesh::readResource(name, type);
    // A failed read leaves no fingerprint and hands the empty result on to the loader.
    if (bytes) {
        const std::string fileName = name + "." + type;
        fingerprints_[fileName] = StateHash().add(fileName).add(*bytes).value();
    }
    return bytes;
}

uint64_t RaceWorld::digest(std::size_t track, std::size_t ship) const
{
    StateHash hash;
    for (const std::string& fileName : ruleFiles(track, ship))
        hash.add(fingerprints_.at(fileName));
    return hash.value();
}
