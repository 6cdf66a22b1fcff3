/*
 * Loads a circuit's mesh and paths, and answers point and line queries on them. load() builds the
 * object from the mesh and the track path, then adds the enemy paths one at a time, each checked
 * against the track path's count. The lookups read those buffers without range checks and raise
 * the result by kPathLift, while intersectWithLineStart() goes to the mesh alone.
 */
#include "game/TrackData.h"

#include "engine/Body.h"
#include "engine/MeshCollision.h"
#include "math/glm.h"
#include "platform/Fatal.h"

#include <algorithm>
#include <cmath>
#include <utility>

TrackData TrackData::load(const std::string& name, const CollisionMesh::ReadResource& read)
{
    // The track path has to come first, because addEnemyPath() measures every enemy path against
    // its count.
    TrackData data(CollisionMesh::load(name, read), loadPath(name, kTrackPathType, read));
    for (int enemy = 0; enemy < kEnemyPaths; ++enemy)
        data.addEnemyPath(name, enemy, loadPath(name, enemyPathType(enemy), read));
    return data;
}

TrackData::TrackData(CollisionMesh mesh, const PathFile& track)
    : mesh_(std::move(mesh)), trackPath_(track.points()), trackPoints_(track.count())
{
}

void TrackData::addEnemyPath(const std::string& name, int enemy, const PathFile& path)
{
    // The computer ships start at track-path indices and wrap by one lap of
    // their own path: a path under half the track path's length would send
    // them past its end.
    if (2 * uint32_t(path.count()) < uint32_t(trackPoints_) + 1)
        fatal("Error: the file named %s.%s doesn't seem to be a valid path", name.c_str(),
              enemyPathType(enemy).c_str());
    enemyPath_[std::size_t(enemy)] = path.points();
    enemyPoints_[std::size_t(enemy)] = path.count();
}

std::string TrackData::enemyPathType(int enemy)
{
    return kTrackPathType + std::to_string(enemy);
}

PathFile TrackData::loadPath(const std::string& name, const std::string& type, const CollisionMesh::ReadResource& read)
{
    const auto bytes = read(name, type);
    if (!bytes)
        fatal("Error: there is no path named: %s.%s", name.c_str(), type.c_str());
    auto path = PathFile::fromBytes(*bytes);
    if (!path)
        fatal("Error: the file named %s.%s doesn't seem to be a valid path", name.c_str(), type.c_str());
    // The move hands over the loaded points; returning *path by itself would copy them.
    return std::move(*path);
}

Vector3D TrackData::liftedPoint(const std::vector<Vector3D>& points, uint16_t index)
{
    const Vector3D& p = points[index];
    return MakeVector3D(p.x, p.y + kPathLift, p.z);
}

Vector3D TrackData::positionAtIndex(uint16_t index) const
{
    return liftedPoint(trackPath_, index);
}

Vector3D TrackData::positionAtIndex(uint16_t index, uint16_t forEnemy) const
{
    return liftedPoint(enemyPath_[forEnemy], index);
}

Vector3D TrackData::interpolatedPositionAtIndexpositionAtIndex(float indexf, uint16_t forEnemy) const
{
    const std::vector<Vector3D>& path = enemyPath_[forEnemy];
    const int32_t n = enemyPoints_[forEnemy];
    // Below 0 the first segment is extended backwards: i stays 0 and t goes negative.
    const uint16_t i = indexf < 0 ? 0 : uint16_t(int32_t(std::floor(indexf)));
    // With 100 usable points, index 99.25 gives i = 99 and j = 100, which wraps to 0, so the
    // result lies a quarter of the way from the last point to the first.
    int32_t j = i + 1;
    if (j > n - 1)
        j -= n;  // the point after the last usable one is point 0
    const Vector3D& a = path[i];
    const Vector3D& b = path[uint16_t(j)];
    const float t = indexf - float(i);

    Vector3D result;
    glmSubtractVector3f(&result.x, &b.x, &a.x);
    glmMultVectorByScalar3f(&result.x, t);
    glmAddVector3f(&result.x, &a.x, &result.x);
    result.y += kPathLift;
    return result;
}

void TrackData::setTrackPoints(uint16_t trackPoints)
{
    // The last record is not a usable point, so a buffer of 101 allows 100. The empty case is
    // split off because size() - 1 would wrap to a huge unsigned number and lift the cap.
    const std::size_t loaded = trackPath_.empty() ? 0 : trackPath_.size() - 1;
    trackPoints_ = uint16_t(std::min<std::size_t>(trackPoints, loaded));
}

Vector3D TrackData::intersectWithLineStart(Vector3D startPoint, Vector3D endPoint) const
{
    return intersectLine(mesh_, Body(), startPoint, endPoint);
}
