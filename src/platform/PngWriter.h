#pragma once

#include <cstdint>
#include <string>

// Writes 8-bit PNG files: the game's screenshots, the world generator's
// textures and maps, and the tests' image fixtures.
class PngWriter {
public:
    // Channel layouts of the pixels handed in, one byte per channel.
    enum class Layout { kGrey, kRgb, kRgba };

    // Bytes per pixel of a layout.
    static int channels(Layout layout);
    // Writes width × height pixels, tightly packed in `layout`, rows top first
    // unless `bottomRowFirst` (as OpenGL reads them back); false on failure.
    static bool write(const std::string& path, uint32_t width, uint32_t height, Layout layout,
                      const uint8_t* pixels, bool bottomRowFirst = false);
};
