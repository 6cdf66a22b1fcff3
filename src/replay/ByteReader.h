#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reads what ByteWriter wrote, never past the end of its bytes: a read that
// would is refused (nothing) and the reader stays failed from then on, so a
// parser can read a whole section and look once at the end.
class ByteReader {
public:
    // Reads `bytes`, which must outlive the reader.
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    // One byte.
    std::optional<uint32_t> u8();
    // 16 bits, low byte first.
    std::optional<uint32_t> u16();
    // 32 bits, low byte first.
    std::optional<uint32_t> u32();
    // 64 bits, low byte first.
    std::optional<uint64_t> u64();
    // A float from its u32 bits.
    std::optional<float> f32();
    // A ByteWriter::varint of at most 10 bytes (64 bits); a longer one fails
    // the reader as running out of bytes does, but numberTooLong() tells them apart.
    std::optional<uint64_t> varint();
    // The next `count` bytes as they are.
    std::optional<std::string> raw(std::size_t count);

    // Bytes not read yet.
    std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - offset_; }
    // Some read ran past the end (or found a varint too long).
    bool failed() const { return failed_; }
    // The reader failed on a varint that does not fit in 64 bits, with bytes to spare.
    bool numberTooLong() const { return numberTooLong_; }

private:
    std::optional<uint64_t> little(int byteCount);

    std::string_view bytes_;
    std::size_t offset_ = 0;
    bool failed_ = false;
    bool numberTooLong_ = false;
};
