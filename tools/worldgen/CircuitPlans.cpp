#include "worldgen/CircuitPlans.h"

#include "game/RaceLayout.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Whether each track runs through its gate along the gate's facing (+1) or against it (-1).
constexpr double kGateSense[kTrackCount] = {-1.0, 1.0, 1.0};
}  // namespace

Vec3 CircuitPlans::startDirection(int index)
{
    // A node with yaw t looks along (-sin t, 0, -cos t).
    const double yaw = RaceLayout::kGateYawDegrees[std::size_t(index)] * kPi / 180.0;
    return Vec3{-std::sin(yaw), 0.0, -std::cos(yaw)} * kGateSense[index];
}

TrackDesign CircuitPlans::plan(int index)
{
    return sketch(index).alignedTo(startDirection(index));
}

TrackDesign CircuitPlans::sketch(int index)
{
    TrackDesign d;
    switch (index) {
    case 0:  // The western hills: north up the start straight, a long sweep, a hairpin, esses home.
        d.corner(-700, -330, 160)
            .corner(-1050, -560, 350)
            .corner(-1450, -560, 90)
            .corner(-1480, -250, 60)
            .corner(-1220, -180, 45)
            .corner(-1220, -80, 45)
            .corner(-1580, 0, 120)
            .corner(-1560, 380, 200)
            .corner(-1330, 430, 120)
            .corner(-1120, 330, 120)
            .corner(-933, 487, 70)
            .startAt(0.4);
        break;
    case 1:  // The northern plain: south down the start straight, a wide sweep west, a hairpin, esses and back.
        d.corner(1080, -705, 110)
            .corner(700, -640, 300)
            .corner(420, -700, 150)
            .corner(250, -820, 90)
            .corner(-50, -1000, 60)
            .corner(-450, -1000, 45)
            .corner(-450, -1100, 45)
            .corner(-150, -1170, 120)
            .corner(50, -1350, 90)
            .corner(250, -1380, 90)
            .corner(450, -1560, 120)
            .corner(800, -1570, 100)
            .corner(1000, -1450, 90)
            .startAt(0.5);
        break;
    case 2:  // The south-western valley: west along the start, a hairpin at the far end, a loop home.
        d.corner(-1119, 993, 250)
            .corner(-1550, 1000, 80)
            .corner(-1600, 1560, 120)
            .corner(-1300, 1550, 45)
            .corner(-1300, 1460, 45)
            .corner(-1450, 1420, 60)
            .corner(-1430, 1200, 80)
            .corner(-900, 1250, 200)
            .corner(-600, 1550, 100)
            .corner(-250, 1560, 80)
            .corner(-200, 1100, 150)
            .corner(-250, 760, 120)
            .startAt(0.5);
        break;
    default:
        throw std::out_of_range("there are three tracks");
    }
    return d;
}
