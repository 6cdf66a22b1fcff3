/*
 * Each add overload reduces its value to bytes and feeds them to addBytes, which folds them into
 * the one running value_. The order of calls therefore matters, and returning *this lets them be
 * chained.
 */
#include "math/StateHash.h"

#include <cstring>

namespace {

constexpr uint64_t kPrime = 0x100000001B3ull;
constexpr int kBitsPerByte = 8;
constexpr uint64_t kByteMask = 0xFF;

}  // namespace

StateHash& StateHash::add(float value)
{
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value, "a float is 32 bits");
    std::memcpy(&bits, &value, sizeof bits);
    addBytes(bits, sizeof bits);
    return *this;
}

StateHash& StateHash::add(int32_t value)
{
    addBytes(uint32_t(value), sizeof value);
    return *this;
}

StateHash& StateHash::add(uint64_t value)
{
    addBytes(value, sizeof value);
    return *this;
}

StateHash& StateHash::add(bool value)
{
    addBytes(value ? 1 : 0, 1);
    return *this;
}

StateHash& StateHash::add(const std::string& text)
{
    for (const char character : text)
        addBytes(uint8_t(character), 1);
    addBytes(0, 1);
    return *this;
}

StateHash& StateHash::add(const std::vector<uint8_t>& bytes)
{
    // No length goes in, so the same bytes split over two calls hash alike.
    for (const uint8_t byte : bytes)
        addBytes(byte, 1);
    return *this;
}

void StateHash::addBytes(uint64_t bits, int byteCount)
{
    for (int byte = 0; byte < byteCount; ++byte) {
        // Shifting takes the lowest byte first without looking at how memory stores it.
        value_ ^= (bits >> (kBitsPerByte * byte)) & kByteMask;
        value_ *= kPrime;
    }
}
