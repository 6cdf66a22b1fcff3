/*
 * Decodes a racing line from raw bytes: the length alone decides whether the file is usable, then
 * each complete record becomes a point.
 */
#include "game/PathFile.h"

#include <cstring>
#include <limits>

namespace {

// A path needs one record beyond its usable points (the count is records − 1),
// and at least one usable point for any lookup to mean something.
constexpr std::size_t kMinimumPathRecords = 2;
// One above the 16-bit maximum because the count leaves one record out: 65536 records still give
// 65535.
constexpr std::size_t kMaximumPathRecords = std::size_t(std::numeric_limits<uint16_t>::max()) + 1;

float littleEndianFloat(const uint8_t* bytes)
{
    // Assembled by shifts, so the result is the same whatever the host's byte order.
    const uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                          uint32_t(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<Vector3D> decodeRecords(const std::vector<uint8_t>& bytes)
{
    // Integer division keeps the reads in bounds: 40 bytes give 3 points, a usable count of 2, and
    // the last 4 bytes stay unread.
    std::vector<Vector3D> points(bytes.size() / PathFile::kRecordBytes);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const uint8_t* record = bytes.data() + k * PathFile::kRecordBytes;
        points[k] = MakeVector3D(littleEndianFloat(record), littleEndianFloat(record + 4),
                                 littleEndianFloat(record + 8));
    }
    return points;
}

}  // namespace

std::optional<uint16_t> PathFile::usablePointCount(std::size_t fileLength)
{
    const std::size_t records = fileLength / kRecordBytes;
    if (records < kMinimumPathRecords || records > kMaximumPathRecords)
        return std::nullopt;
    return uint16_t(records - 1);
}

std::optional<PathFile> PathFile::fromBytes(const std::vector<uint8_t>& bytes)
{
    const auto count = usablePointCount(bytes.size());
    if (!count)
        return std::nullopt;
    return PathFile(decodeRecords(bytes), *count);
}
