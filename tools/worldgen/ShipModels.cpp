#include "worldgen/ShipModels.h"

#include "game/RaceNames.h"
#include "worldgen/MeshBuilder.h"
#include "worldgen/RacePlaces.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {
constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kHullSides = 8;
constexpr int kEngineSides = 8;
// The proxy is this much larger than the hull's box on every side.
constexpr double kProxyMargin = 0.05;
constexpr int kLiverySize = 128;

using Ring = std::vector<Vec3>;

// A cross-section at `z`: an ellipse of `width` by `height` around (x, y), as a polygon.
Ring section(double z, double width, double height, double y = 0.0, double x = 0.0, int sides = kHullSides)
{
    Ring ring;
    for (int i = 0; i < sides; ++i) {
        const double a = kTwoPi * (i + 0.5) / sides;
        ring.push_back({x + 0.5 * width * std::cos(a), y + 0.5 * height * std::sin(a), z});
    }
    return ring;
}

// An engine: a short cylinder along z ending at the fire position `nozzle`, open towards the fire.
void engine(MeshBuilder& mesh, const Vec3& nozzle, double radius, double length)
{
    mesh.cylinder(nozzle - Vec3{0.0, 0.0, length}, nozzle, radius * 0.85, radius, kEngineSides);
}

// A thin flat wing: a quadrilateral outline in the plane y, `thickness` deep.
void wing(MeshBuilder& mesh, std::vector<Vec3> outline, double y, double thickness)
{
    mesh.plate(outline, y, thickness);
}

// A vertical fin: a quadrilateral in the plane x, `thickness` wide.
void fin(MeshBuilder& mesh, double x, const std::vector<Vec3>& outlineYz, double thickness)
{
    std::vector<Vec3> left, right;
    for (const Vec3& p : outlineYz) {
        left.push_back({x - thickness * 0.5, p.y, p.z});
        right.push_back({x + thickness * 0.5, p.y, p.z});
    }
    mesh.loft({left, right});
}

struct Box {
    Vec3 low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
             std::numeric_limits<double>::max()};
    Vec3 high{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
              -std::numeric_limits<double>::max()};
};

Box boundsOf(const TriangleMesh& mesh)
{
    Box box;
    for (const MeshVertex& v : mesh.vertices) {
        box.low = {std::min(box.low.x, double(v.position[0])), std::min(box.low.y, double(v.position[1])),
                   std::min(box.low.z, double(v.position[2]))};
        box.high = {std::max(box.high.x, double(v.position[0])), std::max(box.high.y, double(v.position[1])),
                    std::max(box.high.z, double(v.position[2]))};
    }
    return box;
}

TriangleMesh painted(MeshBuilder& mesh)
{
    const Box box = boundsOf(mesh.mesh());
    mesh.projectTopDown(box.low.x, box.high.x, box.low.z, box.high.z);
    return mesh.take();
}

struct Paint {
    Image::Color base, stripe, trim;
};

const Paint kPaints[kShipModelCount] = {
    {{0.82, 0.10, 0.12, 1}, {0.96, 0.96, 0.96, 1}, {0.12, 0.12, 0.14, 1}},  // ekiben: red and white
    {{0.10, 0.28, 0.80, 1}, {0.98, 0.84, 0.10, 1}, {0.08, 0.10, 0.20, 1}},  // f2: blue and yellow
    {{0.50, 0.54, 0.58, 1}, {0.15, 0.16, 0.18, 1}, {0.85, 0.30, 0.10, 1}},  // f14: grey and black
    {{0.20, 0.62, 0.20, 1}, {0.98, 0.90, 0.20, 1}, {0.10, 0.18, 0.08, 1}},  // hoverbug: green and yellow
    {{0.98, 0.50, 0.08, 1}, {0.10, 0.10, 0.10, 1}, {0.95, 0.95, 0.90, 1}},  // speeder: orange and black
};
}  // namespace

std::string ShipModels::name(int index)
{
    return kShipModels[std::size_t(index)];
}

TriangleMesh ShipModels::hull(int index)
{
    switch (index) {
    case 0:
        return ekiben();
    case 1:
        return f2();
    case 2:
        return f14();
    case 3:
        return hoverbug();
    case 4:
        return speeder();
    default:
        throw std::out_of_range("there are five ships");
    }
}

TriangleMesh ShipModels::collisionProxy(int index)
{
    const Box box = boundsOf(hull(index));
    const Vec3 margin{kProxyMargin, kProxyMargin, kProxyMargin};
    MeshBuilder mesh(false);
    mesh.box(box.low - margin, box.high + margin);
    return mesh.take();
}

// A long needle-nosed racer with one big engine at the tail and stub wings.
TriangleMesh ShipModels::ekiben()
{
    MeshBuilder mesh(true);
    const Vec3 nozzle = RacePlaces::fire(0);
    mesh.loft({section(-2.0, 0.08, 0.06, -0.05), section(-1.1, 0.55, 0.32, -0.02), section(0.1, 0.9, 0.5, 0.02),
               section(1.3, 0.8, 0.46, 0.0), section(nozzle.z - 0.25, 0.62, 0.42, 0.0)});
    engine(mesh, nozzle, 0.26, 0.4);
    wing(mesh, {{-0.4, 0, -0.3}, {-1.35, 0, 0.9}, {-1.3, 0, 1.35}, {-0.4, 0, 1.3}}, -0.08, 0.07);
    wing(mesh, {{0.4, 0, -0.3}, {0.4, 0, 1.3}, {1.3, 0, 1.35}, {1.35, 0, 0.9}}, -0.08, 0.07);
    mesh.loft({section(-0.7, 0.3, 0.1, 0.2), section(-0.2, 0.42, 0.36, 0.28), section(0.5, 0.36, 0.2, 0.24)});
    fin(mesh, 0.0, {{0, 0.2, 0.8}, {0, 0.75, 1.45}, {0, 0.75, 1.7}, {0, 0.2, 1.55}}, 0.06);
    return painted(mesh);
}

// A stubby twin-engined racer: engine pods on short wings either side of a blunt body.
TriangleMesh ShipModels::f2()
{
    MeshBuilder mesh(true);
    const Vec3 right = RacePlaces::fire(1), left = RacePlaces::secondFire(1);
    mesh.loft({section(-1.6, 0.12, 0.1, -0.02), section(-0.9, 0.5, 0.34, 0.0), section(0.0, 0.6, 0.44, 0.04),
               section(0.7, 0.42, 0.34, 0.02)});
    engine(mesh, right, 0.17, 1.2);
    engine(mesh, left, 0.17, 1.2);
    wing(mesh, {{-0.25, 0, -0.5}, {-0.25, 0, 0.5}, {0.25, 0, 0.5}, {0.25, 0, -0.5}}, -0.02, 0.06);
    wing(mesh, {{left.x - 0.1, 0, -0.1}, {left.x - 0.55, 0, 0.55}, {left.x - 0.55, 0, 0.8}, {left.x, 0, 0.6}}, 0.0, 0.05);
    wing(mesh, {{right.x + 0.1, 0, -0.1}, {right.x, 0, 0.6}, {right.x + 0.55, 0, 0.8}, {right.x + 0.55, 0, 0.55}}, 0.0, 0.05);
    wing(mesh, {{left.x, 0, -0.2}, {left.x, 0, 0.3}, {right.x, 0, 0.3}, {right.x, 0, -0.2}}, 0.0, 0.06);
    mesh.loft({section(-0.75, 0.26, 0.08, 0.17), section(-0.3, 0.34, 0.3, 0.24), section(0.2, 0.3, 0.14, 0.2)});
    return painted(mesh);
}

// A jet fighter: long fuselage, swept wings, twin engines low at the back and twin fins.
TriangleMesh ShipModels::f14()
{
    MeshBuilder mesh(true);
    const Vec3 right = RacePlaces::fire(2), left = RacePlaces::secondFire(2);
    mesh.loft({section(-2.1, 0.06, 0.06, 0.0), section(-1.5, 0.3, 0.26, 0.0), section(-0.6, 0.5, 0.36, 0.02),
               section(0.2, 0.9, 0.3, -0.06), section(0.6, 0.86, 0.26, -0.1)});
    engine(mesh, right, 0.14, 1.0);
    engine(mesh, left, 0.14, 1.0);
    wing(mesh, {{-0.35, 0, -0.5}, {-1.55, 0, 0.35}, {-1.55, 0, 0.55}, {-0.4, 0, 0.5}}, -0.04, 0.05);
    wing(mesh, {{0.35, 0, -0.5}, {0.4, 0, 0.5}, {1.55, 0, 0.55}, {1.55, 0, 0.35}}, -0.04, 0.05);
    wing(mesh, {{-0.4, 0, 0.55}, {-0.9, 0, 0.85}, {-0.9, 0, 0.95}, {-0.35, 0, 0.9}}, -0.1, 0.04);
    wing(mesh, {{0.4, 0, 0.55}, {0.35, 0, 0.9}, {0.9, 0, 0.95}, {0.9, 0, 0.85}}, -0.1, 0.04);
    mesh.loft({section(-1.35, 0.16, 0.06, 0.12), section(-0.9, 0.3, 0.3, 0.18), section(-0.3, 0.26, 0.12, 0.14)});
    fin(mesh, -0.34, {{0, 0.0, 0.3}, {0, 0.6, 0.7}, {0, 0.6, 0.9}, {0, 0.0, 0.85}}, 0.04);
    fin(mesh, 0.34, {{0, 0.0, 0.3}, {0, 0.6, 0.7}, {0, 0.6, 0.9}, {0, 0.0, 0.85}}, 0.04);
    return painted(mesh);
}

// A round-backed beetle on two engines, with a bubble canopy and two front prongs.
TriangleMesh ShipModels::hoverbug()
{
    MeshBuilder mesh(true);
    const Vec3 right = RacePlaces::fire(3), left = RacePlaces::secondFire(3);
    mesh.loft({section(-1.3, 0.5, 0.3, -0.05, 0.0, 10), section(-0.9, 1.1, 0.7, 0.05, 0.0, 10),
               section(-0.1, 1.4, 0.9, 0.1, 0.0, 10), section(0.7, 1.25, 0.8, 0.1, 0.0, 10),
               section(1.15, 0.8, 0.5, 0.1, 0.0, 10)});
    engine(mesh, right, 0.15, 0.5);
    engine(mesh, left, 0.15, 0.5);
    mesh.loft({section(-0.75, 0.3, 0.1, 0.4), section(-0.4, 0.5, 0.4, 0.5), section(0.1, 0.4, 0.2, 0.52)});
    mesh.cylinder({-0.4, -0.05, -1.1}, {-0.5, -0.08, -1.6}, 0.08, 0.03, 6);
    mesh.cylinder({0.4, -0.05, -1.1}, {0.5, -0.08, -1.6}, 0.08, 0.03, 6);
    wing(mesh, {{-0.6, 0, -0.2}, {-0.95, 0, 0.3}, {-0.95, 0, 0.8}, {-0.6, 0, 0.9}}, -0.2, 0.08);
    wing(mesh, {{0.6, 0, -0.2}, {0.6, 0, 0.9}, {0.95, 0, 0.8}, {0.95, 0, 0.3}}, -0.2, 0.08);
    return painted(mesh);
}

// A hover bike: a slim spine with steering vanes in front, a seat and one engine behind.
TriangleMesh ShipModels::speeder()
{
    MeshBuilder mesh(true);
    const Vec3 nozzle = RacePlaces::fire(4);
    mesh.loft({section(-1.5, 0.1, 0.08, 0.0), section(-0.9, 0.34, 0.26, 0.02), section(0.2, 0.46, 0.34, 0.04),
               section(0.8, 0.42, 0.36, 0.02)});
    engine(mesh, nozzle, 0.21, 0.45);
    fin(mesh, -0.36, {{0, -0.2, -1.45}, {0, 0.25, -1.35}, {0, 0.25, -0.95}, {0, -0.2, -0.9}}, 0.05);
    fin(mesh, 0.36, {{0, -0.2, -1.45}, {0, 0.25, -1.35}, {0, 0.25, -0.95}, {0, -0.2, -0.9}}, 0.05);
    wing(mesh, {{-0.36, 0, -1.25}, {-0.36, 0, -1.1}, {0.36, 0, -1.1}, {0.36, 0, -1.25}}, 0.05, 0.04);
    mesh.cylinder({-0.3, 0.32, -0.55}, {0.3, 0.32, -0.55}, 0.03, 0.03, 6);
    mesh.loft({section(-0.2, 0.3, 0.1, 0.2), section(0.2, 0.34, 0.2, 0.25), section(0.55, 0.3, 0.14, 0.22)});
    return painted(mesh);
}

Image ShipModels::livery(int index)
{
    const Paint& paint = kPaints[index];
    Image image(kLiverySize, kLiverySize, paint.base);
    for (int y = 0; y < kLiverySize; ++y) {
        const double along = (y + 0.5) / kLiverySize;  // 0 at the nose, 1 at the tail
        for (int x = 0; x < kLiverySize; ++x) {
            const double across = std::fabs((x + 0.5) / kLiverySize - 0.5) * 2.0;  // 0 on the centreline
            Image::Color c = paint.base;
            if (across > 0.12 && across < 0.24)
                c = paint.stripe;  // twin racing stripes nose to tail
            if (along < 0.1)
                c = paint.stripe;  // a painted nose
            if (across > 0.82)
                c = paint.trim;    // wing tips
            if (along > 0.9)
                c = paint.trim;    // the engine bay
            // A little panel shading so the surfaces do not look flat.
            const double panel = ((x / 16 + y / 16) % 2 == 0) ? 1.0 : 0.93;
            image.set(x, y, {c.r * panel, c.g * panel, c.b * panel, 1.0});
        }
    }
    return image;
}
