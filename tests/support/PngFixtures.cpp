/*
 * Builds test images in memory from a per-channel function and saves them as PNG files for tests
 * to load. An image's layout fixes its bytes per pixel, which both the filling and the size check
 * before saving depend on. Paths all lead into one temporary directory, created on first use and
 * shared by the whole process.
 */
#include "support/PngFixtures.h"

#include "platform/PngWriter.h"
#include "support/TempDirectory.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

constexpr uint32_t kRowStep = 101;
constexpr uint32_t kColumnStep = 37;
constexpr uint32_t kChannelStep = 59;
constexpr uint32_t kPatternOffset = 13;
constexpr uint32_t kByteMask = 0xFF;

PngWriter::Layout writerLayout(PngFixtures::Layout layout)
{
    switch (layout) {
    case PngFixtures::Layout::kRgb8:
        return PngWriter::Layout::kRgb;
    case PngFixtures::Layout::kRgba8:
        return PngWriter::Layout::kRgba;
    case PngFixtures::Layout::kGrey8:
        return PngWriter::Layout::kGrey;
    }
    throw std::logic_error("unknown PNG layout");
}

}  // namespace

std::size_t PngFixtures::channels(Layout layout)
{
    switch (layout) {
    case Layout::kRgb8:
        return 3;
    case Layout::kRgba8:
        return 4;
    case Layout::kGrey8:
        return 1;
    }
    throw std::logic_error("unknown PNG layout");
}

// The loops nest in storage order, so plain appending gives packed rows: in a 2x2 kRgb8 image,
// pixel (1, 1) starts at byte (1 * 2 + 1) * 3 = 9.
PngFixtures::Image PngFixtures::makeImage(Layout layout, uint32_t width, uint32_t height, const Pattern& pattern)
{
    Image image;
    image.layout = layout;
    image.width = width;
    image.height = height;
    const std::size_t channelCount = channels(layout);
    image.pixels.reserve(std::size_t(width) * height * channelCount);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t channel = 0; channel < channelCount; ++channel)
                image.pixels.push_back(pattern(x, y, channel));
    return image;
}

// For example, x = 1, y = 2, channel 1 gives 37 + 202 + 59 + 13 = 311, stored as 55.
uint8_t PngFixtures::distinctPattern(uint32_t x, uint32_t y, uint32_t channel)
{
    // Odd steps are invertible modulo 256: rows and columns never repeat
    // within 256, and the four channel offsets differ.
    return uint8_t((x * kColumnStep + y * kRowStep + channel * kChannelStep + kPatternOffset) & kByteMask);
}

std::string PngFixtures::write(const Image& image, const std::string& fileName)
{
    // The writer receives a bare pointer without a length, so a short buffer must be caught here;
    // a 2x2 kRgba8 image needs exactly 16 bytes.
    if (image.pixels.size() != std::size_t(image.width) * image.height * image.channels())
        throw std::invalid_argument("PNG fixture pixels do not match its size");
    const std::string path = pathInDirectory(fileName);

    if (!PngWriter::write(path, image.width, image.height, writerLayout(image.layout), image.pixels.data()))
        throw std::runtime_error("cannot write PNG fixture " + path);
    return path;
}

std::string PngFixtures::pathInDirectory(const std::string& fileName)
{
    return (std::filesystem::path(directory()) / fileName).string();
}

std::string PngFixtures::missingPath(const std::string& fileName)
{
    const std::string path = pathInDirectory(fileName);
    std::error_code ignored;
    // Clears a file an earlier write may have left under this name; an absent one is no error.
    std::filesystem::remove(path, ignored);
    return path;
}

const std::string& PngFixtures::directory()
{
    // Removed by its destructor at process exit.
    static const TempDirectory fixtureDirectory;
    static const std::string path = fixtureDirectory.path().string();
    return path;
}
