#pragma once

// Test images written with libpng at test time, so that no binary fixture is
// committed. Files go into one temporary directory per process, removed when
// the process exits (also through exit(), as the death tests' children do).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PngFixtures {
public:
    // The PNG colour types the tests need, all with 8 bits per channel.
    enum class Layout { kRgb8, kRgba8, kGrey8 };

    // The value of one channel of the pixel in column x of row y, row 0 being
    // the top row (the first row stored in the file).
    using Pattern = std::function<uint8_t(uint32_t x, uint32_t y, uint32_t channel)>;

    struct Image {
        Layout layout = Layout::kRgb8;
        uint32_t width = 0;
        uint32_t height = 0;
        // Rows top to bottom, tightly packed, channels interleaved.
        std::vector<uint8_t> pixels;

        std::size_t channels() const { return PngFixtures::channels(layout); }
        // The first channel of pixel (x, y), y counted from the top row.
        const uint8_t* pixel(uint32_t x, uint32_t y) const { return &pixels[(std::size_t(y) * width + x) * channels()]; }
    };

    static std::size_t channels(Layout layout);

    // An image of the given size filled from `pattern`.
    static Image makeImage(Layout layout, uint32_t width, uint32_t height, const Pattern& pattern);
    // A pattern in which no two rows, no two columns (below 256) and no two
    // channels of a pixel are alike, so that flips and swaps show.
    static uint8_t distinctPattern(uint32_t x, uint32_t y, uint32_t channel);

    // Writes `image` as fileName into the fixture directory and returns its
    // path; throws std::runtime_error when libpng or the file system fails.
    static std::string write(const Image& image, const std::string& fileName);
    // The path of fileName in the fixture directory, for files of other kinds.
    static std::string pathInDirectory(const std::string& fileName);
    // A path in the fixture directory with no file behind it.
    static std::string missingPath(const std::string& fileName);
    // This process's fixture directory, created on first use.
    static const std::string& directory();
};
