#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An 8-bit RGBA picture, row 0 at the top (the first row a PNG stores, and
// texture coordinate t = 0 once the game has loaded it).
class Image {
public:
    struct Color {
        double r = 0.0, g = 0.0, b = 0.0, a = 1.0;  // each 0..1
    };

    Image(int width, int height, Color fill);

    int width() const { return width_; }
    int height() const { return height_; }

    void set(int x, int y, const Color& c);
    Color get(int x, int y) const;
    // Mixes `c` over the pixel with weight `alpha` (0..1); pixels outside are ignored.
    void blend(int x, int y, const Color& c, double alpha);
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // Writes an 8-bit PNG: RGB when `withAlpha` is false, else RGBA. No gamma
    // or time chunks, so the bytes depend on the pixels only. False on failure.
    bool writePng(const std::string& path, bool withAlpha) const;

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;  // RGBA, rows top to bottom
};
