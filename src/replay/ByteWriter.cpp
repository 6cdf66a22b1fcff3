/*
 * Appends numbers to a growing byte string, low byte first, and returns the writer so that calls
 * can be chained. Fixed widths share little(), which drops any bits above the width asked for:
 * 0x1234 as two bytes is 34 12, as one byte just 34.
 */
#include "replay/ByteWriter.h"

#include <cstring>

namespace {
constexpr int kBitsPerByte = 8;
constexpr uint64_t kByteMask = 0xFF;
constexpr uint64_t kVarintGroupMask = 0x7F;
constexpr uint64_t kVarintMoreBit = 0x80;
constexpr int kVarintGroupBits = 7;
}  // namespace

ByteWriter& ByteWriter::little(uint64_t value, int byteCount)
{
    for (int byte = 0; byte < byteCount; ++byte)
        bytes_.push_back(char((value >> (kBitsPerByte * byte)) & kByteMask));
    return *this;
}

ByteWriter& ByteWriter::u8(uint32_t value) { return little(value, 1); }
ByteWriter& ByteWriter::u16(uint32_t value) { return little(value, 2); }
ByteWriter& ByteWriter::u32(uint32_t value) { return little(value, 4); }
ByteWriter& ByteWriter::u64(uint64_t value) { return little(value, 8); }

ByteWriter& ByteWriter::f32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
}

ByteWriter& ByteWriter::varint(uint64_t value)
{
    // 300 leaves as AC 02: its low seven bits 2C with the more bit set, then the remaining 2.
    while (value > kVarintGroupMask) {
        bytes_.push_back(char((value & kVarintGroupMask) | kVarintMoreBit));
        value >>= kVarintGroupBits;
    }
    bytes_.push_back(char(value));
    return *this;
}

ByteWriter& ByteWriter::raw(const std::string& bytes)
{
    bytes_ += bytes;
    return *this;
}
