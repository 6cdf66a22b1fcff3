#pragma once

#include "engine/SceneNode.h"
#include "game/FieldTally.h"
#include "game/WeaponType.h"
#include "math/Vector3D.h"

#include <cstddef>
#include <memory>
#include <vector>

class FieldWeapon;
class GoochShader;
class StateHash;
class Weapon;

// The computer ships' power-ups in a Hard race: each racing computer ship
// takes an enabled bonus box it passes (its mesh against the box's, as the
// player's proxy takes one; the box goes and the type is drawn as for the
// player), holds one power-up at a time and fires it when FieldFireDecision
// says so, through its own FieldWeapon. Updated once per tick after every
// ship and the player's weapon, once the countdown is over. The quake ripple
// shows one quake: the player's when it runs, else the first computer ship's.
// Its meshes are drawn by a fixed-pipeline node it puts among the scene's
// objects (and takes out again), as the player's weapon does.
class FieldArsenal : public SceneNode {
public:
    // A box is only tested against a ship's mesh this close on x and z, world units.
    static constexpr float kBoxNearby = 8.0f;

    // An arsenal for every ship in `enemies`, with `pattern`'s meshes.
    explicit FieldArsenal(const Weapon& pattern);
    ~FieldArsenal() override;
    FieldArsenal(const FieldArsenal&) = delete;
    FieldArsenal& operator=(const FieldArsenal&) = delete;

    // One tick: the field's boxes, firings and running weapons; see the source.
    void updateNode() override;
    // The running weapons' sparks and flashes.
    void renderNode() override;

    // What the field did so far.
    const FieldTally& tally() const { return tally_; }
    // Whether computer ship `slot` holds a power-up, and which.
    bool holds(std::size_t slot) const { return held_[slot] >= 0; }
    WeaponType held(std::size_t slot) const { return held_[slot]; }
    // Gives computer ship `slot` a power-up of `type` to hold.
    void give(std::size_t slot, WeaponType type) { held_[slot] = type; }
    // Computer ship `slot`'s weapon.
    const FieldWeapon& weapon(std::size_t slot) const { return *weapons_[slot]; }
    // Adds everything that carries over from tick to tick to `hash`.
    void addToHash(StateHash& hash) const;

private:
    void watchVelocities();
    void takeBoxes(std::size_t slot);
    void fireWhenWorthIt(std::size_t slot);
    void updateWeapons();
    void publishQuake();
    bool playersQuakeRuns() const;

    const Weapon& playerWeapon_;
    std::unique_ptr<GoochShader> meshShader_;
    std::vector<std::unique_ptr<FieldWeapon>> weapons_;
    std::vector<WeaponType> held_;       // by slot; −1 for none
    std::vector<Vector3D> lastPosition_;  // by slot, at the last tick
    std::vector<Vector3D> velocity_;      // by slot, units per tick
    bool publishesQuake_ = false;
    FieldTally tally_;
};
