/*
 * Runs the computer ships' power-ups tick by tick: it measures each ship's velocity, lets the
 * ships take boxes and fire, advances the running weapons and finally publishes the quake ripple.
 * A slot number is the index into `enemies` and into the four vectors kept here, so `enemies` must
 * keep its size and order while the arsenal lives. FieldFireDecision settles when to fire,
 * FieldWeapon plays the effect out, and the tally collects what came of it.
 */
#include "game/FieldArsenal.h"

#include "effects/GoochShader.h"
#include "effects/QuakeRipple.h"
#include "engine/EngineGlobals.h"
#include "engine/MeshCollision.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "game/Enemyship.h"
#include "game/FieldFireDecision.h"
#include "game/FieldWeapon.h"
#include "game/Playership.h"
#include "game/RaceEventSink.h"
#include "game/RaceGlobals.h"
#include "game/Track.h"
#include "game/Weapon.h"
#include "game/WeaponTable.h"
#include "math/RuleMath.h"
#include "math/StateHash.h"

#include <algorithm>
#include <cmath>

namespace {

// Negative, because holds() takes any value from 0 up as a power-up.
constexpr WeaponType kNothingHeld = -1;

// Drops the height and scales the rest to length 1: (3, 7, 4) gives (0.6, 0, 0.8). A vector
// without a level part would divide by zero, so it yields a fixed heading instead.
Vector3D levelUnit(Vector3D v)
{
    const float length = ruleHypot(v.x, v.z);
    return length > 0.0f ? MakeVector3D(v.x / length, 0.0f, v.z / length) : MakeVector3D(0.0f, 0.0f, -1.0f);
}

}  // namespace

FieldArsenal::FieldArsenal(const Weapon& pattern)
    : playerWeapon_(pattern), meshShader_(std::make_unique<GoochShader>(GoochShader::FixedPipeline{}))
{
    // The four vectors grow together, one entry per ship. Starting from the present position keeps
    // the first measured velocity from being a jump from the origin.
    for (Enemyship* enemy : enemies) {
        weapons_.push_back(std::make_unique<FieldWeapon>(*enemy, pattern, *meshShader_));
        held_.push_back(kNothingHeld);
        lastPosition_.push_back(enemy->position());
        velocity_.push_back(MakeVector3D(0.0f, 0.0f, 0.0f));
    }
    std::vector<SceneNode*> objects = scene->objects();
    objects.push_back(meshShader_.get());
    scene->setObjects(objects);
}

FieldArsenal::~FieldArsenal()
{
    // The scene holds a bare pointer to the node, so it must come out before `meshShader_` frees
    // it.
    std::vector<SceneNode*> objects = scene->objects();
    objects.erase(std::remove(objects.begin(), objects.end(), meshShader_.get()), objects.end());
    scene->setObjects(objects);
}

// The field races from the first tick but takes and fires only once the
// player may: after the countdown.
void FieldArsenal::updateNode()
{
    // Needed during the countdown too; otherwise the first difference after it would span many
    // ticks and give a false velocity.
    watchVelocities();
    if (frame <= Playership::kCountdownTicks)
        return;
    // A ship can fire in the very tick it takes a box. Lower slots go first, so they win a box
    // that two ships touch at once.
    for (std::size_t slot = 0; slot < weapons_.size(); ++slot) {
        takeBoxes(slot);
        fireWhenWorthIt(slot);
    }
    // After all firing, so a fresh weapon gets its first update in the tick of its deployment,
    // with 0 ticks elapsed.
    updateWeapons();
    publishQuake();
}

void FieldArsenal::watchVelocities()
{
    for (std::size_t slot = 0; slot < weapons_.size(); ++slot) {
        const Vector3D now = enemies[slot]->position();
        velocity_[slot] = MakeVector3D(now.x - lastPosition_[slot].x, now.y - lastPosition_[slot].y,
                                       now.z - lastPosition_[slot].z);
        lastPosition_[slot] = now;
    }
}

// As the player's ship takes them: every touched box in the same tick, the
// last draw kept.
void FieldArsenal::takeBoxes(std::size_t slot)
{
    const Enemyship& enemy = *enemies[slot];
    if (holds(slot) || !enemy.enabled())
        return;
    // Whether the ship holds something is asked once, before the loop: touching two boxes in a
    // tick adds 2 to `taken` but leaves one power-up.
    for (Octree* box : bonusboxen) {
        const Vector3D b = box->position();
        const Vector3D e = enemy.position();
        // The cheap tests come first, so the mesh test runs only for an enabled box at most
        // kBoxNearby away on both axes.
        if (!box->enabled() || std::fabs(b.x - e.x) > kBoxNearby || std::fabs(b.z - e.z) > kBoxNearby ||
            !intersectMeshes(box->collisionMesh(), *box, enemy.collisionMesh(), enemy).intersects)
            continue;
        raceEvents->take(RaceEvent::sound("bonus"));
        box->setEnabled(false);
        ++tally_.taken;
        held_[slot] =
            WeaponType(raceRandom.intBetween(WeaponTable::firstFromBonusBox(), WeaponTable::lastFromBonusBox()));
    }
}

// One deployment at a time: a ship whose last power-up still plays out waits.
void FieldArsenal::fireWhenWorthIt(std::size_t slot)
{
    const Enemyship& enemy = *enemies[slot];
    if (!holds(slot) || !enemy.enabled() || enemy.isHit() || weapons_[slot]->running())
        return;
    const std::optional<FieldFireDecision::Target> ahead = FieldFireDecision::shipAhead(enemy, ship, enemies);
    if (!FieldFireDecision::fires(held_[slot], enemy, levelUnit(enemy.getLookAt()), ahead))
        return;
    weapons_[slot]->deploy(held_[slot], velocity_[slot]);
    // `ahead` can be read without a check: fires() accepts a missile or bolt only with a target.
    if ((held_[slot] == kMissile || held_[slot] == kPlasmaBolt) && ahead->isPlayer)
        tally_.shotsAtPlayerTicks.push_back(frame);
    held_[slot] = kNothingHeld;
    ++tally_.fired;
}

void FieldArsenal::updateWeapons()
{
    for (const auto& weapon : weapons_)
        weapon->update(tally_);
}

bool FieldArsenal::playersQuakeRuns() const
{
    return playerWeapon_.enabled() && playerWeapon_.type() == kQuakeDisruptor;
}

// The player's quake owns the ripple while it runs; otherwise the first
// running computer quake shows, and the last one to end switches it off.
void FieldArsenal::publishQuake()
{
    // Gives up its own claim without clearing `qdEnabled`, which would put out the player's
    // ripple.
    if (playersQuakeRuns()) {
        publishesQuake_ = false;
        return;
    }
    for (const auto& weapon : weapons_) {
        if (!weapon->running() || weapon->type() != kQuakeDisruptor)
            continue;
        const Vector3D at = currentTrack->positionAtIndex(uint16_t(weapon->quakeTrackpoint()));
        qdPosition[0] = at.x;
        qdPosition[1] = at.y;
        qdPosition[2] = at.z;
        qdPosition[3] = 1.0f;
        qdEnabled = 1;
        publishesQuake_ = true;
        return;
    }
    // Clears the flag only if a computer ship's quake set it, in the first tick without one.
    if (publishesQuake_)
        qdEnabled = 0;
    publishesQuake_ = false;
}

void FieldArsenal::renderNode()
{
    for (const auto& weapon : weapons_)
        weapon->render();
}

void FieldArsenal::addToHash(StateHash& hash) const
{
    for (std::size_t slot = 0; slot < weapons_.size(); ++slot) {
        const FieldWeapon& weapon = *weapons_[slot];
        hash.add(int32_t(held_[slot])).add(weapon.running()).add(int32_t(weapon.type()));
        hash.add(weapon.startFrame()).add(weapon.quakeTrackpoint());
        const Vector3D at = weapon.shotPosition();
        hash.add(at.x).add(at.y).add(at.z);
        // The boost is stored in the ship but set by its weapon, so it is hashed with the slot.
        hash.add(enemies[slot]->paceBoost());
    }
    hash.add(tally_.taken).add(tally_.fired).add(tally_.playerHits);
}
