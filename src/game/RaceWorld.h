#pragma once

#include "engine/CollisionMesh.h"
#include "game/RaceNames.h"
#include "game/TrackData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Everything a race's rules read from the world's files, loaded once and
// never changed afterwards, so that any number of races share one load: the
// three circuits (road and racing lines), their border collision meshes, the
// five ships' collision proxies and hulls (a computer ship takes bonus boxes
// with its hull), and the bonus box. No texture, sound or GL object is
// part of it.
class RaceWorld {
public:
    // Loads every rule file from the resource directory in use; fatal when
    // one is missing or invalid, as the game's own loading is.
    static std::shared_ptr<const RaceWorld> load();
    // The world of the resource directory in use, loaded at the first call
    // and shared with every later one for as long as any holder keeps it.
    static std::shared_ptr<const RaceWorld> shared();
    // The files a race on `track` with the player in `ship` reads, in the
    // order the digest takes them: the road, the track path, the eight enemy
    // paths, the border, the player's proxy, the bonus box, then the hulls of
    // the other ships in model order ("track1.octree", "track1.path", ...).
    static std::vector<std::string> ruleFiles(std::size_t track, std::size_t ship);

    // Circuit `track` (0..2).
    const TrackData& track(std::size_t track) const { return tracks_[track]; }
    // The collision mesh of circuit `track`'s border (0..2).
    const CollisionMesh& borderCollision(std::size_t track) const { return borders_[track]; }
    // The collision proxy of ship model `model` (0..4), what the player's ship meets the world with.
    const CollisionMesh& shipProxy(std::size_t model) const { return proxies_[model]; }
    // The hull of ship model `model` (0..4), what a computer ship takes a bonus box with.
    const CollisionMesh& shipHull(std::size_t model) const { return hulls_[model]; }
    // The bonus box mesh.
    const CollisionMesh& bonusBox() const { return bonusBox_; }
    // A 64-bit hash over the name and bytes of each of ruleFiles(track,
    // ship), in that order: two worlds race alike when their digests agree.
    uint64_t digest(std::size_t track, std::size_t ship) const;

private:
    RaceWorld();
    // Reads the resource name.type for loading and notes the hash of the bytes read.
    std::optional<std::vector<uint8_t>> readAndFingerprint(const std::string& name, const std::string& type);

    // Declared first: the meshes below are loaded through read_, which fills it.
    std::map<std::string, uint64_t> fingerprints_;
    CollisionMesh::ReadResource read_;  // the loading's reader, only while loading
    std::vector<TrackData> tracks_;
    std::vector<CollisionMesh> borders_;
    std::vector<CollisionMesh> proxies_;
    std::vector<CollisionMesh> hulls_;
    CollisionMesh bonusBox_;
};
