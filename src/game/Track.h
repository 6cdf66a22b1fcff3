#pragma once

#include "engine/Octree.h"
#include "game/TrackData.h"
#include "math/Vector3D.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The drivable road of one circuit as drawn: the road mesh on screen, with
// the circuit's rule data (its nine racing lines and their lookups, see
// TrackData) beside it, sharing the one loaded mesh.
class Track : public Octree {
public:
    // Number of enemy paths, one per computer ship slot.
    static constexpr int kEnemyPaths = TrackData::kEnemyPaths;
    // Height in world units added to every looked-up point.
    static constexpr float kPathLift = TrackData::kPathLift;
    // Bytes of one path record: x, y and z as little-endian 32-bit floats.
    static constexpr std::size_t kPathRecordBytes = TrackData::kPathRecordBytes;

    // Loads the mesh `name` (type "octree"), then the track path (type "path")
    // and the enemy paths (types "path0".."path7"); fatal when any is missing
    // or invalid. This is the track's initWithOctreeNamed.
    explicit Track(const std::string& name);
    // Draws a circuit already loaded; its mesh is shared, not read again.
    explicit Track(TrackData data);

    // The circuit as the rules know it.
    const TrackData& data() const { return data_; }
    // Point `index` of the track path, lifted by kPathLift.
    Vector3D positionAtIndex(uint16_t index) const { return data_.positionAtIndex(index); }
    // Point `index` of enemy path `forEnemy` (0..7), lifted by kPathLift.
    Vector3D positionAtIndex(uint16_t index, uint16_t forEnemy) const
    {
        return data_.positionAtIndex(index, forEnemy);
    }
    // The position at float index `indexf` along the closed enemy path
    // `forEnemy` (see TrackData).
    Vector3D interpolatedPositionAtIndexpositionAtIndex(float indexf, uint16_t forEnemy) const
    {
        return data_.interpolatedPositionAtIndexpositionAtIndex(indexf, forEnemy);
    }
    // Number of usable points of enemy path `enemy` (0..7).
    uint16_t enemyPointsForEnemy(uint16_t enemy) const { return data_.enemyPointsForEnemy(enemy); }
    // Number of usable points of the track path.
    uint16_t trackPoints() const { return data_.trackPoints(); }
    // Replaces the track path's count, capped at the points actually loaded.
    void setTrackPoints(uint16_t trackPoints) { data_.setTrackPoints(trackPoints); }

private:
    TrackData data_;
};
