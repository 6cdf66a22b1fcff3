#pragma once

#include <cstdint>
#include <string>

// Builds a binary file little-endian byte by byte, whatever the machine's own
// order, so that a file written here reads the same everywhere.
class ByteWriter {
public:
    // Appends one byte.
    ByteWriter& u8(uint32_t value);
    // Appends 16 bits, low byte first.
    ByteWriter& u16(uint32_t value);
    // Appends 32 bits, low byte first.
    ByteWriter& u32(uint32_t value);
    // Appends 64 bits, low byte first.
    ByteWriter& u64(uint64_t value);
    // Appends a float's IEEE 754 bits as u32.
    ByteWriter& f32(float value);
    // Appends an unsigned number in 7-bit groups, low group first, the high
    // bit of each byte set while more follow (1 byte below 128).
    ByteWriter& varint(uint64_t value);
    // Appends the bytes as they are.
    ByteWriter& raw(const std::string& bytes);
    // Everything written so far.
    const std::string& bytes() const { return bytes_; }

private:
    ByteWriter& little(uint64_t value, int byteCount);

    std::string bytes_;
};
