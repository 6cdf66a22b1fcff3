#pragma once

#include "engine/CollisionMesh.h"
#include "game/PathFile.h"
#include "game/RaceLayout.h"
#include "math/Vector3D.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the race's rules know of one circuit: its road mesh and its nine
// closed racing lines, without anything drawn. The track path measures the
// player's progress and lays out the world; enemy path k is the line the
// computer ship in slot k drives. Point 0 of every path is the start/finish
// line and the race runs towards higher indices.
//
// Lookups are on the per-tick path of every ship and are not range-checked:
// callers keep their indices within 0..count−1 (the interpolation within
// (−1, count−1]). Each buffer also holds the file's last record, which no
// lookup in those ranges reaches.
class TrackData {
public:
    // Number of enemy paths, one per computer ship slot.
    static constexpr int kEnemyPaths = 8;
    // Height in world units added to every looked-up point, so that a ship
    // placed on a path floats above the recorded line.
    static constexpr float kPathLift = float(RaceLayout::kPathLift);
    // Bytes of one path record: x, y and z as little-endian 32-bit floats.
    static constexpr std::size_t kPathRecordBytes = PathFile::kRecordBytes;
    // Resource type of the track path; enemy path k has this type followed by k.
    static constexpr const char* kTrackPathType = "path";

    // Loads the mesh `name` (type "octree"), then the track path (type "path")
    // and the enemy paths (types "path0".."path7"); fatal when any is missing
    // or invalid.
    static TrackData load(const std::string& name,
                          const CollisionMesh::ReadResource& read = CollisionMesh::readResource);
    // The resource type of enemy path `enemy` (0..7): "path0".."path7".
    static std::string enemyPathType(int enemy);
    // Reads with `read` and validates the path file name.type; fatal when unusable.
    static PathFile loadPath(const std::string& name, const std::string& type,
                             const CollisionMesh::ReadResource& read = CollisionMesh::readResource);

    // The road as the collision queries see it; its placement is the origin.
    const CollisionMesh& mesh() const { return mesh_; }
    // Point `index` of the track path, lifted by kPathLift.
    Vector3D positionAtIndex(uint16_t index) const;
    // Point `index` of enemy path `forEnemy` (0..7), lifted by kPathLift.
    Vector3D positionAtIndex(uint16_t index, uint16_t forEnemy) const;
    // The position at float index `indexf` along the closed enemy path
    // `forEnemy`, lifted by kPathLift: after the last usable point comes point
    // 0, and an index in (−1, 0) extrapolates the first segment backwards.
    Vector3D interpolatedPositionAtIndexpositionAtIndex(float indexf, uint16_t forEnemy) const;
    // Number of usable points of enemy path `enemy` (0..7).
    uint16_t enemyPointsForEnemy(uint16_t enemy) const { return enemyPoints_[enemy]; }
    // Number of usable points of the track path.
    uint16_t trackPoints() const { return trackPoints_; }
    // Replaces the track path's count, capped at the points actually loaded
    // so that no lookup within the new count can leave the buffer.
    void setTrackPoints(uint16_t trackPoints);
    // The first hit of the segment with the road, or kNoLineHit.
    Vector3D intersectWithLineStart(Vector3D startPoint, Vector3D endPoint) const;

private:
    TrackData(CollisionMesh mesh, const PathFile& track);
    // Takes enemy path `enemy` of the track `name`; fatal when it is too short.
    void addEnemyPath(const std::string& name, int enemy, const PathFile& path);
    // Point `index` of `points`, lifted by kPathLift.
    static Vector3D liftedPoint(const std::vector<Vector3D>& points, uint16_t index);

    CollisionMesh mesh_;
    std::vector<Vector3D> trackPath_;
    uint16_t trackPoints_ = 0;
    std::array<std::vector<Vector3D>, kEnemyPaths> enemyPath_;
    std::array<uint16_t, kEnemyPaths> enemyPoints_{};
};
