/*
 * Draws meshes, lines, discs and text into a single image, after mapping world x and z to pixel
 * columns and rows by a shift and a division. Triangles pass through a per-pixel height buffer
 * that lasts for the life of the renderer, so separate meshes hide each other correctly in
 * whatever order they come. Lines, discs, dashes and text blend straight over the picture and
 * neither read nor write that buffer. They therefore have to follow the meshes, since a mesh drawn
 * later would paint over them.
 */
#include "worldgen/MapRenderer.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <limits>
#include <map>

namespace {
// Points from the ground towards the light, so its dot product with a surface normal is the
// brightness directly. Level ground gets about 0.22 + 0.9 * 0.815 = 0.95.
const Vec3 kLightDirection = Vec3{-0.45, 1.0, -0.55}.normalized();
constexpr double kAmbient = 0.22;
constexpr double kDiffuse = 0.9;
constexpr double kPi = 3.14159265358979323846;
// World units, not pixels: the target length of one dash or one gap.
constexpr double kDashUnits = 14.0;
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Five-by-seven dot glyphs, one row per entry, the most significant of five bits on the left.
const std::map<char, std::array<int, kGlyphHeight>>& glyphs()
{
    // Built on the first call and shared afterwards. An entry of 17 is 10001 in binary, so it
    // lights the two outer dots of its row. There is no lower case and no J, Q or Z.
    static const std::map<char, std::array<int, kGlyphHeight>> table = {
        {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},   {'2', {14, 17, 1, 2, 4, 8, 31}},
        {'3', {30, 1, 1, 14, 1, 1, 30}},     {'4', {2, 6, 10, 18, 31, 2, 2}},  {'5', {31, 16, 30, 1, 1, 17, 14}},
        {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},    {'8', {14, 17, 17, 14, 17, 17, 14}},
        {'9', {14, 17, 17, 15, 1, 2, 12}},   {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
        {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {28, 18, 17, 17, 17, 18, 28}}, {'E', {31, 16, 16, 30, 16, 16, 31}},
        {'F', {31, 16, 16, 30, 16, 16, 16}}, {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
        {'I', {14, 4, 4, 4, 4, 4, 14}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
        {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
        {'P', {30, 17, 17, 30, 16, 16, 16}}, {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},
        {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
        {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}}, {'Y', {17, 17, 10, 4, 4, 4, 4}},    {'-', {0, 0, 0, 31, 0, 0, 0}},
        {'.', {0, 0, 0, 0, 0, 12, 12}},      {':', {0, 12, 12, 0, 12, 12, 0}},    {'=', {0, 0, 31, 0, 31, 0, 0}},    {' ', {0, 0, 0, 0, 0, 0, 0}},
    };
    return table;
}

Vec3 vertexPosition(const MeshVertex& v)
{
    return {v.position[0], v.position[1], v.position[2]};
}

Vec3 vertexNormal(const MeshVertex& v)
{
    return {v.normal[0], v.normal[1], v.normal[2]};
}

Image::Color scaled(const Image::Color& c, double light)
{
    return {c.r * light, c.g * light, c.b * light, 1.0};
}

Image::Color mixColor(const Image::Color& a, const Image::Color& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0};
}
}  // namespace

// The height buffer starts at the lowest double, so the first surface to reach a pixel wins
// however deep it lies. Widening the width first keeps the product out of int arithmetic.
MapRenderer::MapRenderer(double minX, double minZ, double unitsPerPixel, int width, int height)
    : minX_(minX), minZ_(minZ), unitsPerPixel_(unitsPerPixel), image_(width, height, {0.1, 0.1, 0.12, 1.0}),
      top_(std::size_t(width) * height, -std::numeric_limits<double>::max())
{
}

// Blends linearly between the two stops around y, which must stay in ascending order for the
// search to work. At y = -120, halfway from -160 to -80, the result is (0.365, 0.55, 0.25).
// Heights beyond either end take the end colour.
Image::Color MapRenderer::heightColor(double y)
{
    struct Stop {
        double height;
        Image::Color color;
    };
    static const Stop stops[] = {
        {-260.0, {0.16, 0.36, 0.18, 1}}, {-160.0, {0.28, 0.50, 0.22, 1}}, {-80.0, {0.45, 0.60, 0.28, 1}},
        {0.0, {0.62, 0.62, 0.34, 1}},    {150.0, {0.58, 0.48, 0.34, 1}},  {400.0, {0.55, 0.53, 0.50, 1}},
        {650.0, {0.95, 0.96, 0.98, 1}},
    };
    if (y <= stops[0].height)
        return stops[0].color;
    for (std::size_t i = 1; i < std::size(stops); ++i)
        if (y < stops[i].height)
            return mixColor(stops[i - 1].color, stops[i].color,
                            (y - stops[i - 1].height) / (stops[i].height - stops[i - 1].height));
    return std::rbegin(stops)->color;
}

void MapRenderer::drawMesh(const TriangleMesh& mesh, const Image::Color& color, const Pose& pose, bool tintByHeight)
{
    const int w = image_.width(), h = image_.height();
    for (const auto& face : mesh.faces) {
        Vec3 p[3], n[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = pose.apply(vertexPosition(mesh.vertices[face[std::size_t(c)]]));
            n[c] = pose.rotate(vertexNormal(mesh.vertices[face[std::size_t(c)]]));
        }
        const double x[3] = {pixelX(p[0].x), pixelX(p[1].x), pixelX(p[2].x)};
        const double y[3] = {pixelY(p[0].z), pixelY(p[1].z), pixelY(p[2].z)};
        // Twice the signed area in pixels; the sign depends on the winding. Dividing the weights
        // below by it makes them positive inside the triangle for both windings, so faces are
        // filled whichever way they turn.
        const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        // Vertical faces shrink to a line when seen from above; skipping them also avoids a
        // division by zero.
        if (std::fabs(area) < 1e-12)
            continue;
        // The bounding box is clipped to the picture. A triangle wholly outside ends up with a
        // start past its end, and the loops do not run.
        const int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}))));
        const int x1 = std::min(w - 1, int(std::ceil(std::max({x[0], x[1], x[2]}))));
        const int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}))));
        const int y1 = std::min(h - 1, int(std::ceil(std::max({y[0], y[1], y[2]}))));
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                // Pixels are tested at their centres. The weights b0, b1 and b2 add up to 1 and
                // are all non-negative only inside the triangle or on its edge, so neighbouring
                // triangles leave no gap between them.
                const double cx = px + 0.5, cy = py + 0.5;
                const double b0 = ((x[1] - cx) * (y[2] - cy) - (x[2] - cx) * (y[1] - cy)) / area;
                const double b1 = ((x[2] - cx) * (y[0] - cy) - (x[0] - cx) * (y[2] - cy)) / area;
                const double b2 = 1.0 - b0 - b1;
                if (b0 < 0.0 || b1 < 0.0 || b2 < 0.0)
                    continue;
                const double height = b0 * p[0].y + b1 * p[1].y + b2 * p[2].y;
                double& top = top_[std::size_t(py) * w + px];
                // At equal heights the later surface replaces the earlier one, so drawing order
                // decides between coplanar meshes.
                if (height < top)
                    continue;
                top = height;
                Vec3 normal = (n[0] * b0 + n[1] * b1 + n[2] * b2).normalized();
                if (normal.y < 0.0)
                    normal = -normal;  // seen from above every surface shows its upper side
                const double light = kAmbient + kDiffuse * std::max(0.0, normal.dot(kLightDirection));
                image_.set(px, py, scaled(tintByHeight ? heightColor(height) : color, light));
            }
    }
}

void MapRenderer::segment(double x0, double y0, double x1, double y1, const Image::Color& color, double widthPixels,
                          double opacity)
{
    // Coverage by distance from the segment, so overlapping steps do not darken twice.
    const double radius = widthPixels * 0.5;
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel
    // beyond the radius. The box needs no clipping because blend ignores pixels outside the
    // picture.
    const int left = int(std::floor(std::min(x0, x1) - radius - 1)), right = int(std::ceil(std::max(x0, x1) + radius + 1));
    const int top = int(std::floor(std::min(y0, y1) - radius - 1)), bottom = int(std::ceil(std::max(y0, y1) + radius + 1));
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px) {
            const double cx = px + 0.5, cy = py + 0.5;
            // Position of the nearest point along the segment, 0 at the start and 1 at the end.
            // Clamping it gives the line round ends, and a segment of no length becomes a round
            // dot.
            const double t = length2 > 0.0 ? std::clamp(((cx - x0) * dx + (cy - y0) * dy) / length2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(cx - (x0 + dx * t), cy - (y0 + dy * t));
            const double coverage = std::clamp(radius + 0.5 - d, 0.0, 1.0);
            if (coverage > 0.0)
                image_.blend(px, py, color, coverage * opacity);
        }
}

void MapRenderer::drawPolyline(const std::vector<Vec3>& points, const Image::Color& color, double widthPixels,
                               bool closed, double opacity)
{
    const std::size_t n = points.size();
    // Four points give three segments when open and four when closed, the last one wrapping round
    // to the first point. Adding on the left instead of subtracting from n keeps an empty list
    // from wrapping the unsigned count.
    for (std::size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const Vec3& a = points[i];
        const Vec3& b = points[(i + 1) % n];
        segment(pixelX(a.x), pixelY(a.z), pixelX(b.x), pixelY(b.z), color, widthPixels, opacity);
    }
}

void MapRenderer::drawDisc(const Vec3& centre, double radiusPixels, const Image::Color& color)
{
    // A segment of no length, which segment draws as a dot with a soft edge; the doubling undoes
    // its halving of the width.
    segment(pixelX(centre.x), pixelY(centre.z), pixelX(centre.x), pixelY(centre.z), color, radiusPixels * 2.0);
}

void MapRenderer::drawDashedCircle(const Vec3& centre, double radius, const Image::Color& color)
{
    // Rounded down to an even number so that dashes and gaps still alternate where the circle
    // closes, and at least 8 for small circles. A radius of 400 gives 2513 / 14 = 179, hence 178
    // steps and 89 dashes, each a straight chord.
    const int dashes = std::max(8, int(2.0 * kPi * radius / kDashUnits) / 2 * 2);
    for (int i = 0; i < dashes; i += 2) {
        const double a0 = 2.0 * kPi * i / dashes, a1 = 2.0 * kPi * (i + 1) / dashes;
        segment(pixelX(centre.x + radius * std::cos(a0)), pixelY(centre.z + radius * std::sin(a0)),
                pixelX(centre.x + radius * std::cos(a1)), pixelY(centre.z + radius * std::sin(a1)), color, 2.0);
    }
}

void MapRenderer::drawText(int x, int y, const std::string& text, const Image::Color& color, int scale)
{
    int cursor = x;
    for (char ch : text) {
        const auto found = glyphs().find(ch);
        // A character without a glyph draws nothing, but the cursor still moves on and leaves a
        // gap.
        if (found != glyphs().end())
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int col = 0; col < kGlyphWidth; ++col)
                    if (found->second[std::size_t(row)] & (1 << (kGlyphWidth - 1 - col)))
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                image_.blend(cursor + col * scale + dx, y + row * scale + dy, color, 1.0);
        // One empty font column separates the letters: at scale 2 each character takes 12 pixels.
        cursor += (kGlyphWidth + 1) * scale;
    }
}
