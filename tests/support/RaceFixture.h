#pragma once

#include "engine/CollisionMesh.h"
#include "engine/EngineGlobals.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "game/Enemyship.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/RacePresentation.h"
#include "game/Track.h"
#include "game/WeaponGlobals.h"
#include "input/Keyboard.h"
#include "octree/MeshShapes.h"
#include "octree/OctreeBuilder.h"
#include "platform/MessageSlot.h"
#include "support/PathFileWriter.h"
#include "support/PngFixtures.h"
#include "support/TempResourceDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A small race made in code: a flat square road at y = 0 with racing lines
// of the test's choosing, the player's ship with a box proxy, computer ships,
// the weapon's meshes and the particle sprites. The race globals point at
// what the test builds and are cleared again afterwards; the race's events
// are played and shown as in the windowed race.
class RaceFixture : public ::testing::Test {
protected:
    // Half the side of the road square, world units, centred on kRoadCentre.
    static constexpr float kRoadHalfSide = 400.0f;
    static constexpr float kRoadCentreX = 200.0f;
    // Half the side of the ship's collision proxy box.
    static constexpr float kProxyHalfSide = 0.5f;

    void SetUp() override
    {
        resources.write("road.octree", buildOctree(MeshShapes::quad({kRoadCentreX - kRoadHalfSide, 0, kRoadHalfSide},
                                                                    {2 * kRoadHalfSide, 0, 0},
                                                                    {0, 0, -2 * kRoadHalfSide})));
        resources.write("pilot.octree", buildOctree(MeshShapes::box({-0.4f, -0.2f, -1}, {0.4f, 0.2f, 1})));
        resources.write("pilot_collision.octree",
                        buildOctree(MeshShapes::box({-kProxyHalfSide, -kProxyHalfSide, -kProxyHalfSide},
                                                    {kProxyHalfSide, kProxyHalfSide, kProxyHalfSide})));
        resources.write("drone.octree", buildOctree(MeshShapes::box({-0.4f, -0.2f, -1}, {0.4f, 0.2f, 1})));
        resources.write("bomb.octree", buildOctree(MeshShapes::box({-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f})));
        resources.write("missile.octree", buildOctree(MeshShapes::box({-0.1f, -0.1f, -0.6f}, {0.1f, 0.1f, 0.6f})));
        resources.write("farwall.octree", buildOctree(MeshShapes::quad({5000, 5000, 5000}, {1, 0, 0}, {0, 1, 0})));
        writeSprite("fire_sprite");
        writeSprite("plasma_sprite");
        frame = 0;
        shipNum = 0;
        trackNum = 0;
        pressedKeys.clear();
        keysReadByTick();
        raceTally = RaceTally{};
        tmpMsg = std::make_unique<MessageSlot>(MessageSlot{WallClock::distantPast(), "old"});
        scene->setObjects({});
        raceEvents = &presentation;
    }

    void TearDown() override
    {
        resetRaceGlobals();
        frame = 0;
        shipNum = 0;
        pressedKeys.clear();
        keysReadByTick();
        tmpMsg.reset();
        scene->setObjects({});
    }

    // Makes the road with every racing line following `records` (n + 1
    // records: n usable points) the current track.
    void buildTrack(const std::vector<Vector3D>& records)
    {
        resources.write("road.path", pathBytes(records));
        for (int slot = 0; slot < Track::kEnemyPaths; ++slot)
            resources.write("road.path" + std::to_string(slot), pathBytes(records));
        track = std::make_unique<Track>("road");
        currentTrack = track.get();
    }

    // n usable points one unit apart along +x from the origin.
    static std::vector<Vector3D> straightPath(int n)
    {
        std::vector<Vector3D> records;
        for (int k = 0; k <= n; ++k)
            records.push_back({float(k), 0, 0});
        return records;
    }

    // n usable points on a circle of radius `radius` around the origin at y = 0,
    // running counter-clockwise seen from above; the last record repeats point 0.
    static std::vector<Vector3D> ring(int n, double radius)
    {
        constexpr double kFullTurn = 6.283185307179586;
        std::vector<Vector3D> records;
        for (int k = 0; k <= n; ++k) {
            const double phi = kFullTurn * k / n;
            records.push_back({float(radius * std::cos(phi)), 0, float(-radius * std::sin(phi))});
        }
        return records;
    }

    // Makes `mesh` the current track border.
    void buildBorder(const TriangleMesh& mesh)
    {
        resources.write("border.octree", buildOctree(mesh));
        border = CollisionMesh::load("border");
        currentTrackBorder = &*border;
    }

    // The player's ship at `position`, made the race global `ship`; with a
    // border far away unless the test built one.
    Playership& buildShip(Vector3D position = {0, 3, 0})
    {
        if (!border) {
            border = CollisionMesh::load("farwall");
            currentTrackBorder = &*border;
        }
        player = std::make_unique<Playership>("pilot");
        player->setPosition(position);
        ship = player.get();
        return *player;
    }

    // A computer ship standing at `position` with the given progress.
    Enemyship& addEnemy(Vector3D position, float nearestTrackpoint, int16_t round = 1)
    {
        drones.push_back(std::make_unique<Enemyship>("drone"));
        Enemyship& enemy = *drones.back();
        enemy.setPosition(position);
        enemy.setNearestTrackpoint(nearestTrackpoint);
        enemy.setRound(round);
        enemy.setEnemyIndex(int16_t(drones.size() - 1));
        enemies.push_back(&enemy);
        return enemy;
    }

    // One update tick of `node` alone, at the next frame.
    // As the main loop does, the keys are then marked read by the tick.
    static void tick(SceneNode& node)
    {
        ++frame;
        node.update();
        keysReadByTick();
    }

    void writeSprite(const std::string& name)
    {
        resources.writePng(name, PngFixtures::makeImage(PngFixtures::Layout::kRgba8, 16, 16,
                                                        [](uint32_t, uint32_t, uint32_t) { return uint8_t(255); }));
    }

    TempResourceDirectory resources;
    // Plays and shows the race's events as the windowed race does, unless a test sends them elsewhere.
    RacePresentation presentation;
    std::unique_ptr<Track> track;
    std::optional<CollisionMesh> border;
    std::unique_ptr<Playership> player;
    std::vector<std::unique_ptr<Enemyship>> drones;
};
