#pragma once

#include "engine/Octree.h"
#include "engine/SceneNode.h"
#include "game/WeaponType.h"

#include <cstdint>
#include <memory>

class GoochShader;
class WeaponParticlesystem;

// The power-up the player fires, played out over the following ticks: a
// missile or plasma bolt skimming over the track, a thunder bomb with its
// flash, a quake running along the track path, or a speed-up. The node is
// enabled while a deployment runs; it is updated once per tick after every
// ship, so the tick that deploys it is elapsed 0. The quake and the speed-up
// publish their state through the weapon globals (game/WeaponGlobals.h, and
// the quake's for the shading in effects/QuakeRipple.h).
class Weapon : public SceneNode {
public:
    // Particles of the plasma bolt.
    static constexpr int32_t kBoltParticles = 1000;
    // A missile or bolt hits a computer ship within this distance on x and
    // on z of its own position; height is not compared. World units.
    static constexpr float kHitReach = 1.0f;
    // Thunder bomb, in ticks after the drop: the bomb lies until the thunder,
    // the flash fades in and out over the next 40 ticks, then the ships are hit.
    static constexpr int32_t kThunderTick = 40;
    static constexpr int32_t kFlashTicks = 40;
    static constexpr int32_t kBombHitAfter = kThunderTick + kFlashTicks;
    // Track-path points either side of the firing ship that the bomb reaches.
    static constexpr int32_t kBombRange = 39;
    // World units behind the ship where the bomb is dropped.
    static constexpr float kBombDropDistance = 3.0f;
    // Quake: runs for the updates with elapsed 0..60, starting this many path
    // points ahead of the firing ship and moving on by three points per tick.
    static constexpr int32_t kQuakeTicks = 60;
    static constexpr int32_t kQuakeLead = 20;
    static constexpr int32_t kQuakePointsPerTick = 3;
    // Path points either side of the quake that a ship is hit within.
    static constexpr int32_t kQuakeRange = 4;
    // Speed-up: half a sine over two seconds of ticks.
    static constexpr int32_t kSpeedupTicks = 120;

    // Path-point distance truncated toward zero, as the weapons compare it.
    static int32_t trackpointDistance(float from, float to);

    // The speed a missile or bolt leaves with when the ship fires it moving
    // at `shipVelocity` and pointing along `heading` (a unit vector).
    static Vector3D launchSpeed(Vector3D shipVelocity, Vector3D heading);
    // Where a missile or bolt at `at` skims this tick: above the track
    // surface under it. False, leaving `skim` alone, when it has no surface
    // under it (the shot then ends). Asks `currentTrack`.
    static bool skimPosition(Vector3D at, Vector3D& skim);
    // The thunder's white veil over the window, `ticksSinceThunder` into its
    // kFlashTicks of fading in and out.
    static void drawThunderFlash(int32_t ticksSinceThunder);

    // init: the bolt's particles (disabled; none without their sprite image
    // "plasma_sprite", and the bolt then flies unseen), and a fixed-pipeline
    // Gooch node holding the "bomb" and "missile" meshes (both disabled),
    // appended to the scene objects; fatal when a mesh is missing. The
    // weapon itself starts enabled; the world assembly disables it.
    Weapon();
    // Takes the weapon's Gooch node back out of the scene objects.
    ~Weapon() override;
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    // The weapon type of the current or last deployment.
    WeaponType type() const { return type_; }
    void setType(WeaponType type) { type_ = type; }
    // Starts a deployment of `type` from the node's position, rotation and
    // speed, which the ship sets to its own first. A deployment still running
    // ends there, its meshes hidden and its quake or speed-up switched off.
    void deploy();
    // One tick of the running deployment; nothing while disabled.
    void updateNode() override;
    // The bolt's particles or the thunder flash; nothing while disabled.
    void renderNode() override;

    // `frame` at the last deployment.
    int32_t startFrame() const { return startFrame_; }
    // Track-path index of the running quake.
    int16_t qdTrackpoint() const { return qdTrackpoint_; }
    // The bomb mesh, shown while the bomb lies on the track.
    Octree& bomb() const { return *bomb_; }
    // The missile mesh, shown while the missile flies.
    Octree& missile() const { return *missile_; }
    // The plasma bolt's particles, enabled while the bolt flies; null
    // without their sprite.
    WeaponParticlesystem* wps() const { return wps_.get(); }
    // The fixed-pipeline Gooch node that draws the bomb and the missile.
    GoochShader& meshShader() const { return *meshShader_; }

private:
    int32_t elapsed() const;
    void endTakenOverDeployment();
    void deployQuake();
    void dropBomb();
    void launch(const char* sound);
    void updateThunderBomb();
    void updateSpeedup();
    void updateQuake();
    void updateFlight();
    void hitShipsNearTrackpoint(float trackpoint, int32_t range) const;
    void drawFlash() const;
    void enableBolt(bool enabled) const;

    WeaponType type_ = kRockets;
    int32_t startFrame_ = 0;
    int16_t qdTrackpoint_ = 0;
    std::unique_ptr<WeaponParticlesystem> wps_;
    std::unique_ptr<GoochShader> meshShader_;
    std::unique_ptr<Octree> bomb_;
    std::unique_ptr<Octree> missile_;
};
