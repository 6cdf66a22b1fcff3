// Racing-line files: whatever PathFile::fromBytes accepts holds every point a
// lookup within its count, and the record beyond, may read.
#include "FuzzExpect.h"

#include "game/PathFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// Keeps the reads below from being optimised away, so the sanitizer sees them.
volatile float gSink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const auto path = PathFile::fromBytes(bytes);
    const auto count = PathFile::usablePointCount(size);
    fuzzExpect(path.has_value() == count.has_value(), "a file decodes exactly when it has a usable count");
    if (!path)
        return 0;
    fuzzExpect(path->count() == *count, "the decoded count is the file's usable count");
    fuzzExpect(path->count() >= 1, "a decoded path has a usable point");
    fuzzExpect(path->points().size() == size / PathFile::kRecordBytes, "every complete record is a point");
    fuzzExpect(std::size_t(path->count()) + 1 == path->points().size(), "one record lies beyond the count");
    // The interpolation reads up to the point after the last usable one.
    for (std::size_t i = 0; i <= path->count(); ++i) {
        const Vector3D& point = path->points()[i];
        gSink = point.x + point.y + point.z;
        // The file is little-endian, like every host this builds on.
        fuzzExpect(std::memcmp(&point, data + i * PathFile::kRecordBytes, PathFile::kRecordBytes) == 0,
                   "a point holds its record's bits");
    }
    return 0;
}
