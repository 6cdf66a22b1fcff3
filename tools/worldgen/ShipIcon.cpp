#include "worldgen/ShipIcon.h"

#include "worldgen/ShipModels.h"
#include "worldgen/Vec3.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {
// Samples per pixel along each axis: the edges come out smooth without any
// filtering that could differ between machines.
constexpr int kSupersampling = 4;
// The share of the icon's side left clear around the ship on every side.
constexpr double kMargin = 0.06;
// The outline's width in icon pixels; the race draws 4-pixel lines on a full screen.
constexpr double kOutlineWidth = 3.0;
// Towards the eye, from the ship: ahead of it (the nose points to -z), above and to its right.
const Vec3 kViewFrom{1.0, 0.8, -1.4};
// Towards the light: above, ahead and from the left, so that the nose and the
// upper surfaces turn warm and the flanks towards the eye cool.
const Vec3 kLightFrom{-0.6, 1.0, -0.5};
const Vec3 kWorldUp{0.0, 1.0, 0.0};
// The Gooch node's default tones (colour set 0 in src/effects/GoochShader.cpp),
// how much of the paint each takes in, and gooch.frag's highlight.
const Vec3 kWarmTone{0.6, 0.6, 0.0};
const Vec3 kCoolTone{0.0, 0.0, 0.6};
constexpr double kDiffuseWarm = 0.4;
constexpr double kDiffuseCool = 0.4;
constexpr double kSpecularStrength = 0.5;
constexpr double kShininess = 32.0;

// One corner of a face as the icon sees it.
struct Corner {
    double x, y;  // supersampled pixels, y down
    double depth;  // along the view, nearer is smaller
    Vec3 normal;
    double u, v;
};

// A parallel view of the ship that fills the icon but for the margin.
class View {
public:
    View(const TriangleMesh& mesh, int samples)
    {
        forward_ = (-kViewFrom).normalized();
        right_ = forward_.cross(kWorldUp).normalized();
        up_ = right_.cross(forward_);
        double low[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        double high[2] = {-low[0], -low[1]};
        for (const MeshVertex& vertex : mesh.vertices) {
            const Vec3 p = position(vertex);
            const double flat[2] = {p.dot(right_), p.dot(up_)};
            for (int axis = 0; axis < 2; ++axis) {
                low[axis] = std::min(low[axis], flat[axis]);
                high[axis] = std::max(high[axis], flat[axis]);
            }
        }
        scale_ = samples * (1.0 - 2.0 * kMargin) / std::max(high[0] - low[0], high[1] - low[1]);
        centre_[0] = 0.5 * (low[0] + high[0]);
        centre_[1] = 0.5 * (low[1] + high[1]);
        half_ = 0.5 * samples;
    }

    Corner corner(const MeshVertex& vertex) const
    {
        const Vec3 p = position(vertex);
        return {half_ + (p.dot(right_) - centre_[0]) * scale_, half_ - (p.dot(up_) - centre_[1]) * scale_,
                p.dot(forward_), Vec3{vertex.normal[0], vertex.normal[1], vertex.normal[2]}, vertex.texCoord[0],
                vertex.texCoord[1]};
    }
    // From a surface towards the eye.
    Vec3 towardEye() const { return -forward_; }

private:
    static Vec3 position(const MeshVertex& vertex)
    {
        return {vertex.position[0], vertex.position[1], vertex.position[2]};
    }

    Vec3 forward_, right_, up_;
    double scale_ = 1.0;
    double centre_[2] = {0.0, 0.0};
    double half_ = 0.0;
};

// The paint under (u, v), blended between its four nearest texels and held at the edges.
Vec3 paintAt(const Image& livery, double u, double v)
{
    const double x = std::clamp(u, 0.0, 1.0) * livery.width() - 0.5;
    const double y = std::clamp(v, 0.0, 1.0) * livery.height() - 0.5;
    const int x0 = std::clamp(int(std::floor(x)), 0, livery.width() - 1);
    const int y0 = std::clamp(int(std::floor(y)), 0, livery.height() - 1);
    const int x1 = std::min(x0 + 1, livery.width() - 1), y1 = std::min(y0 + 1, livery.height() - 1);
    const double fx = std::clamp(x - x0, 0.0, 1.0), fy = std::clamp(y - y0, 0.0, 1.0);
    auto texel = [&](int tx, int ty) {
        const Image::Color c = livery.get(tx, ty);
        return Vec3{c.r, c.g, c.b};
    };
    return lerp(lerp(texel(x0, y0), texel(x1, y0), fx), lerp(texel(x0, y1), texel(x1, y1), fx), fy);
}

Vec3 clamped(const Vec3& c)
{
    return {std::clamp(c.x, 0.0, 1.0), std::clamp(c.y, 0.0, 1.0), std::clamp(c.z, 0.0, 1.0)};
}

// gooch.frag's colour for a lit surface of unit normal `n` painted `paint`.
Vec3 gooch(Vec3 n, const Vec3& paint, const Vec3& towardEye)
{
    if (n.dot(towardEye) < 0.0)
        n = -n;  // the thin plates show either side
    const Vec3 light = kLightFrom.normalized();
    const double nDotL = n.dot(light);
    const Vec3 cool = clamped(kCoolTone + paint * kDiffuseCool);
    const Vec3 warm = clamped(kWarmTone + paint * kDiffuseWarm);
    Vec3 color = lerp(cool, warm, 0.5 * (1.0 + nDotL));
    if (nDotL > 0.0) {
        const Vec3 reflected = n * (2.0 * nDotL) - light;
        color += Vec3{1.0, 1.0, 1.0} *
                 (kSpecularStrength * std::pow(std::max(reflected.dot(towardEye), 0.0), kShininess));
    }
    return clamped(color);
}

// The supersampled picture: a colour and a depth per sample, and whether anything covers it.
struct Samples {
    explicit Samples(int sideIn)
        : side(sideIn),
          color(std::size_t(side) * side),
          depth(std::size_t(side) * side, std::numeric_limits<double>::max()),
          covered(std::size_t(side) * side, false)
    {
    }
    std::size_t at(int x, int y) const { return std::size_t(y) * side + x; }

    int side;
    std::vector<Vec3> color;
    std::vector<double> depth;
    std::vector<bool> covered;
};

void fillTriangle(const Corner& a, const Corner& b, const Corner& c, const Image& livery, const View& view,
                  Samples& samples)
{
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::fabs(area) < 1e-12)
        return;
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(samples.side - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(samples.side - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
            const double wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
            const double wc = 1.0 - wa - wb;
            if (wa < 0.0 || wb < 0.0 || wc < 0.0)
                continue;
            const double depth = wa * a.depth + wb * b.depth + wc * c.depth;
            const std::size_t i = samples.at(x, y);
            if (depth >= samples.depth[i])
                continue;
            samples.depth[i] = depth;
            samples.covered[i] = true;
            const Vec3 normal = (a.normal * wa + b.normal * wb + c.normal * wc).normalized();
            const Vec3 paint = paintAt(livery, wa * a.u + wb * b.u + wc * c.u, wa * a.v + wb * b.v + wc * c.v);
            samples.color[i] = gooch(normal, paint, view.towardEye());
        }
}

// Black samples within `radius` of the silhouette, outside it: stamped
// around every covered sample that borders an uncovered one.
void outline(Samples& samples, double radius)
{
    const int reach = int(std::ceil(radius));
    std::vector<std::pair<int, int>> disc;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                disc.emplace_back(dx, dy);
    const int side = samples.side;
    auto covered = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < side && y < side && samples.covered[samples.at(x, y)];
    };
    std::vector<bool> line(samples.covered.size(), false);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (!covered(x, y) || (covered(x - 1, y) && covered(x + 1, y) && covered(x, y - 1) && covered(x, y + 1)))
                continue;
            for (const auto& [dx, dy] : disc)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < side && y + dy < side && !covered(x + dx, y + dy))
                    line[samples.at(x + dx, y + dy)] = true;
        }
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i]) {
            samples.covered[i] = true;
            samples.color[i] = {0.0, 0.0, 0.0};
        }
}

// Each pixel: the mean colour of its covered samples, and the share covered as its alpha.
Image resolve(const Samples& samples, int size)
{
    Image image(size, size, {0.0, 0.0, 0.0, 0.0});
    constexpr double kPerPixel = kSupersampling * kSupersampling;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vec3 sum;
            int count = 0;
            for (int sy = 0; sy < kSupersampling; ++sy)
                for (int sx = 0; sx < kSupersampling; ++sx) {
                    const std::size_t i = samples.at(x * kSupersampling + sx, y * kSupersampling + sy);
                    if (samples.covered[i]) {
                        sum += samples.color[i];
                        ++count;
                    }
                }
            if (count > 0) {
                const Vec3 mean = sum / count;
                image.set(x, y, {mean.x, mean.y, mean.z, count / kPerPixel});
            }
        }
    return image;
}
}  // namespace

Image ShipIcon::draw(int shipIndex, int size)
{
    const TriangleMesh hull = ShipModels::hull(shipIndex);
    const Image livery = ShipModels::livery(shipIndex);
    Samples samples(size * kSupersampling);
    const View view(hull, samples.side);
    for (const auto& face : hull.faces)
        fillTriangle(view.corner(hull.vertices[face[0]]), view.corner(hull.vertices[face[1]]),
                     view.corner(hull.vertices[face[2]]), livery, view, samples);
    outline(samples, kOutlineWidth * kSupersampling);
    return resolve(samples, size);
}
