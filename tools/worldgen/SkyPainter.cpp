#include "worldgen/SkyPainter.h"

#include "worldgen/Noise.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kCloudSeed = 0x436c6f75u;
constexpr uint32_t kRangeSeed = 0x52616e67u;
constexpr const char* kFaceNames[SkyPainter::kFaceCount] = {"west", "east", "down", "up", "north", "south"};

// Corners of each face as the skybox maps them: the points at texture
// coordinates (0, 0), (1, 0) and (0, 1) on the unit cube.
struct FaceCorners {
    Vec3 origin, sAxisEnd, tAxisEnd;
};
constexpr FaceCorners kFaces[SkyPainter::kFaceCount] = {
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}},  // west, x = -1
    {{1, 1, -1}, {1, 1, 1}, {1, -1, -1}},    // east, x = +1
    {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}}, // down, y = -1
    {{1, 1, 1}, {1, 1, -1}, {-1, 1, 1}},     // up, y = +1
    {{-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}}, // north, z = -1
    {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}},     // south, z = +1
};

const Image::Color kZenith{0.20, 0.40, 0.78, 1};
const Image::Color kHorizon{0.74, 0.84, 0.94, 1};
const Image::Color kHaze{0.62, 0.68, 0.70, 1};
const Image::Color kGround{0.30, 0.36, 0.28, 1};
const Image::Color kRange{0.46, 0.54, 0.64, 1};
const Image::Color kCloudLit{0.98, 0.98, 0.97, 1};
const Image::Color kCloudShade{0.70, 0.73, 0.78, 1};
const Image::Color kSun{1.0, 0.98, 0.88, 1};
constexpr double kSunDisc = 0.9995;   // cosine of the sun's radius
constexpr double kSunGlow = 24.0;     // falloff of the glow around it
constexpr double kCloudScale = 2.6;   // cloud features per unit of direction
constexpr double kRangeBase = 0.012, kRangeRise = 0.05;  // far mountains' height in radians

Image::Color mix(const Image::Color& a, const Image::Color& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0};
}

double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
}  // namespace

std::string SkyPainter::faceName(int face)
{
    return kFaceNames[face];
}

Vec3 SkyPainter::direction(int face, double s, double t)
{
    const FaceCorners& f = kFaces[face];
    const Vec3 p = f.origin + (f.sAxisEnd - f.origin) * s + (f.tAxisEnd - f.origin) * t;
    return p.normalized();
}

Image::Color SkyPainter::colorAlong(const Vec3& d)
{
    static const Noise clouds(kCloudSeed);
    static const Noise ranges(kRangeSeed);
    const double elevation = std::asin(std::clamp(d.y, -1.0, 1.0));
    const double azimuth = std::atan2(d.z, d.x);

    // Far mountains along the horizon, a function of the compass direction only.
    const double ridge = kRangeBase + kRangeRise * (0.5 + 0.5 * ranges.fractal2(std::cos(azimuth) * 3.0 + 10.0,
                                                                                std::sin(azimuth) * 3.0 + 10.0, 4));
    if (elevation < 0.0)
        return mix(kHaze, kGround, smoothstep(0.0, 0.35, -elevation));
    if (elevation < ridge)
        return mix(kRange, kHaze, 0.35 + 0.65 * (1.0 - elevation / ridge) * 0.5);

    Image::Color sky = mix(kHorizon, kZenith, std::pow(elevation / (kPi * 0.5), 0.55));
    // Clouds: patchy, thinning towards the zenith and the horizon.
    const double n = clouds.fractal3(d.x * kCloudScale, d.y * kCloudScale, d.z * kCloudScale, 6);
    const double cover = smoothstep(0.02, 0.35, n) * smoothstep(0.02, 0.15, elevation) *
                         (1.0 - 0.6 * smoothstep(0.9, 1.45, elevation));
    const double shadeSide = smoothstep(-0.2, 0.5, clouds.fractal3(d.x * 5.0 + 3.0, d.y * 5.0, d.z * 5.0, 3));
    sky = mix(sky, mix(kCloudShade, kCloudLit, shadeSide), cover * 0.9);

    // The sun stands straight overhead, where the race puts its light.
    const double toSun = d.y;
    if (toSun > kSunDisc)
        return kSun;
    sky = mix(sky, kSun, std::exp(-(1.0 - toSun) * kSunGlow) * 0.8);
    return sky;
}

Image SkyPainter::face(int face)
{
    Image image(kFaceSize, kFaceSize, {});
    for (int y = 0; y < kFaceSize; ++y)
        for (int x = 0; x < kFaceSize; ++x) {
            const Vec3 d = direction(face, (x + 0.5) / kFaceSize, (y + 0.5) / kFaceSize);
            image.set(x, y, colorAlong(d));
        }
    return image;
}
