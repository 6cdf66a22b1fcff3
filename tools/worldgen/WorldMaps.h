#pragma once

#include "octree/TriangleMesh.h"
#include "worldgen/Image.h"
#include "worldgen/TrackCourse.h"

#include <string>
#include <vector>

// Map pictures of the finished world for people to look at: one overview
// and one close map per circuit, orthographic from above over the landscape,
// with the racing lines, the start and gate, the windmills, the town and the
// helicopter's circle.
class WorldMaps {
public:
    struct Scene {
        const TriangleMesh* terrain = nullptr;
        const TriangleMesh* buildings = nullptr;
        const TriangleMesh* windmills = nullptr;
        const TriangleMesh* windmillBlades = nullptr;
        const TriangleMesh* gate = nullptr;
        std::vector<const TriangleMesh*> roads;
        std::vector<const TriangleMesh*> borders;
        std::vector<const TrackCourse*> courses;
        // For the chase-camera views.
        std::vector<const Image*> roadPictures;
        std::vector<const Image*> wallPictures;
        const TriangleMesh* ship = nullptr;
        const Image* shipPicture = nullptr;
        const TriangleMesh* heli = nullptr;
    };

    // Writes world.png and track1.png .. track3.png into `directory`.
    static void write(const Scene& scene, const std::string& directory);
    // Writes trackN_start.png and trackN_approach.png for each circuit: the
    // chase camera's view on the start line, and coming up to it through the gate.
    static void writeChaseViews(const Scene& scene, const std::string& directory);

    // The circuit of track `index` from above over its landscape, `size`
    // pixels square, with its road and borders, the racing line, the race
    // direction and the start line: the front end's picture of the track.
    static Image trackMap(const Scene& scene, int index, int size);

    // A model drawn on a sheet of views: `title` above it.
    struct Model {
        std::string title;
        TriangleMesh mesh;
        double size;  // units across one view
    };
    // Writes `name`.png: each model seen from above and from its left side.
    static void writeModelSheet(const std::vector<Model>& models, const std::string& directory,
                                const std::string& name);
};
