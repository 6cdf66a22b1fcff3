#include "worldgen/Landscape.h"

#include "worldgen/RacePlaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr uint32_t kHillSeed = 0x48696c6cu;
constexpr uint32_t kRidgeSeed = 0x52696467u;

constexpr double kBaseHeight = -120.0;
constexpr double kHillAmplitude = 110.0;     // units up and down
constexpr double kHillWavelength = 1100.0;   // units per noise feature
constexpr double kHillGain = 0.48;           // amplitude kept per finer octave
constexpr double kSwellAmplitude = 45.0;
constexpr double kSwellWavelength = 2300.0;
constexpr int kHillOctaves = 6;

// Landmark hills the circuits climb over: centre x, z, height and radius.
struct Landmark {
    double x, z, height, radius;
};
constexpr Landmark kLandmarks[] = {
    {-1250.0, -420.0, 110.0, 330.0},  // the western ridge above track 1's hairpin
    {-1450.0, 300.0, -60.0, 260.0},   // the hollow on track 1's south-western bend
    {250.0, -1250.0, 120.0, 420.0},   // the northern hill track 2 climbs round
    {-1250.0, 1350.0, 100.0, 320.0},  // the southern knoll inside track 3's loop
    {-600.0, 1150.0, -70.0, 300.0},   // the valley track 3 dives through
    {-2300.0, -1400.0, 260.0, 600.0}, // outliers that frame the view
    {1900.0, -1500.0, 300.0, 700.0},
    {-2200.0, 1800.0, 220.0, 600.0},
};

// Mountains rise between these distances from the centre of the playing area.
constexpr double kRimStart = 2300.0;
constexpr double kRimFull = 3300.0;
constexpr double kRimWander = 450.0;         // the foothills come nearer or stay further by this much
constexpr double kRimHeight = 650.0;
constexpr double kRimRoughness = 320.0;
constexpr double kRidgeWavelength = 900.0;

// The helicopter's valley around the town, with its floor well below the flight height.
constexpr double kCanyonFloor = -145.0;
constexpr double kCanyonInner = 445.0;   // floor from here ...
constexpr double kCanyonOuter = 555.0;   // ... to here
constexpr double kCanyonBank = 45.0;     // width of each sloping bank
constexpr double kTownEdge = 40.0;       // width of the plateau's edge

// Windmill valleys: the ground blends to the towers' feet within this reach.
constexpr double kWindmillPad = 70.0;
constexpr double kWindmillReach = 300.0;
constexpr double kIdwPower = 2.0;
// Each tower stands on a level pad of its own foot's height.
constexpr double kPadFlat = 22.0, kPadBlend = 28.0;
constexpr double kIdwEpsilon = 1e-9;

double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double mixValues(double a, double b, double t)
{
    return a + (b - a) * t;
}
}  // namespace

Landscape::Landscape() : hills_(kHillSeed), ridges_(kRidgeSeed)
{
    for (int row = 0; row < RaceLayout::kWindmillCount; ++row) {
        Vec3 foot = RacePlaces::windmillHub(row);
        foot.y -= RaceLayout::kWindmillHubLift;
        windmillFeet_.push_back(foot);
    }
}

Vec3 Landscape::centre()
{
    return {-250.0, 0.0, 0.0};
}

double Landscape::rollingHills(double x, double z) const
{
    double h = kBaseHeight +
               kHillAmplitude * hills_.fractal2(x / kHillWavelength, z / kHillWavelength, kHillOctaves, kHillGain) +
               kSwellAmplitude * hills_.value2(x / kSwellWavelength + 31.7, z / kSwellWavelength - 12.3);
    for (const Landmark& hill : kLandmarks) {
        const double d2 = ((x - hill.x) * (x - hill.x) + (z - hill.z) * (z - hill.z)) / (hill.radius * hill.radius);
        h += hill.height * std::exp(-d2);
    }
    return h;
}

double Landscape::rimMountains(double x, double z) const
{
    const Vec3 c = centre();
    const double d = std::hypot(x - c.x, z - c.z);
    // The foothills' line wanders with the compass direction, so the mountains do not ring the land like a wall.
    const double angle = std::atan2(z - c.z, x - c.x);
    const double wander = kRimWander * ridges_.fractal2(std::cos(angle) * 2.0 + 7.0, std::sin(angle) * 2.0 + 7.0, 3);
    const double rise = smoothstep(kRimStart + wander, kRimFull + wander, d);
    if (rise <= 0.0)
        return 0.0;
    // Ridged noise: sharp crests where the noise crosses zero.
    const double ridge = 1.0 - std::fabs(ridges_.fractal2(x / kRidgeWavelength, z / kRidgeWavelength, 4));
    return rise * (kRimHeight + kRimRoughness * (ridge * ridge - 0.5));
}

double Landscape::windmillFloor(double x, double z, double* nearestDistance) const
{
    double weightSum = 0.0, valueSum = 0.0, nearestFoot = 0.0;
    double nearest = std::numeric_limits<double>::max();
    for (const Vec3& foot : windmillFeet_) {
        const double d2 = (x - foot.x) * (x - foot.x) + (z - foot.z) * (z - foot.z);
        nearest = std::min(nearest, std::sqrt(d2));
        if (d2 < kIdwEpsilon) {
            *nearestDistance = 0.0;
            return foot.y;
        }
        if (std::sqrt(d2) < nearest + kIdwEpsilon)
            nearestFoot = foot.y;
        const double w = 1.0 / std::pow(d2, kIdwPower * 0.5);
        weightSum += w;
        valueSum += w * foot.y;
    }
    *nearestDistance = nearest;
    const double pad = 1.0 - smoothstep(kPadFlat, kPadFlat + kPadBlend, nearest);
    return mixValues(valueSum / weightSum, nearestFoot, pad);
}

double Landscape::height(double x, double z) const
{
    double h = rollingHills(x, z) + rimMountains(x, z);

    double nearestMill = 0.0;
    const double floor = windmillFloor(x, z, &nearestMill);
    h = mixValues(h, floor, 1.0 - smoothstep(kWindmillPad, kWindmillReach, nearestMill));

    const double r = std::hypot(x, z);
    const double canyon = smoothstep(kCanyonInner - kCanyonBank, kCanyonInner, r) *
                          (1.0 - smoothstep(kCanyonOuter, kCanyonOuter + kCanyonBank, r));
    h = std::min(h, mixValues(h, kCanyonFloor, canyon));
    const double town = 1.0 - smoothstep(kTownRadius, kTownRadius + kTownEdge, r);
    return mixValues(h, kTownHeight, town);
}
