#pragma once

#include "game/FieldTally.h"
#include "game/WeaponType.h"
#include "math/Vector3D.h"

#include <cstdint>
#include <memory>

class Enemyship;
class GoochShader;
class Octree;
class Weapon;
class WeaponParticlesystem;

// The power-up one computer ship fires, played out over the following ticks
// by the rules of the player's weapon (game/Weapon): the same flights, skim,
// reach, ranges and timings, with the firer in the player's place. It hits
// every ship but its firer, the player's included; a hit on the player is
// always a spin. A speed-up scales the firer's pace.
class FieldWeapon {
public:
    // A speed-up's peak share added to the firer's pace, on the same half
    // sine. The player's, from top speed, peaks at 1.38 times that speed and
    // averages 1.23 times it over its two seconds; this gives 1.36 and 1.23.
    static constexpr float kSpeedupPaceGain = 0.36f;

    // The weapon of `firer`, with copies of `pattern`'s missile and bomb
    // meshes made children of `meshShader` (hidden), and the bolt's own
    // sparks when `pattern` has them.
    FieldWeapon(Enemyship& firer, const Weapon& pattern, GoochShader& meshShader);
    ~FieldWeapon();
    FieldWeapon(const FieldWeapon&) = delete;
    FieldWeapon& operator=(const FieldWeapon&) = delete;

    // A deployment is playing out.
    bool running() const { return running_; }
    // The type of the current or last deployment.
    WeaponType type() const { return type_; }
    // `frame` at the last deployment.
    int32_t startFrame() const { return startFrame_; }
    // Track-path index of the running quake.
    int32_t quakeTrackpoint() const { return quakeTrackpoint_; }
    // Where the running missile or bolt is, world units.
    Vector3D shotPosition() const { return position_; }
    // The running missile or bolt's speed, units per tick.
    Vector3D shotSpeed() const { return speed_; }
    // The firer's ship.
    const Enemyship& firer() const { return firer_; }

    // Starts a deployment of `type` from the firer as it stands, moving at
    // `firerVelocity` (units per tick).
    void deploy(WeaponType type, Vector3D firerVelocity);
    // One tick of the running deployment, counting its hits into `tally`.
    void update(FieldTally& tally);
    // The bolt's sparks, or the thunder's flash when the player is within
    // the bomb's reach of the firer.
    void render() const;

private:
    int32_t elapsed() const;
    void updateThunderBomb(FieldTally& tally);
    void updateSpeedup();
    void updateQuake(FieldTally& tally);
    void updateFlight(FieldTally& tally);
    void hitNearTrackpoint(float trackpoint, int32_t range, FieldTally& tally) const;
    void spinPlayer(FieldTally& tally) const;
    void hitComputerShip(Enemyship& enemy, FieldTally& tally);
    bool playerUnderThunder() const;
    void enableBolt(bool enabled) const;
    void stop();

    Enemyship& firer_;
    WeaponType type_ = kMissile;
    bool running_ = false;
    int32_t startFrame_ = 0;
    int32_t quakeTrackpoint_ = 0;
    Vector3D position_{};
    Vector3D speed_{};
    std::unique_ptr<Octree> missile_;
    std::unique_ptr<Octree> bomb_;
    std::unique_ptr<WeaponParticlesystem> wps_;
    GoochShader& meshShader_;
};
