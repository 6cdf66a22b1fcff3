/*
 * Draws the finished world in three ways: maps from above, perspective views from behind a ship,
 * and sheets of single models. The maps share one path: a renderer is framed around the world or a
 * circuit, the scenery is drawn, then the track's lines and markers, then any text. All scene data
 * is borrowed and only read. The map for the front end is returned as an image, while the other
 * pictures are saved as PNG files, and a failed save throws and ends the run.
 */
#include "worldgen/WorldMaps.h"

#include "worldgen/CircuitPlans.h"
#include "worldgen/MapRenderer.h"
#include "worldgen/PerspectiveRenderer.h"
#include "worldgen/RacePlaces.h"
#include "worldgen/RoadLayout.h"
#include "worldgen/TrackMeshes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace {
// The overview shows the whole landscape, mountains included.
constexpr double kOverviewMinX = -3550.0, kOverviewMinZ = -3500.0;
constexpr double kOverviewUnitsPerPixel = 5.0;
// At 5 units per pixel this covers 6550 by 7000 units, so x runs to 3000 and z to 3500.
constexpr int kOverviewWidth = 1310, kOverviewHeight = 1400;
constexpr double kTrackMargin = 160.0;     // world units around a circuit on its own map
constexpr int kTrackMapSize = 1100;
const Image::Color kRoadColor{0.24, 0.24, 0.26, 1};
const Image::Color kWallColor{0.86, 0.86, 0.86, 1};
const Image::Color kTownColor{0.78, 0.70, 0.62, 1};
const Image::Color kMillColor{0.95, 0.95, 0.97, 1};
const Image::Color kGateColor{1.0, 0.2, 0.2, 1};
const Image::Color kTrackPathColor{1.0, 1.0, 1.0, 1};
const Image::Color kLaneColors[8] = {{1, 0.3, 0.3, 1}, {0.3, 1, 0.3, 1}, {0.4, 0.5, 1, 1}, {1, 1, 0.3, 1},
                                     {1, 0.4, 1, 1},   {0.3, 1, 1, 1},   {1, 0.6, 0.2, 1}, {0.7, 0.7, 0.7, 1}};
const Image::Color kHeliColor{1.0, 0.9, 0.2, 1};
const Image::Color kLabelColor{1.0, 1.0, 1.0, 1};

Pose gatePose(const TrackCourse& course, int index)
{
    // The gate stands one point past the start line, which is drawn at station 0, and is raised by
    // the path's lift. The yaw comes from a table with an entry per track.
    Vec3 at = course.station(1).position;
    at.y += RaceLayout::kPathLift;
    return Pose::yaw(RaceLayout::kGateYawDegrees[std::size_t(index)], at);
}

void drawWorld(MapRenderer& map, const WorldMaps::Scene& scene)
{
    map.drawMesh(*scene.terrain, {}, {}, true);
    map.drawMesh(*scene.buildings, kTownColor);
    map.drawMesh(*scene.windmills, kMillColor);
    for (int row = 0; row < RaceLayout::kWindmillCount; ++row) {
        map.drawMesh(*scene.windmillBlades, kMillColor, Pose::translation(RacePlaces::windmillHub(row)));
        // Seen from above a blade set is a thin line: a ring marks each mill.
        map.drawDisc(RacePlaces::windmillHub(row), 3.5, {0.1, 0.1, 0.1, 1});
        // Smaller and drawn second, so the dark disc shows as a rim 1.3 wide.
        map.drawDisc(RacePlaces::windmillHub(row), 2.2, kMillColor);
    }
    // All circuits go on every map, so a close map also shows neighbouring roads that fall inside
    // its frame.
    for (std::size_t t = 0; t < scene.roads.size(); ++t) {
        map.drawMesh(*scene.roads[t], kRoadColor);
        map.drawMesh(*scene.borders[t], kWallColor);
    }
    map.drawDashedCircle({0, 0, 0}, RaceLayout::kHeliRadius, kHeliColor);
}

// An arrow head at station k showing the race direction.
void drawArrow(MapRenderer& map, const TrackCourse& course, std::size_t k, const Image::Color& color, double size)
{
    const TrackCourse::Station& st = course.station(k);
    const Vec3 tip = st.position + st.forward * size;
    const Vec3 left = st.position - st.side * (size * 0.6);
    const Vec3 right = st.position + st.side * (size * 0.6);
    map.drawPolyline({left, tip, right}, color, 3.0, false);
}

void drawTrackDetails(MapRenderer& map, const WorldMaps::Scene& scene, int index, bool withLanes)
{
    const TrackCourse& course = *scene.courses[std::size_t(index)];
    // Built again from the course, because the scene carries road meshes but no racing lines.
    const TrackMeshes meshes(course);
    if (withLanes)
        for (int slot = 0; slot < 8; ++slot)
            map.drawPolyline(meshes.racingLine(RoadLayout::kEnemyLanes[slot]), kLaneColors[slot], 0.8, true, 0.55);
    map.drawPolyline(meshes.racingLine(0.0), kTrackPathColor, 1.0, true, withLanes ? 0.8 : 0.5);
    const std::size_t n = course.stations().size();
    // Starting one step in leaves the start line clear. With 1000 stations the step is 125 and
    // arrows stand at 125 to 875; with 1004 the step is the same and one more lands at 1000. A
    // course needs at least eight stations, or the step would be zero.
    for (std::size_t k = n / 8; k < n; k += n / 8)
        drawArrow(map, course, k, kTrackPathColor, withLanes ? 22.0 : 30.0);
    map.drawMesh(*scene.gate, kGateColor, gatePose(course, index));
    map.drawPolyline({course.lateralPoint(0, -RoadLayout::kHalfWidth), course.lateralPoint(0, RoadLayout::kHalfWidth)},
                     {1, 1, 0, 1}, 3.0, false);
}

// A square map of `size` pixels around a circuit, with a margin of landscape.
MapRenderer circuitMap(const TrackCourse& course, int size)
{
    // Each limit starts at the opposite extreme, so the first station sets all four.
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
    for (const auto& st : course.stations()) {
        minX = std::min(minX, st.position.x);
        maxX = std::max(maxX, st.position.x);
        minZ = std::min(minZ, st.position.z);
        maxZ = std::max(maxZ, st.position.z);
    }
    // The longer side sets the span for both, which keeps the scale equal in x and z. A circuit of
    // 1000 by 600 gives 1320, or 1.2 units per pixel at 1100 pixels; centring then leaves 160
    // units at each long end and 360 on the short sides.
    const double span = std::max(maxX - minX, maxZ - minZ) + 2.0 * kTrackMargin;
    const double x0 = 0.5 * (minX + maxX) - 0.5 * span, z0 = 0.5 * (minZ + maxZ) - 0.5 * span;
    return MapRenderer(x0, z0, span / size, size, size);
}

void save(const MapRenderer& map, const std::string& directory, const std::string& name)
{
    const std::string path = (std::filesystem::path(directory) / (name + ".png")).string();
    if (!map.image().writePng(path, false))
        throw std::runtime_error("cannot write " + path);
}
}  // namespace

namespace {
// The race's chase camera: 5.25 above and 15 behind the ship, pitched 10
// degrees down, 45 degrees field of view.
constexpr double kCameraHeight = 5.25, kCameraBehind = 15.0, kCameraPitch = 10.0, kFov = 45.0;
constexpr int kViewWidth = 1024, kViewHeight = 768;
constexpr double kDegrees = 3.14159265358979323846 / 180.0;
// The second view: this many points before the start line, where the gate comes into sight.
constexpr std::size_t kApproachPoints = 90;

// The world through the chase camera of a ship at station k of track t.
void chaseView(const WorldMaps::Scene& scene, int t, std::size_t k, const std::string& path)
{
    const TrackCourse& course = *scene.courses[std::size_t(t)];
    // A copy raised to hover height; both the camera and the ship's mesh are placed from it.
    Vec3 ship = course.station(k).position;
    ship.y += RaceLayout::kPlayerHover;
    const Vec3 ahead = course.station(k).forward;
    const Vec3 eye = ship - ahead * kCameraBehind + Vec3{0.0, kCameraHeight, 0.0};
    // On level road the sight line drops about 2.6 units over the 15 to the ship, so from 5.25 up
    // it passes about 2.6 above the ship, which therefore sits below the middle of the view.
    const Vec3 look = ahead * std::cos(kCameraPitch * kDegrees) - Vec3{0.0, std::sin(kCameraPitch * kDegrees), 0.0};
    PerspectiveRenderer view(eye, eye + look * 100.0, kFov, kViewWidth, kViewHeight);
    view.drawMesh(*scene.terrain, {}, {}, nullptr, true);
    view.drawMesh(*scene.buildings, kTownColor);
    view.drawMesh(*scene.windmills, kMillColor);
    for (int row = 0; row < RaceLayout::kWindmillCount; ++row)
        view.drawMesh(*scene.windmillBlades, kMillColor, Pose::translation(RacePlaces::windmillHub(row)));
    for (std::size_t r = 0; r < scene.roads.size(); ++r) {
        view.drawMesh(*scene.roads[r], kRoadColor, {}, scene.roadPictures[r]);
        view.drawMesh(*scene.borders[r], kWallColor, {}, scene.wallPictures[r]);
    }
    view.drawMesh(*scene.gate, kGateColor, gatePose(course, t));
    // Yaw 0 faces -z, hence the two minus signs: ahead (0, 0, -1) gives 0 degrees and (-1, 0, 0)
    // gives 90.
    const double heading = std::atan2(-ahead.x, -ahead.z) / kDegrees;  // the yaw that looks along `ahead`
    view.drawMesh(*scene.ship, {0.6, 0.6, 0.6, 1}, Pose::yaw(heading, ship), scene.shipPicture);
    // Stands where its circle crosses the +x axis. Turned by 180 degrees the nose points to +z,
    // along the circle there.
    view.drawMesh(*scene.heli, {0.5, 0.5, 0.5, 1},
                  Pose::yaw(180.0, {RaceLayout::kHeliRadius, RaceLayout::kHeliHeight, 0.0}));
    view.fillSky();
    if (!view.image().writePng(path, false))
        throw std::runtime_error("cannot write " + path);
}
}  // namespace

// The scene must have its ship, ship picture and helicopter set, which the maps do without, and
// the directory must already exist.
void WorldMaps::writeChaseViews(const Scene& scene, const std::string& directory)
{
    for (int t = 0; t < int(scene.courses.size()); ++t) {
        const std::string name = "track" + std::to_string(t + 1);
        const std::size_t n = scene.courses[std::size_t(t)]->stations().size();
        chaseView(scene, t, 0, (std::filesystem::path(directory) / (name + "_start.png")).string());
        // Counts back from the end of the lap, so 1000 stations give station 910. The index is
        // unsigned, so a course must have at least 90 stations.
        chaseView(scene, t, n - kApproachPoints, (std::filesystem::path(directory) / (name + "_approach.png")).string());
    }
}

void WorldMaps::writeModelSheet(const std::vector<Model>& models, const std::string& directory,
                                const std::string& name)
{
    constexpr int kCell = 300, kTitle = 30;
    constexpr int kViews = 3;
    // Each model takes one row of three views under a title strip: six models make a sheet of 900
    // by 1980 pixels.
    const int width = kCell * kViews, height = int(models.size()) * (kCell + kTitle);
    // Each model gets its own picture area; they are drawn one by one into one image.
    Image sheet(width, height, {0.16, 0.17, 0.2, 1});
    for (std::size_t m = 0; m < models.size(); ++m) {
        const Model& model = models[m];
        const double unitsPerPixel = model.size / kCell;
        // From above: north (-z, the nose) up. From the left: nose to the
        // left, up up. From the front: up up, as a person facing it sees it.
        const Pose views[kViews] = {Pose(), Pose::yaw(90.0) * Pose::roll(-90.0), Pose::yaw(180.0) * Pose::pitch(90.0)};
        for (int v = 0; v < kViews; ++v) {
            // Centred on the model's origin, not on its bounds: a size of 66 shows -33 to 33, and
            // whatever reaches further falls outside the cell.
            MapRenderer view(-0.5 * model.size, -0.5 * model.size, unitsPerPixel, kCell, kCell);
            view.drawMesh(model.mesh, {0.8, 0.78, 0.72, 1}, views[v]);
            for (int y = 0; y < kCell; ++y)
                for (int x = 0; x < kCell; ++x)
                    sheet.set(v * kCell + x, int(m) * (kCell + kTitle) + kTitle + y, view.image().get(x, y));
        }
    }
    // Text is drawn by MapRenderer, not Image, so the finished sheet is copied pixel by pixel into
    // a renderer at one unit per pixel.
    MapRenderer labels(0, 0, 1, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            labels.paint(x, y, sheet.get(x, y));
    for (std::size_t m = 0; m < models.size(); ++m) {
        std::string title = models[m].title;
        // The unsigned char parameter matters: toupper is undefined for negative values other than
        // EOF, which a plain char can hold.
        std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        labels.drawText(8, int(m) * (kCell + kTitle) + 6, title + "  TOP  SIDE  FRONT", kLabelColor, 3);
    }
    save(labels, directory, name);
}

Image WorldMaps::trackMap(const Scene& scene, int index, int size)
{
    // Framed like the close maps but without lanes or text, so the picture stays readable at a
    // small size.
    MapRenderer map = circuitMap(*scene.courses[std::size_t(index)], size);
    drawWorld(map, scene);
    drawTrackDetails(map, scene, index, false);
    return map.image();
}

void WorldMaps::write(const Scene& scene, const std::string& directory)
{
    std::filesystem::create_directories(directory);
    MapRenderer overview(kOverviewMinX, kOverviewMinZ, kOverviewUnitsPerPixel, kOverviewWidth, kOverviewHeight);
    drawWorld(overview, scene);
    for (int t = 0; t < int(scene.courses.size()); ++t) {
        drawTrackDetails(overview, scene, t, false);
        const Vec3 label = scene.courses[std::size_t(t)]->station(0).position;
        // Converts the start's world position to pixels, then shifts the text off the line: a
        // start at x 0, z 0 lies at pixel 710, 700 and its label goes to 722, 690.
        overview.drawText(int((label.x - kOverviewMinX) / kOverviewUnitsPerPixel) + 12,
                          int((label.z - kOverviewMinZ) / kOverviewUnitsPerPixel) - 10,
                          "TRACK " + std::to_string(t + 1), kLabelColor, 3);
    }
    overview.drawText(12, 12, "HOVERLINE WORLD  NORTH UP  1 PX = 5 UNITS", kLabelColor, 3);
    save(overview, directory, "world");

    for (int t = 0; t < int(scene.courses.size()); ++t) {
        const TrackCourse& course = *scene.courses[std::size_t(t)];
        // A fresh renderer for each circuit, as every one has its own frame and scale; here the
        // lanes are shown too.
        MapRenderer map = circuitMap(course, kTrackMapSize);
        drawWorld(map, scene);
        drawTrackDetails(map, scene, t, true);
        map.drawText(12, 12, "TRACK " + std::to_string(t + 1) + "  LAP " + std::to_string(int(course.length())) +
                                 " UNITS  " + std::to_string(course.stations().size()) + " POINTS",
                     kLabelColor, 3);
        save(map, directory, "track" + std::to_string(t + 1));
    }
}
