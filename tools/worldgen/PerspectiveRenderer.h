#pragma once

#include "octree/TriangleMesh.h"
#include "worldgen/Image.h"
#include "worldgen/Pose.h"
#include "worldgen/Vec3.h"

#include <vector>

// A picture of the world through a perspective camera, the way the chase
// camera of the race would show it: meshes filled with a depth buffer, lit by
// the sun straight overhead, textured meshes painted with their pictures,
// and the sky behind everything.
class PerspectiveRenderer {
public:
    // A camera at `eye` looking towards `target`, `fovDegrees` from top to bottom.
    PerspectiveRenderer(const Vec3& eye, const Vec3& target, double fovDegrees, int width, int height);

    // Fills `mesh` placed by `pose`: with `texture` (if given and the mesh has
    // texture coordinates), else in `color`, or by height like the maps when `tintByHeight`.
    void drawMesh(const TriangleMesh& mesh, const Image::Color& color, const Pose& pose = {},
                  const Image* texture = nullptr, bool tintByHeight = false);
    // Paints every pixel nothing was drawn on with the sky seen through it.
    void fillSky();

    const Image& image() const { return image_; }

private:
    struct Corner {
        Vec3 camera;  // in the camera's frame: x right, y up, z forward
        Vec3 normal;  // world
        double u, v;
        double height;
    };
    Vec3 toCamera(const Vec3& world) const;
    void rasterize(const std::vector<Corner>& polygon, const Image::Color& color, const Image* texture,
                   bool tintByHeight);
    void fillTriangle(const Corner& a, const Corner& b, const Corner& c, const Image::Color& color,
                      const Image* texture, bool tintByHeight);

    Vec3 eye_, forward_, right_, up_;
    double focal_;
    Image image_;
    std::vector<double> depth_;  // 1 / z of the nearest surface drawn per pixel, 0 where none
};
