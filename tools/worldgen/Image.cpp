/*
 * Holds a picture as rows of four-byte pixels and converts to and from colours with channels from
 * 0 to 1. Drawing goes through set, which rounds and clamps, and writePng packs the stored bytes
 * for the PNG writer.
 */
#include "worldgen/Image.h"

#include "platform/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int kChannels = 4;
constexpr double kFullScale = 255.0;

uint8_t toByte(double value)
{
    // Clamping comes first because a value outside 0 to 255 would wrap in a byte. 0.5 becomes
    // 127.5 and rounds to 128.
    return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * kFullScale));
}

}  // namespace

Image::Image(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(std::size_t(width) * height * kChannels)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            set(x, y, fill);
}

// Does no bounds check, so callers must pass a pixel inside the image; blend checks for itself.
void Image::set(int x, int y, const Color& c)
{
    uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * kChannels];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

Image::Color Image::get(int x, int y) const
{
    const uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * kChannels];
    return {p[0] / kFullScale, p[1] / kFullScale, p[2] / kFullScale, p[3] / kFullScale};
}

void Image::blend(int x, int y, const Color& c, double alpha)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // Moves each colour channel by the share alpha: 0.2 towards 1.0 at 0.25 gives 0.4. The pixel
    // keeps its own alpha, and c.a is ignored.
    const Color old = get(x, y);
    set(x, y, {old.r + (c.r - old.r) * alpha, old.g + (c.g - old.g) * alpha, old.b + (c.b - old.b) * alpha, old.a});
}

bool Image::writePng(const std::string& path, bool withAlpha) const
{
    const int channels = withAlpha ? kChannels : 3;
    std::vector<uint8_t> packed;
    packed.reserve(std::size_t(width_) * height_ * channels);
    // Steps by whole stored pixels but copies only the first `channels` bytes, which drops alpha
    // for RGB.
    for (std::size_t i = 0; i < pixels_.size(); i += kChannels)
        packed.insert(packed.end(), pixels_.begin() + long(i), pixels_.begin() + long(i) + channels);
    return PngWriter::write(path, uint32_t(width_), uint32_t(height_),
                            withAlpha ? PngWriter::Layout::kRgba : PngWriter::Layout::kRgb, packed.data());
}
