#pragma once

#include "math/Vector3D.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// A racing-line file decoded: every complete record, and how many of them the
// track's lookups may use. Kept apart from Track so that the file's bytes can
// be read (and fuzzed) without a GL context.
class PathFile {
public:
    // Bytes of one record: x, y and z as little-endian 32-bit floats.
    static constexpr std::size_t kRecordBytes = 12;

    // The usable point count of a file of `fileLength` bytes: one less than
    // its complete records. Nothing when that is below 1 or does not fit the
    // 16-bit count.
    static std::optional<uint16_t> usablePointCount(std::size_t fileLength);
    // The decoded file, or nothing when its length gives no usable count;
    // trailing bytes of a partial record are dropped.
    static std::optional<PathFile> fromBytes(const std::vector<uint8_t>& bytes);

    // Every complete record in file order: count() + 1 points at least.
    const std::vector<Vector3D>& points() const { return points_; }
    // Number of points the lookups may use.
    uint16_t count() const { return count_; }

private:
    PathFile(std::vector<Vector3D> points, uint16_t count) : points_(std::move(points)), count_(count) {}

    std::vector<Vector3D> points_;
    uint16_t count_;
};
