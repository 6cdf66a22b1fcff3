#include "support/PngFixtures.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

constexpr int kBitDepth = 8;
constexpr uint32_t kRowStep = 101;
constexpr uint32_t kColumnStep = 37;
constexpr uint32_t kChannelStep = 59;
constexpr uint32_t kPatternOffset = 13;
constexpr uint32_t kByteMask = 0xFF;

int pngColorType(PngFixtures::Layout layout)
{
    switch (layout) {
    case PngFixtures::Layout::kRgb8:
        return PNG_COLOR_TYPE_RGB;
    case PngFixtures::Layout::kRgba8:
        return PNG_COLOR_TYPE_RGBA;
    case PngFixtures::Layout::kGrey8:
        return PNG_COLOR_TYPE_GRAY;
    }
    throw std::logic_error("unknown PNG layout");
}

// The temporary directory, removed by its destructor at process exit.
class FixtureDirectory {
public:
    FixtureDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hoverline-png-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create the PNG fixture directory");
        path_ = pattern;
    }
    ~FixtureDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FixtureDirectory(const FixtureDirectory&) = delete;
    FixtureDirectory& operator=(const FixtureDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// libpng reports errors by longjmp, so this part stays free of objects with
// destructors between setjmp and the end of the write.
bool writePngFile(FILE* file, const PngFixtures::Image& image, png_bytep* rows)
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
    // No gamma or colour-space chunk: readers take the bytes as they are.
    png_set_IHDR(png, info, image.width, image.height, kBitDepth, pngColorType(image.layout), PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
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

uint8_t PngFixtures::distinctPattern(uint32_t x, uint32_t y, uint32_t channel)
{
    // Odd steps are invertible modulo 256: rows and columns never repeat
    // within 256, and the four channel offsets differ.
    return uint8_t((x * kColumnStep + y * kRowStep + channel * kChannelStep + kPatternOffset) & kByteMask);
}

std::string PngFixtures::write(const Image& image, const std::string& fileName)
{
    if (image.pixels.size() != std::size_t(image.width) * image.height * image.channels())
        throw std::invalid_argument("PNG fixture pixels do not match its size");
    const std::string path = pathInDirectory(fileName);

    const std::size_t rowBytes = std::size_t(image.width) * image.channels();
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data() + y * rowBytes);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot create PNG fixture " + path);
    const bool written = writePngFile(file, image, rows.data());
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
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
    std::filesystem::remove(path, ignored);
    return path;
}

const std::string& PngFixtures::directory()
{
    static const FixtureDirectory fixtureDirectory;
    return fixtureDirectory.path();
}
