/*
 * Turns the circuit plans into the race's resources, stage by stage, with a single World carrying
 * results from one stage to the next. The courses come first, because road meshes, terrain and map
 * pictures are all made from them. The later stages write their files through one shared
 * ResourceWriter and store in World what the pictures will need. The scene for those pictures
 * borrows pointers into World, so it can be built only once tracks, landscape and gate are
 * finished.
 */
#include "worldgen/WorldGenerator.h"

#include "game/RaceLayout.h"
#include "game/RaceNames.h"
#include "worldgen/CircuitPlans.h"
#include "worldgen/Helicopter.h"
#include "worldgen/Landscape.h"
#include "worldgen/MusicSynth.h"
#include "worldgen/PaceModel.h"
#include "worldgen/Props.h"
#include "worldgen/ResourceWriter.h"
#include "worldgen/RoadLayout.h"
#include "worldgen/ShipIcon.h"
#include "worldgen/ShipModels.h"
#include "worldgen/SkyPainter.h"
#include "worldgen/SoundSynth.h"
#include "worldgen/Stargate.h"
#include "worldgen/Terrain.h"
#include "worldgen/TexturePainter.h"
#include "worldgen/Town.h"
#include "worldgen/TrackCourse.h"
#include "worldgen/TrackMeshes.h"
#include "worldgen/WindmillPark.h"
#include "worldgen/WorldMaps.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// Computer ships lap in this many times the ideal full-throttle player's time.
constexpr double kFairLapRatio = 1.04;
constexpr double kRoadSmoothing = 420.0;  // units each way the road evens out the ground
constexpr double kMaxGrade = 0.08;        // steepest climb, rise per unit
// The display places its right-hand lines a fixed number of pixels from the
// window edge; a narrow face keeps "Pos 9 of 9" and the speed inside it. The
// display's texture font makes one glyph atlas sized for every glyph of the
// face, so a face of some 700 glyphs (this one, cut to Arial Narrow's
// metrics) instead of 6 000 saves the first frame most of a second and the
// process over 100 MB.
constexpr const char* kFontSource = "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf";
// The front end's track pictures: square, a power of two for any GL.
constexpr int kTrackMapPixels = 256;

std::string trackName(int index)
{
    return "track" + std::to_string(index + 1);
}

// Everything the files and the maps are made from.
struct World {
    Landscape landscape;
    // Entries here and in the road, border and picture vectors match by track index. Behind
    // unique_ptr a course keeps its address when the vector grows.
    std::vector<std::unique_ptr<TrackCourse>> courses;
    std::vector<TriangleMesh> roads, borders;
    std::vector<Image> roadPictures, wallPictures;
    TriangleMesh terrain, buildings, windmills, windmillBlades, gate;
};

// One line per circuit for the build log: what the racing lines came out as.
void report(int index, const TrackCourse& course, const std::vector<TrackDesign::Piece>& pieces)
{
    // Starts from station 0, so a course needs at least one station.
    double low = course.station(0).position.y, high = low;
    for (const auto& st : course.stations()) {
        low = std::min(low, st.position.y);
        high = std::max(high, st.position.y);
    }
    const double trackSpeed = RaceLayout::kEnemyTrackSpeed[std::size_t(index)];
    // The pace model gives a computer ship's speed in course points per tick; the spacing turns it
    // into world units, so 2 points per tick at 1.5 units apart print as 3.00.
    std::printf("%s: %.0f units, %zu points %.2f apart, heights %.0f..%.0f; lap %.0f ticks for a computer ship "
                "(%.2f units per tick on straights), %.0f for a perfect full-throttle player\n",
                trackName(index).c_str(), course.length(), course.stations().size(), course.spacing(), low, high,
                PaceModel::enemyLapTicks(pieces, course.spacing(), trackSpeed),
                PaceModel::enemyPointsPerTick(0.0, trackSpeed) * course.spacing(), PaceModel::playerLapTicks(pieces));
}

void layOutTracks(World& world)
{
    for (int t = 0; t < int(kTrackCount); ++t) {
        const TrackDesign plan = CircuitPlans::plan(t);
        const auto pieces = plan.pieces();
        // Computer ships advance by points, so the gap between points sets their real speed. The
        // gap is chosen to meet the lap ratio: if the perfect player needs 1000 ticks, the
        // computer ship's target is 1040.
        const double spacing = PaceModel::fairSpacing(pieces, RaceLayout::kEnemyTrackSpeed[std::size_t(t)], kFairLapRatio);
        auto course = std::make_unique<TrackCourse>(pieces, plan.startPoint(), plan.startDirection(), spacing);
        // The heights follow the bare landscape, since the terrain itself is built later from the
        // finished courses. This has to come before report, which reads the height range.
        course->fitHeights([&](double x, double z) { return world.landscape.height(x, z); }, kRoadSmoothing,
                           kMaxGrade);
        report(t, *course, pieces);
        world.courses.push_back(std::move(course));
    }
}

void writeTracks(World& world, const ResourceWriter& out)
{
    for (int t = 0; t < int(kTrackCount); ++t) {
        const TrackMeshes meshes(*world.courses[std::size_t(t)]);
        const std::string name = trackName(t);
        // Meshes and pictures are stored before they are written, because the map scene points at
        // them later. The collision border goes straight to its file, as no picture uses it.
        world.roads.push_back(meshes.road());
        world.borders.push_back(meshes.border());
        world.roadPictures.push_back(TexturePainter::road(t));
        world.wallPictures.push_back(TexturePainter::wall(t));
        out.mesh(name, world.roads.back());
        out.texture(name, world.roadPictures.back(), false);
        out.mesh(name + "border", world.borders.back());
        out.texture(name + "border", world.wallPictures.back(), false);
        out.mesh(name + "border_collision", meshes.collisionBorder());
        // Offset 0.0 is the centre line; path0 to path7 follow the enemy lanes in slot order.
        out.path(name, "path", meshes.racingLine(0.0));
        for (int slot = 0; slot < 8; ++slot)
            out.path(name, "path" + std::to_string(slot), meshes.racingLine(RoadLayout::kEnemyLanes[slot]));
    }
}

void writeLandscape(World& world, const ResourceWriter& out)
{
    std::vector<const TrackCourse*> courses;
    for (const auto& c : world.courses)
        courses.push_back(c.get());
    const Terrain terrain(world.landscape, courses);
    world.terrain = terrain.mesh();
    out.mesh("terrain", world.terrain);
    world.buildings = Town().mesh();
    out.mesh("buildings", world.buildings);
    // The towers ask the finished terrain for their ground, not the raw landscape that the roads
    // were fitted to, so they stand on the surface that is written out.
    world.windmills = WindmillPark::towers([&](double x, double z) { return terrain.height(x, z); });
    // One blade set serves all the mills: it is written once, around its own hub, and moved to
    // each hub when drawn.
    world.windmillBlades = WindmillPark::blades();
    out.mesh("windmills", world.windmills);
    out.mesh("windmilltop", world.windmillBlades);
}

void writeModels(World& world, const ResourceWriter& out)
{
    for (int s = 0; s < int(kShipModelCount); ++s) {
        const std::string name = ShipModels::name(s);
        out.mesh(name, ShipModels::hull(s));
        out.texture(name, ShipModels::livery(s), false);
        out.mesh(name + "_collision", ShipModels::collisionProxy(s));
    }
    out.mesh("heli", Helicopter::body());
    out.mesh("heli_mainrotor", Helicopter::mainRotor());
    out.mesh("heli_rearrotor", Helicopter::rearRotor());
    // Kept in World, unlike the other models here, because the map scene points at it.
    world.gate = Stargate::mesh();
    out.mesh("Stargate", world.gate);
    out.mesh("bonusbox", Props::bonusBox());
    out.texture("bonusbox", Props::bonusBoxTexture(), false);
    out.mesh("bomb", Props::bomb());
    out.mesh("missile", Props::missile());
}

void writeSkyAndSprites(const ResourceWriter& out)
{
    for (int face = 0; face < SkyPainter::kFaceCount; ++face)
        out.texture(SkyPainter::faceName(face), SkyPainter::face(face), false);
    out.texture("fire_sprite", TexturePainter::fireSprite(), true);
    out.texture("snow_sprite", TexturePainter::snowSprite(), true);
    out.texture("plasma_sprite", TexturePainter::plasmaSprite(), true);
}

void writeSoundsAndFont(const ResourceWriter& out)
{
    for (const std::string& name : SoundSynth::names())
        out.sound(name, SoundSynth::make(name), SoundSynth::kSampleRate);
    for (const std::string& name : MusicSynth::names())
        out.music(name, MusicSynth::make(name), MusicSynth::kSampleRate);
    // The resource is named Arial although the source is another face, and that font file has to
    // be present on the machine running the generator.
    out.copy(kFontSource, "Arial", "ttf");
}

WorldMaps::Scene mapScene(const World& world)
{
    // The scene owns nothing: World must outlive it, and the mesh and picture vectors must not
    // grow while it is in use, since that could move their elements. Ship and helicopter stay null
    // here.
    WorldMaps::Scene scene;
    scene.terrain = &world.terrain;
    scene.buildings = &world.buildings;
    scene.windmills = &world.windmills;
    scene.windmillBlades = &world.windmillBlades;
    scene.gate = &world.gate;
    for (std::size_t t = 0; t < world.courses.size(); ++t) {
        scene.roads.push_back(&world.roads[t]);
        scene.borders.push_back(&world.borders[t]);
        scene.courses.push_back(world.courses[t].get());
        scene.roadPictures.push_back(&world.roadPictures[t]);
        scene.wallPictures.push_back(&world.wallPictures[t]);
    }
    return scene;
}

// The front end shows each track as its map from above: "track1_map" and so on.
void writeTrackMaps(const World& world, const ResourceWriter& out)
{
    const WorldMaps::Scene scene = mapScene(world);
    for (int t = 0; t < int(world.courses.size()); ++t)
        out.texture(trackName(t) + "_map", WorldMaps::trackMap(scene, t, kTrackMapPixels), false);
}

void writeMaps(const World& world, const std::string& directory)
{
    WorldMaps::Scene scene = mapScene(world);
    WorldMaps::write(scene, directory);
    // These locals must live until writeChaseViews returns, because the scene holds only their
    // addresses.
    const TriangleMesh ship = ShipModels::hull(0), heli = Helicopter::body();
    const Image livery = ShipModels::livery(0);
    scene.ship = &ship;
    scene.shipPicture = &livery;
    scene.heli = &heli;
    // Comes after write, which creates the directory; the chase views do not.
    WorldMaps::writeChaseViews(scene, directory);

    std::vector<WorldMaps::Model> ships;
    for (int s = 0; s < int(kShipModelCount); ++s)
        ships.push_back({ShipModels::name(s), ShipModels::hull(s), 5.0});
    WorldMaps::writeModelSheet(ships, directory, "ships");
    // The last number is the width of one view in units. The blade set spans 60, twice its radius
    // of 30, so 66 leaves 3 on either side.
    WorldMaps::writeModelSheet({{"HELI", Helicopter::body(), 32.0},
                                {"STARGATE", Stargate::mesh(), 72.0},
                                {"WINDMILL TOP", WindmillPark::blades(), 66.0},
                                {"BONUSBOX", Props::bonusBox(), 3.5},
                                {"BOMB", Props::bomb(), 2.5},
                                {"MISSILE", Props::missile(), 3.5}},
                               directory, "props");
}
}  // namespace

void WorldGenerator::run(const std::string& resourceDirectory, const std::string& mapDirectory)
{
    const ResourceWriter out(resourceDirectory);
    World world;
    layOutTracks(world);
    writeTracks(world, out);
    writeLandscape(world, out);
    writeModels(world, out);
    writeSkyAndSprites(out);
    writeSoundsAndFont(out);
    // Needs the gate from writeModels as well as the tracks and the landscape, so it cannot move
    // further up.
    writeTrackMaps(world, out);
    if (!mapDirectory.empty())
        writeMaps(world, mapDirectory);
}

void WorldGenerator::writeIcon(const std::string& path)
{
    if (!ShipIcon::draw().writePng(path, true))
        throw std::runtime_error("cannot write the icon " + path);
}
