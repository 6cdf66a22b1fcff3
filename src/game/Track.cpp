#include "game/Track.h"

#include "math/glm.h"
#include "platform/Fatal.h"
#include "platform/ResourceDirectory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Resource type of the track path; enemy path k has this type followed by k.
constexpr const char* kTrackPathType = "path";
// A path needs one record beyond its usable points (the count is records − 1),
// and at least one usable point for any lookup to mean something.
constexpr std::size_t kMinimumPathRecords = 2;
constexpr std::size_t kMaximumPathRecords = std::size_t(std::numeric_limits<uint16_t>::max()) + 1;

float littleEndianFloat(const uint8_t* bytes)
{
    const uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                          uint32_t(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Every complete record of a path file; trailing bytes of a partial record are dropped.
std::vector<Vector3D> decodeRecords(const std::vector<uint8_t>& bytes)
{
    std::vector<Vector3D> points(bytes.size() / Track::kPathRecordBytes);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const uint8_t* record = bytes.data() + k * Track::kPathRecordBytes;
        points[k] = MakeVector3D(littleEndianFloat(record), littleEndianFloat(record + 4),
                                 littleEndianFloat(record + 8));
    }
    return points;
}

std::string enemyPathType(int enemy)
{
    return kTrackPathType + std::to_string(enemy);
}

}  // namespace

Track::Track(const std::string& name) : Octree(name)
{
    Path track = loadPath(name, kTrackPathType);
    trackPath_ = std::move(track.points);
    trackPoints_ = track.count;
    for (int enemy = 0; enemy < kEnemyPaths; ++enemy) {
        Path path = loadPath(name, enemyPathType(enemy));
        // The computer ships start at track-path indices and wrap by one lap
        // of their own path: a path under half the track path's length would
        // send them past its end.
        if (2 * uint32_t(path.count) < uint32_t(trackPoints_) + 1)
            fatal("Error: the file named %s.%s doesn't seem to be a valid path", name.c_str(),
                  enemyPathType(enemy).c_str());
        enemyPath_[enemy] = std::move(path.points);
        enemyPoints_[enemy] = path.count;
    }
}

std::optional<uint16_t> Track::usablePointCount(std::size_t fileLength)
{
    const std::size_t records = fileLength / kPathRecordBytes;
    if (records < kMinimumPathRecords || records > kMaximumPathRecords)
        return std::nullopt;
    return uint16_t(records - 1);
}

Track::Path Track::loadPath(const std::string& name, const std::string& type)
{
    const auto bytes = ResourceDirectory::readBytes(ResourceDirectory::pathForResource(name, type));
    if (!bytes)
        fatal("Error: there is no path named: %s.%s", name.c_str(), type.c_str());
    const auto count = usablePointCount(bytes->size());
    if (!count)
        fatal("Error: the file named %s.%s doesn't seem to be a valid path", name.c_str(), type.c_str());
    return Path{decodeRecords(*bytes), *count};
}

Vector3D Track::liftedPoint(const std::vector<Vector3D>& points, uint16_t index)
{
    const Vector3D& p = points[index];
    return MakeVector3D(p.x, p.y + kPathLift, p.z);
}

Vector3D Track::positionAtIndex(uint16_t index) const
{
    return liftedPoint(trackPath_, index);
}

Vector3D Track::positionAtIndex(uint16_t index, uint16_t forEnemy) const
{
    return liftedPoint(enemyPath_[forEnemy], index);
}

Vector3D Track::interpolatedPositionAtIndexpositionAtIndex(float indexf, uint16_t forEnemy) const
{
    const std::vector<Vector3D>& path = enemyPath_[forEnemy];
    const int32_t n = enemyPoints_[forEnemy];
    // Below 0 the first segment is extended backwards: i stays 0 and t goes negative.
    const uint16_t i = indexf < 0 ? 0 : uint16_t(int32_t(std::floor(indexf)));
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

void Track::setTrackPoints(uint16_t trackPoints)
{
    const std::size_t loaded = trackPath_.empty() ? 0 : trackPath_.size() - 1;
    trackPoints_ = uint16_t(std::min<std::size_t>(trackPoints, loaded));
}
