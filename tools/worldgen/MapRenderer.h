#pragma once

#include "octree/TriangleMesh.h"
#include "worldgen/Image.h"
#include "worldgen/Pose.h"
#include "worldgen/Vec3.h"

#include <string>
#include <vector>

// An orthographic picture of the world seen from straight above, north (-z)
// up and east (+x) to the right: meshes are filled with a height buffer so
// that the topmost surface shows, lit from the north-west, and lines,
// markers and labels go on top.
class MapRenderer {
public:
    // The picture covers x from minX and z from minZ, `unitsPerPixel` per pixel.
    MapRenderer(double minX, double minZ, double unitsPerPixel, int width, int height);

    // Fills every triangle of `mesh`, placed by `pose`, in `color`. With
    // `tintByHeight` the colour follows the ground's height instead (grass,
    // rock, snow).
    void drawMesh(const TriangleMesh& mesh, const Image::Color& color, const Pose& pose = {},
                  bool tintByHeight = false);
    // A line through `points` (x and z used), `widthPixels` wide.
    void drawPolyline(const std::vector<Vec3>& points, const Image::Color& color, double widthPixels, bool closed,
                      double opacity = 1.0);
    // A filled disc `radiusPixels` across around a world point.
    void drawDisc(const Vec3& centre, double radiusPixels, const Image::Color& color);
    // A dashed circle of world radius `radius`.
    void drawDashedCircle(const Vec3& centre, double radius, const Image::Color& color);
    // Upper-case letters, digits and a few signs, `scale` pixels per font dot,
    // with the top left at pixel (x, y).
    void drawText(int x, int y, const std::string& text, const Image::Color& color, int scale);

    // Sets one pixel outright.
    void paint(int x, int y, const Image::Color& color) { image_.set(x, y, color); }

    const Image& image() const { return image_; }

    // The ground's colour at height y: grass in the valleys, then rock, then snow.
    static Image::Color heightColor(double y);

private:
    double pixelX(double x) const { return (x - minX_) / unitsPerPixel_; }
    double pixelY(double z) const { return (z - minZ_) / unitsPerPixel_; }
    void segment(double x0, double y0, double x1, double y1, const Image::Color& color, double widthPixels,
                 double opacity = 1.0);

    double minX_, minZ_, unitsPerPixel_;
    Image image_;
    std::vector<double> top_;  // highest surface drawn per pixel
};
