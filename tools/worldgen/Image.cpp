#include "worldgen/Image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int kChannels = 4;
constexpr int kBitDepth = 8;
constexpr double kFullScale = 255.0;

uint8_t toByte(double value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * kFullScale));
}

// libpng reports errors by longjmp; nothing with a destructor lives between
// the setjmp and the end of this function.
bool writeRows(std::FILE* file, int width, int height, bool withAlpha, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), kBitDepth,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

Image::Image(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(std::size_t(width) * height * kChannels)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            set(x, y, fill);
}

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
    const Color old = get(x, y);
    set(x, y, {old.r + (c.r - old.r) * alpha, old.g + (c.g - old.g) * alpha, old.b + (c.b - old.b) * alpha, old.a});
}

bool Image::writePng(const std::string& path, bool withAlpha) const
{
    const int channels = withAlpha ? kChannels : 3;
    std::vector<uint8_t> packed;
    packed.reserve(std::size_t(width_) * height_ * channels);
    for (std::size_t i = 0; i < pixels_.size(); i += kChannels)
        packed.insert(packed.end(), pixels_.begin() + long(i), pixels_.begin() + long(i) + channels);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y)
        rows[std::size_t(y)] = packed.data() + std::size_t(y) * width_ * channels;

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = writeRows(file, width_, height_, withAlpha, rows.data());
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
