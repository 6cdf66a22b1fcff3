/*
 * Paints the road, wall and sprite textures texel by texel from formulas. road() turns each texel
 * into a position on the road in world units and asks roadColor() for the colour there, while
 * wall() works directly in texture fractions; both take their palette from kTrackColors. The three
 * sprites share radialSprite(), each passing a function from radius to colour.
 */
#include "worldgen/TexturePainter.h"

#include "worldgen/Noise.h"
#include "worldgen/RoadLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
constexpr uint32_t kAsphaltSeed = 0x41737068u;
constexpr int kSpriteSize = 64;
constexpr int kFlakeSize = 64;

struct TrackColors {
    Image::Color asphalt, kerbA, kerbB, wallA, wallB, cap;
};
// One palette per track; road() and wall() index it unchecked, so their index must be 0 to 2.
const TrackColors kTrackColors[3] = {
    {{0.30, 0.30, 0.32, 1}, {0.85, 0.12, 0.10, 1}, {0.95, 0.95, 0.95, 1}, {0.85, 0.12, 0.10, 1},
     {0.95, 0.95, 0.95, 1}, {0.62, 0.62, 0.60, 1}},
    {{0.27, 0.29, 0.33, 1}, {0.10, 0.30, 0.85, 1}, {0.95, 0.95, 0.95, 1}, {0.10, 0.30, 0.85, 1},
     {0.95, 0.95, 0.95, 1}, {0.60, 0.62, 0.66, 1}},
    {{0.33, 0.30, 0.28, 1}, {0.95, 0.78, 0.05, 1}, {0.12, 0.12, 0.12, 1}, {0.95, 0.78, 0.05, 1},
     {0.12, 0.12, 0.12, 1}, {0.66, 0.62, 0.55, 1}},
};
const Image::Color kWhite{0.94, 0.94, 0.92, 1.0};
const Image::Color kBlack{0.06, 0.06, 0.07, 1.0};

double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// A square sprite `size` texels wide whose texel colours depend only on the
// distance r from the centre, 0 there and 1 at the middle of each edge.
Image radialSprite(int size, const std::function<Image::Color(double)>& colorAt)
{
    Image image(size, size, {0, 0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Texel centres are sampled, so r is never exactly 0, and in the corners it nears
            // 1.41. The colour function must cope with r above 1; the ones here clamp to zero
            // there.
            const double dx = (x + 0.5) / size * 2.0 - 1.0, dy = (y + 0.5) / size * 2.0 - 1.0;
            image.set(x, y, colorAt(std::sqrt(dx * dx + dy * dy)));
        }
    return image;
}

Image::Color shade(const Image::Color& c, double f)
{
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// The colour of the road at `lateral` units from the centreline and
// `along` units into one texture period, with or without the start line.
Image::Color roadColor(const TrackColors& colors, const Noise& grain, double lateral, double along,
                       double period, bool startLine, double u, double v)
{
    const double kerbEdge = RoadLayout::kHalfWidth;
    const double half = RoadLayout::kLineWidth * 0.5;
    // Layers are painted from the bottom up: asphalt, edge lines, lane dashes, then the start
    // band, each replacing what lies under it.
    Image::Color c = shade(colors.asphalt, 0.88 + 0.12 * grain.tiledFractal2(u * 64.0, v * 64.0, 64, 3));
    // The kerb begins 0.6 inside the road edge and takes everything further out. Returning here
    // keeps the start band off it.
    if (std::fabs(lateral) > kerbEdge - 0.6) {
        // Kerbs: blocks alternating every sixth of the period.
        const int block = int(std::floor(along / (period / 12.0)));
        return block % 2 == 0 ? colors.kerbA : colors.kerbB;
    }
    if (std::fabs(std::fabs(lateral) - RoadLayout::kEdgeLine) < half)
        c = kWhite;
    // Unlike the edge lines, these compare the signed position, so a line on each side needs its
    // own entry. Two dashes fit in a period, each filling the first kDashShare of its half.
    for (const double line : RoadLayout::kLaneLines)
        if (std::fabs(lateral - line) < half && std::fmod(along, period * 0.5) < period * 0.5 * RoadLayout::kDashShare)
            c = kWhite;
    if (startLine) {
        // Chequered band across the road around v = 0 (the start line).
        const double fromLine = std::min(along, period - along);
        if (fromLine < RoadLayout::kStartLineLength * 0.5) {
            const double square = RoadLayout::kStartLineLength / 4.0;
            // The kerb has already returned, so lateral + kerbEdge is positive and the parity test
            // below never meets a negative remainder.
            const int a = int(std::floor((lateral + kerbEdge) / square));
            const int b = int(std::floor((along + RoadLayout::kStartLineLength) / square));
            c = (a + b) % 2 == 0 ? kWhite : kBlack;
        }
    }
    return c;
}
}  // namespace

Image TexturePainter::road(int index)
{
    const TrackColors& colors = kTrackColors[index];
    const Noise grain(kAsphaltSeed + uint32_t(index));
    const int w = RoadLayout::kRoadTextureWidth, h = RoadLayout::kRoadTextureHeight;
    const double period = RoadLayout::kRoadTexturePeriod;
    // Each half of the atlas loses a gutter on both sides; the full road surface is fitted into
    // what remains.
    const double uSpan = RoadLayout::kAtlasHalf - 2.0 * RoadLayout::kAtlasGutter;
    Image image(w, h, colors.asphalt);
    for (int y = 0; y < h; ++y) {
        const double v = (y + 0.5) / h;
        const double along = v * period;
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w;
            // The left part holds the plain road, the right part the same road with the start
            // band.
            const bool startHalf = u >= RoadLayout::kAtlasHalf;
            const double uLocal = u - (startHalf ? RoadLayout::kAtlasHalf : 0.0) - RoadLayout::kAtlasGutter;
            // Maps the usable span to -kSurfaceHalfWidth..+kSurfaceHalfWidth, its middle giving 0.
            // The clamp carries the outermost colour into the gutters, so filtering at the seam
            // doesn't mix in the other half.
            const double lateral = std::clamp(uLocal / uSpan, 0.0, 1.0) * 2.0 * RoadLayout::kSurfaceHalfWidth -
                                   RoadLayout::kSurfaceHalfWidth;
            image.set(x, y, roadColor(colors, grain, lateral, along, period, startHalf, std::fmod(u * 2.0, 1.0), v));
        }
    }
    return image;
}

Image TexturePainter::wall(int index)
{
    const TrackColors& colors = kTrackColors[index];
    // The seed leaves out the index, so walls of all tracks share one grain, unlike the roads.
    const Noise grain(kAsphaltSeed ^ 0x5a5a5a5au);
    const int w = RoadLayout::kWallTextureWidth, h = RoadLayout::kWallTextureHeight;
    Image image(w, h, colors.cap);
    // Rows above this count show the wall's face and the rest its cap.
    const int faceRows = int(std::lround(RoadLayout::kWallFaceShare * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            const double noise = 0.92 + 0.08 * grain.tiledFractal2(u * 32.0, v * 8.0, 32, 3);
            Image::Color c = colors.cap;
            if (y < faceRows) {
                // Chevron bands pointing along the race, with a dark rail at the top and the foot.
                const double faceV = double(y) / faceRows;
                // Shifting the bands by distance from mid-height bends them into a V. At u = 0.025
                // the middle gives 0.2, wallA, while near the top, at faceV 0.1, it gives 0.52,
                // wallB. Eight whole bands let the pattern repeat across u.
                const double chevron = std::fmod(u * 8.0 + std::fabs(faceV - 0.5) * 0.8, 1.0);
                c = chevron < 0.5 ? colors.wallA : colors.wallB;
                if (faceV < 0.08 || faceV > 0.9)
                    c = {0.2, 0.2, 0.22, 1.0};
            }
            image.set(x, y, shade(c, noise));
        }
    return image;
}

Image TexturePainter::fireSprite()
{
    return radialSprite(kSpriteSize, [](double r) {
        // Falls smoothly to zero at the rim: additive blending then leaves no square edges.
        const double glow = 1.0 - smoothstep(0.0, 1.0, r);
        // The core ends at 0.45 of the radius: the centre is a pale yellow (1, 0.95, 0.78), and
        // beyond the core only dimming orange is left.
        const double core = 1.0 - smoothstep(0.0, 0.45, r);
        return Image::Color{glow * (0.95 + 0.05 * core), glow * (0.45 + 0.5 * core), glow * (0.08 + 0.7 * core),
                            glow * glow};
    });
}

Image TexturePainter::snowSprite()
{
    return radialSprite(kFlakeSize, [](double r) {
        // Full white out to a fifth of the radius, half at 0.6 and nothing at the rim; colour
        // fades along with alpha.
        const double a = 1.0 - smoothstep(0.2, 1.0, r);
        return Image::Color{a, a, a, a};
    });
}

Image TexturePainter::plasmaSprite()
{
    return radialSprite(kSpriteSize, [](double r) {
        const double glow = 1.0 - smoothstep(0.0, 1.0, r);
        // White at the centre; as the core fades, red and green drop faster than blue, leaving a
        // blue halo. Alpha is glow squared, so it thins out sooner than the colour.
        const double core = 1.0 - smoothstep(0.0, 0.35, r);
        return Image::Color{glow * (0.25 + 0.75 * core), glow * (0.55 + 0.45 * core), glow, glow * glow};
    });
}
