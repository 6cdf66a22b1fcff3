/*
 * Writes 8-bit pixels to a PNG file through libpng. write() checks its arguments, builds a table
 * of row pointers into the caller's pixels, so no row is copied there, and hands the table to
 * writeRows(), which runs libpng. It succeeds only if both the encoding and the closing of the
 * file do.
 */
#include "platform/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kBitDepth = 8;

int colorType(PngWriter::Layout layout)
{
    switch (layout) {
    case PngWriter::Layout::kGrey:
        return PNG_COLOR_TYPE_GRAY;
    case PngWriter::Layout::kRgb:
        return PNG_COLOR_TYPE_RGB;
    case PngWriter::Layout::kRgba:
    default:
        return PNG_COLOR_TYPE_RGBA;
    }
}

// libpng reports errors by longjmp; nothing with a destructor lives between
// the setjmp and the end of this function.
bool writeRows(std::FILE* file, uint32_t width, uint32_t height, int type, png_bytep* rows)
{
    // The null handlers leave libpng's own in place, which print the message and jump to the
    // setjmp below.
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
    png_set_IHDR(png, info, width, height, kBitDepth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int PngWriter::channels(Layout layout)
{
    switch (layout) {
    case Layout::kGrey:
        return 1;
    case Layout::kRgb:
        return 3;
    case Layout::kRgba:
    default:
        return 4;
    }
}

bool PngWriter::write(const std::string& path, uint32_t width, uint32_t height, Layout layout,
                      const uint8_t* pixels, bool bottomRowFirst)
{
    if (width == 0 || height == 0 || pixels == nullptr)
        return false;
    // Widened first, so the product is computed in size_t rather than in 32 bits.
    const std::size_t rowBytes = std::size_t(width) * channels(layout);
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) {
        // For a height of 3 stored bottom first, y of 0, 1, 2 takes stored rows 2, 1, 0.
        const uint32_t stored = bottomRowFirst ? height - 1 - y : y;
        rows[y] = const_cast<png_bytep>(pixels + stored * rowBytes);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = writeRows(file, width, height, colorType(layout), rows.data());
    // Closing flushes the buffered bytes, so a full disk may show only here.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
