/*
 * Plays out one power-up at a time for one computer ship. deploy() notes the start frame and sets
 * up what the type needs, update() moves the effect on by one tick and strikes ships, and stop()
 * returns everything to idle when the effect ends or a new one begins. Timing comes from the
 * global `frame`, so update() has to run once in every tick. Missile and bomb are drawn as
 * children of the shared shader node, while render() adds the bolt's particles and the thunder
 * flash.
 */
#include "game/FieldWeapon.h"

#include "effects/GoochShader.h"
#include "effects/WeaponParticlesystem.h"
#include "engine/EngineGlobals.h"
#include "engine/Octree.h"
#include "game/Enemyship.h"
#include "game/Playership.h"
#include "game/RaceEventSink.h"
#include "game/RaceGlobals.h"
#include "game/Track.h"
#include "game/Weapon.h"
#include "game/WeaponTable.h"
#include "math/RuleMath.h"
#include "math/glm.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPi = 3.14159265358979f;

Vector3D plus(Vector3D a, Vector3D b)
{
    return MakeVector3D(a.x + b.x, a.y + b.y, a.z + b.z);
}

// A square on the level plane rather than a circle; height plays no part.
bool withinReach(Vector3D ship, Vector3D shot)
{
    return std::fabs(ship.x - shot.x) < Weapon::kHitReach && std::fabs(ship.z - shot.z) < Weapon::kHitReach;
}

}  // namespace

// The meshes join the shader node once and are then only switched on and off. Without a particle
// system in the pattern, `wps_` stays null and a bolt flies undrawn. The firer and the shader node
// are held by reference and must outlive the weapon's use of them.
FieldWeapon::FieldWeapon(Enemyship& firer, const Weapon& pattern, GoochShader& meshShader)
    : firer_(firer),
      missile_(std::make_unique<Octree>(pattern.missile())),
      bomb_(std::make_unique<Octree>(pattern.bomb())),
      wps_(pattern.wps() ? std::make_unique<WeaponParticlesystem>(Weapon::kBoltParticles) : nullptr),
      meshShader_(meshShader)
{
    missile_->setEnabled(false);
    bomb_->setEnabled(false);
    enableBolt(false);
    meshShader_.addChild(missile_.get());
    meshShader_.addChild(bomb_.get());
}

// Defined here, where Octree and WeaponParticlesystem are complete types, as deleting them through
// a unique_ptr requires.
FieldWeapon::~FieldWeapon() = default;

int32_t FieldWeapon::elapsed() const
{
    return frame - startFrame_;
}

void FieldWeapon::enableBolt(bool enabled) const
{
    if (wps_)
        wps_->setEnabled(enabled);
}

// Resets every effect whatever the type, so it can be called at any time, even twice. The pace
// boost must return to 1 or the ship would stay fast. `type_` keeps its old value, so a reader has
// to ask running() as well.
void FieldWeapon::stop()
{
    running_ = false;
    missile_->setEnabled(false);
    bomb_->setEnabled(false);
    enableBolt(false);
    firer_.setPaceBoost(1.0f);
}

void FieldWeapon::deploy(WeaponType type, Vector3D firerVelocity)
{
    stop();
    type_ = type;
    running_ = true;
    startFrame_ = frame;
    position_ = firer_.position();
    const Vector3D heading = firer_.getLookAt();
    switch (type_) {
    case kQuakeDisruptor:
        raceEvents->take(RaceEvent::sound("quake"));
        // Wraps past the end of the lap: a sum of 510 on a track of 500 points becomes 10.
        quakeTrackpoint_ = (int32_t(firer_.nearestTrackpoint()) + Weapon::kQuakeLead) % currentTrack->trackPoints();
        break;
    case kThunderBomb:
        // The negated heading puts the bomb behind the ship.
        bomb_->setPosition(plus(position_, MakeVector3D(-heading.x * Weapon::kBombDropDistance,
                                                        -heading.y * Weapon::kBombDropDistance,
                                                        -heading.z * Weapon::kBombDropDistance)));
        bomb_->setEnabled(true);
        break;
    case kPlasmaBolt:
        raceEvents->take(RaceEvent::sound("plasma"));
        speed_ = Weapon::launchSpeed(firerVelocity, heading);
        enableBolt(true);
        break;
    case kMissile:
        raceEvents->take(RaceEvent::sound("missiles"));
        speed_ = Weapon::launchSpeed(firerVelocity, heading);
        missile_->setEnabled(true);
        // Set once: the missile keeps its launch direction, as the flight changes only its
        // position.
        missile_->setRotation(firer_.rotation());
        break;
    // The speed-up needs no set-up, as update() works out its boost. An unknown type ends at its
    // first update, which frees the ship to fire again.
    default:
        break;
    }
}

void FieldWeapon::update(FieldTally& tally)
{
    if (!running_)
        return;
    switch (type_) {
    case kThunderBomb:
        updateThunderBomb(tally);
        break;
    case kSpeedup:
        updateSpeedup();
        break;
    case kQuakeDisruptor:
        updateQuake(tally);
        break;
    case kMissile:
    case kPlasmaBolt:
        updateFlight(tally);
        break;
    default:
        stop();
        break;
    }
}

void FieldWeapon::updateThunderBomb(FieldTally& tally)
{
    // Tests for equality so that the sound plays once; a skipped tick would lose it and leave the
    // bomb showing.
    if (elapsed() == Weapon::kThunderTick) {
        raceEvents->take(RaceEvent::sound("thunder"));
        bomb_->setEnabled(false);
    }
    if (elapsed() > Weapon::kBombHitAfter) {
        stop();
        // Centred on where the firer is now, not on where the bomb was dropped.
        hitNearTrackpoint(firer_.nearestTrackpoint(), Weapon::kBombRange, tally);
    }
}

void FieldWeapon::updateSpeedup()
{
    if (elapsed() > Weapon::kSpeedupTicks) {
        stop();
        return;
    }
    // Half a sine wave: no boost at the start, the full kSpeedupPaceGain halfway through and none
    // again at the end, so the pace never jumps.
    const float strength = ruleSin(float(elapsed()) * kPi / float(Weapon::kSpeedupTicks));
    firer_.setPaceBoost(1.0f + kSpeedupPaceGain * strength);
}

void FieldWeapon::updateQuake(FieldTally& tally)
{
    if (elapsed() > Weapon::kQuakeTicks) {
        stop();
        return;
    }
    // The quake moves before it strikes, so the starting point set by deploy() is never itself the
    // centre of a strike. A computer ship within range for several ticks restarts its spin in
    // each, but strike() returns true only for the first, so it is tallied once.
    quakeTrackpoint_ = (quakeTrackpoint_ + Weapon::kQuakePointsPerTick) % currentTrack->trackPoints();
    hitNearTrackpoint(float(quakeTrackpoint_), Weapon::kQuakeRange, tally);
}

// Every ship but the firer, by its progress; eliminated ships are struck
// unseen, as the player's weapon strikes them.
void FieldWeapon::hitNearTrackpoint(float trackpoint, int32_t range, FieldTally& tally) const
{
    if (ship && std::abs(Weapon::trackpointDistance(float(ship->currpoint()), trackpoint)) <= range)
        spinPlayer(tally);
    for (Enemyship* enemy : enemies) {
        if (enemy == &firer_ || std::abs(Weapon::trackpointDistance(enemy->nearestTrackpoint(), trackpoint)) > range)
            continue;
        raceEvents->take(RaceEvent::sound("weapnhit"));
        if (enemy->strike())
            ++tally.shipsHit;
    }
}

// Reads `ship` without a check, so callers must make sure that it is not null.
void FieldWeapon::spinPlayer(FieldTally& tally) const
{
    raceEvents->take(RaceEvent::sound("weapnhit"));
    if (ship->hit())
        ++tally.playerHits;
}

// As the player's shot: over the surface below it, ending where there is
// none, hitting every ship within reach in this tick, then moving on.
void FieldWeapon::updateFlight(FieldTally& tally)
{
    // Copied first because skimPosition() writes to `position_`; the reach tests below use the
    // place from before that change.
    const Vector3D at = position_;
    if (!Weapon::skimPosition(at, position_)) {
        stop();
        return;
    }
    if (wps_)
        wps_->setPosition(position_);
    missile_->setPosition(position_);

    bool hit = false;
    if (ship && withinReach(ship->position(), at)) {
        spinPlayer(tally);
        hit = true;
    }
    // No early exit: ships close together are all hit by the same shot. The firer is left out, as
    // the shot starts at its position.
    for (Enemyship* enemy : enemies) {
        if (enemy == &firer_ || !withinReach(enemy->position(), at))
            continue;
        hitComputerShip(*enemy, tally);
        hit = true;
    }
    // Moving comes last, so the first update tests the launch point itself. `speed_` is added once
    // per update and is therefore a distance per tick.
    if (hit)
        stop();
    else
        position_ = plus(position_, speed_);
}

void FieldWeapon::hitComputerShip(Enemyship& enemy, FieldTally& tally)
{
    // A type without an entry in the table counts as an ordinary hit.
    const WeaponFacts* facts = WeaponTable::find(type_);
    if (facts && facts->hit == WeaponHit::kElimination) {
        // Asked before the ship is switched off, so that an elimination is tallied once per ship.
        if (enemy.enabled())
            ++tally.shipsEliminated;
        enemy.setEnabled(false);
        raceEvents->take(RaceEvent::sound("elemination"));
        return;
    }
    raceEvents->take(RaceEvent::sound("weapnhit"));
    if (enemy.strike())
        ++tally.shipsHit;
}

// The same range test as the bomb's hit, but made afresh at each drawing: the flash shows only
// while the player is near the firer.
bool FieldWeapon::playerUnderThunder() const
{
    return ship &&
           std::abs(Weapon::trackpointDistance(float(ship->currpoint()), firer_.nearestTrackpoint())) <=
               Weapon::kBombRange;
}

void FieldWeapon::render() const
{
    if (!running_)
        return;
    // The flash lasts from the tick after the thunder until stop(), and its count starts at 1.
    if (type_ == kPlasmaBolt && wps_)
        wps_->renderNode();
    else if (type_ == kThunderBomb && elapsed() > Weapon::kThunderTick && playerUnderThunder())
        Weapon::drawThunderFlash(elapsed() - Weapon::kThunderTick);
}
