#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGBA picture read back from the frame buffer, bottom row first as
// OpenGL delivers it.
struct Screenshot {
    int32_t width = 0;             // pixels across
    int32_t height = 0;            // pixels down
    std::vector<uint8_t> pixels;   // width × height × 4 bytes, bottom row first

    // Reads the whole viewport of the current (back) buffer with glReadPixels.
    static Screenshot readBackBuffer(int32_t width, int32_t height);
    // Writes the picture as an 8-bit RGBA PNG, top row first; false on failure.
    bool writePng(const std::string& path) const;
};
