#pragma once

#include "engine/Octree.h"
#include "game/WeaponType.h"

#include <cstdint>
#include <string>

class Weapon;

// The player's ship: a mesh that carries the player's race standing, which
// the display, the weapons and the ship's own update read every tick, and an
// invisible collision proxy that follows the ship for the border and bonus-box
// tests. The proxy is neither a child of the ship nor part of the scene.
class Playership : public Octree {
public:
    // Suffix of the proxy mesh's resource name: model "f14" uses "f14_collision".
    static constexpr const char* kCollisionSuffix = "_collision";

    // Loads the ship mesh `name` and then its proxy name + "_collision" (both
    // type "octree"); fatal when either is missing. The standing starts at
    // zero with no weapon. This is the ship's initWithOctreeNamed.
    explicit Playership(const std::string& name);

    // Race position, 1 = leading.
    int16_t placing() const { return placing_; }
    void setPlacing(int16_t placing) { placing_ = placing; }
    // A power-up is held.
    bool hasPowerup() const { return hasPowerup_; }
    void setHasPowerup(bool hasPowerup) { hasPowerup_ = hasPowerup; }
    // The held power-up, one of the weapon types.
    WeaponType powerupType() const { return powerupType_; }
    void setPowerupType(WeaponType powerupType) { powerupType_ = powerupType; }
    // The weapon node the ship fires with; null until the world assembly sets it.
    Weapon* weapon() const { return weapon_; }
    void setWeapon(Weapon* weapon) { weapon_ = weapon; }
    // Lap counter: 0 before the start, 1..3 during the laps, 4 once finished.
    int16_t round() const { return round_; }
    void setRound(int16_t round) { round_ = round; }
    // Progress index on the track path, within 0..trackPoints−1.
    int32_t currpoint() const { return currpoint_; }
    void setCurrpoint(int32_t currpoint) { currpoint_ = currpoint; }
    // The collision proxy mesh.
    const Octree& collisionMesh() const { return collision_mesh_; }

private:
    int16_t placing_ = 0;
    bool hasPowerup_ = false;
    WeaponType powerupType_ = 0;
    Weapon* weapon_ = nullptr;
    int16_t round_ = 0;
    int32_t currpoint_ = 0;
    Octree collision_mesh_;
};
