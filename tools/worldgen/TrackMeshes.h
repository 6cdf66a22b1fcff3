#pragma once

#include "octree/TriangleMesh.h"
#include "worldgen/TrackCourse.h"
#include "worldgen/Vec3.h"

#include <vector>

// The meshes and racing lines of one circuit, all built on its stations:
// the textured road, the visible walls, the invisible collision walls and the
// nine racing lines.
class TrackMeshes {
public:
    explicit TrackMeshes(const TrackCourse& course) : course_(course) {}

    // The road surface between (and under) the walls, textured with the road atlas.
    TriangleMesh road() const;
    // Walls on both edges: inner face, cap and outer face, textured.
    TriangleMesh border() const;
    // The collision walls: one vertical sheet per edge, fronts facing the road.
    TriangleMesh collisionBorder() const;
    // Points of the racing line `lateral` units to the right of the centreline,
    // one per station, on the road surface.
    std::vector<Vec3> racingLine(double lateral) const;

private:
    // The stations the walls are built on, ending with the lap's length (station 0 again).
    std::vector<std::size_t> wallStations() const;
    // Repeat length along the road that fits a whole number of times into the lap.
    double fittedPeriod(double nominal) const;
    // Up vector of the road surface at station k (follows the climb).
    Vec3 surfaceNormal(std::size_t k) const;
    // The road's cross-section k lies a little before station k, so that
    // the racing lines' points fall inside its faces rather than on an edge
    // (where the game's downward query could slip between two faces).
    Vec3 sectionPoint(std::size_t k, double lateral) const;
    double sectionDistance(std::size_t k) const;

    const TrackCourse& course_;
};
