/*
 * Takes numbers and raw bytes off the front of a byte string, moving an offset forward. The
 * fixed-width reads, the float included, go through little(), and varint() builds on u8(), so all
 * of them share one failure flag. Once it is set, each later read returns nothing and the offset
 * stays put.
 */
#include "replay/ByteReader.h"

#include <cstring>

namespace {
constexpr int kBitsPerByte = 8;
constexpr uint64_t kVarintGroupMask = 0x7F;
constexpr uint64_t kVarintMoreBit = 0x80;
constexpr int kVarintGroupBits = 7;
constexpr int kLongestVarint = 10;  // bytes for 64 bits
// The tenth group holds the 64th bit alone.
constexpr uint32_t kLastGroupMost = 1;
}  // namespace

std::optional<uint64_t> ByteReader::little(int byteCount)
{
    if (failed_ || remaining() < std::size_t(byteCount)) {
        failed_ = true;
        return std::nullopt;
    }
    uint64_t value = 0;
    // Going through uint8_t first keeps a negative char from spreading its sign over the higher
    // bytes.
    for (int byte = 0; byte < byteCount; ++byte)
        value |= uint64_t(uint8_t(bytes_[offset_ + std::size_t(byte)])) << (kBitsPerByte * byte);
    offset_ += std::size_t(byteCount);
    return value;
}

std::optional<uint32_t> ByteReader::u8()
{
    const auto value = little(1);
    return value ? std::optional<uint32_t>(uint32_t(*value)) : std::nullopt;
}

std::optional<uint32_t> ByteReader::u16()
{
    const auto value = little(2);
    return value ? std::optional<uint32_t>(uint32_t(*value)) : std::nullopt;
}

std::optional<uint32_t> ByteReader::u32()
{
    const auto value = little(4);
    return value ? std::optional<uint32_t>(uint32_t(*value)) : std::nullopt;
}

std::optional<uint64_t> ByteReader::u64() { return little(8); }

std::optional<float> ByteReader::f32()
{
    const auto bits = u32();
    if (!bits)
        return std::nullopt;
    float value = 0.0f;
    std::memcpy(&value, &*bits, sizeof value);
    return value;
}

std::optional<uint64_t> ByteReader::varint()
{
    uint64_t value = 0;
    for (int group = 0; group < kLongestVarint; ++group) {
        const auto byte = u8();
        // little() has already marked the reader failed here, and numberTooLong_ stays false,
        // which marks the bytes as cut short.
        if (!byte)
            return std::nullopt;
        const bool lastGroup = group == kLongestVarint - 1;
        // The tenth group is shifted by 63, so a final byte of 2 or more would lose bits. One with
        // the more bit set gets past this test, but the loop then ends in the same failure.
        if (lastGroup && (*byte & kVarintMoreBit) == 0 && *byte > kLastGroupMost)
            break;
        value |= (uint64_t(*byte) & kVarintGroupMask) << (kVarintGroupBits * group);
        if ((*byte & kVarintMoreBit) == 0)
            return value;
    }
    failed_ = true;
    numberTooLong_ = true;
    return std::nullopt;
}

std::optional<std::string> ByteReader::raw(std::size_t count)
{
    // The flag needs its own test: with a count of 0, remaining() alone would let a failed reader
    // succeed.
    if (failed_ || remaining() < count) {
        failed_ = true;
        return std::nullopt;
    }
    std::string bytes(bytes_.substr(offset_, count));
    offset_ += count;
    return bytes;
}
