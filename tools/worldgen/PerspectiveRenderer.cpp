/*
 * Draws triangle meshes into an image in software. Each triangle is moved into the world and then
 * the camera's frame, cut at the near plane, split into a fan and filled pixel by pixel against a
 * buffer of 1 / z. A visible pixel takes its colour from the texture, the height or the plain
 * colour, then gets light and haze. The sky goes only where the depth is still 0 and writes no
 * depth itself, so meshes drawn after it still cover it.
 */
#include "worldgen/PerspectiveRenderer.h"

#include "worldgen/MapRenderer.h"
#include "worldgen/SkyPainter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kNear = 1.0;            // the camera's near plane, as the race sets it
constexpr double kAmbient = 0.35, kDiffuse = 0.7;
const Vec3 kSun{0.0, 1.0, 0.0};          // the race's light stands straight overhead
constexpr double kHaze = 1.0 / 9000.0;   // distance fog towards the horizon's haze
const Image::Color kHazeColor{0.70, 0.78, 0.86, 1.0};

Image::Color sample(const Image& texture, double u, double v)
{
    // Repeat, as OpenGL does by default.
    const double fu = u - std::floor(u), fv = v - std::floor(v);
    // For a tiny negative u the fraction can round up to exactly 1.0, which would index one past
    // the last column without the limit.
    const int x = std::min(texture.width() - 1, int(fu * texture.width()));
    const int y = std::min(texture.height() - 1, int(fv * texture.height()));
    return texture.get(x, y);
}
}  // namespace

PerspectiveRenderer::PerspectiveRenderer(const Vec3& eye, const Vec3& target, double fovDegrees, int width, int height)
    : eye_(eye), image_(width, height, {0, 0, 0, 1}), depth_(std::size_t(width) * height, 0.0)
{
    forward_ = (target - eye).normalized();
    // The view must not point straight up or down: the cross product with the y axis would then be
    // zero and give no right vector.
    right_ = forward_.cross({0.0, 1.0, 0.0}).normalized();
    up_ = right_.cross(forward_);
    // Focal length in pixels, from half the vertical angle (degrees * pi / 360). At 90 degrees and
    // height 600 it is 300 / tan 45 = 300. The same value scales x, so a wider image shows more at
    // the sides instead of stretching.
    focal_ = 0.5 * height / std::tan(fovDegrees * kPi / 360.0);
}

Vec3 PerspectiveRenderer::toCamera(const Vec3& world) const
{
    // The z result is the depth along the view direction, not the distance to the eye, as clipping
    // and the perspective divide need.
    const Vec3 d = world - eye_;
    return {d.dot(right_), d.dot(up_), d.dot(forward_)};
}

void PerspectiveRenderer::drawMesh(const TriangleMesh& mesh, const Image::Color& color, const Pose& pose,
                                   const Image* texture, bool tintByHeight)
{
    // A mesh without texture coordinates ignores the texture and falls back to the height tint or
    // the plain colour.
    const Image* paint = mesh.textured ? texture : nullptr;
    for (const auto& face : mesh.faces) {
        std::vector<Corner> polygon;
        for (int c = 0; c < 3; ++c) {
            const MeshVertex& v = mesh.vertices[face[std::size_t(c)]];
            const Vec3 world = pose.apply({v.position[0], v.position[1], v.position[2]});
            polygon.push_back({toCamera(world), pose.rotate({v.normal[0], v.normal[1], v.normal[2]}),
                               v.texCoord[0], v.texCoord[1], world.y});
        }
        // Clip against the near plane.
        std::vector<Corner> clipped;
        // Walks the edges in order, keeping each start corner in front of the plane and adding a
        // point where an edge crosses it. One corner in front leaves a triangle, two leave a quad,
        // none leaves nothing.
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Corner& a = polygon[i];
            const Corner& b = polygon[(i + 1) % polygon.size()];
            const bool aIn = a.camera.z >= kNear, bIn = b.camera.z >= kNear;
            if (aIn)
                clipped.push_back(a);
            if (aIn != bIn) {
                // The ends lie on different sides, so the divisor is never zero. From z = 3 to z =
                // 0, t is -2 / -3 = 2/3, which lands on z = 1.
                const double t = (kNear - a.camera.z) / (b.camera.z - a.camera.z);
                clipped.push_back({lerp(a.camera, b.camera, t), lerp(a.normal, b.normal, t), a.u + (b.u - a.u) * t,
                                   a.v + (b.v - a.v) * t, a.height + (b.height - a.height) * t});
            }
        }
        if (clipped.size() >= 3)
            rasterize(clipped, color, paint, tintByHeight);
    }
}

void PerspectiveRenderer::rasterize(const std::vector<Corner>& polygon, const Image::Color& color,
                                    const Image* texture, bool tintByHeight)
{
    // A clipped triangle stays convex, so a fan from corner 0 covers it: a quad becomes (0, 1, 2)
    // and (0, 2, 3).
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
        fillTriangle(polygon[0], polygon[i], polygon[i + 1], color, texture, tintByHeight);
}

void PerspectiveRenderer::fillTriangle(const Corner& a, const Corner& b, const Corner& c, const Image::Color& color,
                                       const Image* texture, bool tintByHeight)
{
    const int w = image_.width(), h = image_.height();
    const Corner* k[3] = {&a, &b, &c};
    double sx[3], sy[3], iz[3];
    for (int i = 0; i < 3; ++i) {
        // Clipping has left every z at kNear or more, so this is at most 1 and never divides by
        // zero.
        iz[i] = 1.0 / k[i]->camera.z;
        sx[i] = 0.5 * w + k[i]->camera.x * iz[i] * focal_;
        sy[i] = 0.5 * h - k[i]->camera.y * iz[i] * focal_;
    }
    // Twice the signed area on screen. Both signs are accepted, so faces are drawn from either
    // side; only slivers seen edge-on are dropped, as the weights divide by this value.
    const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (std::fabs(area) < 1e-9)
        return;
    const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    const int x1 = std::min(w - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    const int y1 = std::min(h - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            const double cx = px + 0.5, cy = py + 0.5;
            double wgt[3];
            // Dividing by the signed area makes the weights positive inside the triangle for
            // either winding. A pixel centre exactly on an edge counts as inside.
            wgt[0] = ((sx[1] - cx) * (sy[2] - cy) - (sx[2] - cx) * (sy[1] - cy)) / area;
            wgt[1] = ((sx[2] - cx) * (sy[0] - cy) - (sx[0] - cx) * (sy[2] - cy)) / area;
            wgt[2] = 1.0 - wgt[0] - wgt[1];
            if (wgt[0] < 0.0 || wgt[1] < 0.0 || wgt[2] < 0.0)
                continue;
            // 1 / z varies linearly across the screen, unlike z, so the screen weights may blend
            // it. Larger means nearer, and on a tie the surface drawn first stays.
            const double inverseZ = wgt[0] * iz[0] + wgt[1] * iz[1] + wgt[2] * iz[2];
            double& nearest = depth_[std::size_t(py) * w + px];
            if (inverseZ <= nearest)
                continue;
            nearest = inverseZ;
            // Perspective-correct weights.
            double p[3];
            // Halfway on screen between z = 1 and z = 3, inverseZ is 2/3 and the weights become
            // 0.75 and 0.25, leaning towards the nearer corner.
            for (int i = 0; i < 3; ++i)
                p[i] = wgt[i] * iz[i] / inverseZ;
            const Vec3 normal = (a.normal * p[0] + b.normal * p[1] + c.normal * p[2]).normalized();
            Image::Color base = color;
            if (texture)
                base = sample(*texture, a.u * p[0] + b.u * p[1] + c.u * p[2], a.v * p[0] + b.v * p[1] + c.v * p[2]);
            else if (tintByHeight)
                base = MapRenderer::heightColor(a.height * p[0] + b.height * p[1] + c.height * p[2]);
            // The absolute value lights a face the same whichever way its normal points: 0.35 for
            // a vertical wall, up to 1.05 for level ground.
            const double light = kAmbient + kDiffuse * std::fabs(normal.dot(kSun));
            // The haze share grows with depth: about 10% at 1000 units and 63% at 9000.
            const double fog = 1.0 - std::exp(-(1.0 / inverseZ) * kHaze);
            const Image::Color& sky = kHazeColor;
            image_.set(px, py, {base.r * light + (sky.r - base.r * light) * fog,
                                base.g * light + (sky.g - base.g * light) * fog,
                                base.b * light + (sky.b - base.b * light) * fog, 1.0});
        }
}

void PerspectiveRenderer::fillSky()
{
    const int w = image_.width(), h = image_.height();
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            if (depth_[std::size_t(py) * w + px] > 0.0)
                continue;
            // Reverses the projection in fillTriangle: the pixel centre's offset from the image
            // centre, divided by the focal length, gives the slope of the ray.
            const Vec3 view = (right_ * ((px + 0.5 - 0.5 * w) / focal_) + up_ * ((0.5 * h - py - 0.5) / focal_) + forward_)
                                  .normalized();
            image_.set(px, py, SkyPainter::colorAlong(view));
        }
}
