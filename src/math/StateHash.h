#pragma once

#include <cstdint>
#include <string>
#include <vector>

// FNV-1a over the exact bits of the values added, little-endian whatever the
// machine: two runs hash alike only when every value is bit for bit the same,
// which is what a replay must reproduce.
class StateHash {
public:
    // Adds a float's bit pattern (so -0.0 and 0.0 differ, as they do in the ship's arithmetic).
    StateHash& add(float value);
    // Adds a 32-bit integer.
    StateHash& add(int32_t value);
    // Adds a 64-bit integer.
    StateHash& add(uint64_t value);
    // Adds a truth value as one byte.
    StateHash& add(bool value);
    // Adds a string's bytes and then a 0 byte, so that no two strings run together.
    StateHash& add(const std::string& text);
    // Adds the bytes as they are, a file's for instance.
    StateHash& add(const std::vector<uint8_t>& bytes);
    // The hash of everything added so far.
    uint64_t value() const { return value_; }

private:
    void addBytes(uint64_t bits, int byteCount);

    uint64_t value_ = kOffsetBasis;
    static constexpr uint64_t kOffsetBasis = 0xCBF29CE484222325ull;
};
