#pragma once

#include "math/Vector3D.h"

#include <cstdint>
#include <cstring>
#include <vector>

// The bytes of a racing-line file holding `records` in order: x, y, z each as
// a little-endian 32-bit float, whatever the host's byte order.
inline std::vector<uint8_t> pathBytes(const std::vector<Vector3D>& records)
{
    std::vector<uint8_t> bytes;
    for (const Vector3D& p : records)
        for (float value : {p.x, p.y, p.z}) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(uint8_t(bits >> shift));
        }
    return bytes;
}
