#include "game/Weapon.h"

#include "effects/GoochShader.h"
#include "effects/WeaponParticlesystem.h"
#include "engine/EngineGlobals.h"
#include "engine/ResourceLoaders.h"
#include "engine/Scene.h"
#include "game/Enemyship.h"
#include "game/Playership.h"
#include "game/RaceEventSink.h"
#include "game/RaceGlobals.h"
#include "game/Track.h"
#include "game/WeaponGlobals.h"
#include "game/WeaponTable.h"
#include "math/RuleMath.h"
#include "math/glm.h"
#include "platform/ResourceDirectory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPi = 3.14159265358979f;

// Missile and bolt: units per tick faster than the ship that fired them,
// and how high they skim over the track surface.
constexpr float kLaunchSpeedup = 2.0f;
constexpr float kSkimHeight = 3.0f;
// The probe for the surface starts this far above the weapon and ends deep
// below every track.
constexpr float kProbeAbove = 10.0f;
constexpr float kProbeBottomY = -10000.0f;
// The bolt's sparks are drawn with this image; without it the bolt is invisible.
constexpr const char* kBoltSprite = "plasma_sprite";
constexpr const char* kBoltSpriteType = "png";

}  // namespace

Weapon::Weapon()
    : wps_(ResourceDirectory::pathForResource(kBoltSprite, kBoltSpriteType)
               ? std::make_unique<WeaponParticlesystem>(kBoltParticles)
               : nullptr),
      meshShader_(std::make_unique<GoochShader>(GoochShader::FixedPipeline{})),
      bomb_(std::make_unique<Octree>("bomb")),
      missile_(std::make_unique<Octree>("missile"))
{
    enableBolt(false);
    bomb_->setEnabled(false);
    missile_->setEnabled(false);
    meshShader_->addChild(bomb_.get());
    meshShader_->addChild(missile_.get());
    std::vector<SceneNode*> objects = scene->objects();
    objects.push_back(meshShader_.get());
    scene->setObjects(objects);
}

Weapon::~Weapon()
{
    std::vector<SceneNode*> objects = scene->objects();
    objects.erase(std::remove(objects.begin(), objects.end(), meshShader_.get()), objects.end());
    scene->setObjects(objects);
}

void Weapon::enableBolt(bool enabled) const
{
    if (wps_)
        wps_->setEnabled(enabled);
}

int32_t Weapon::elapsed() const
{
    return frame - startFrame_;
}

void Weapon::deploy()
{
    if (enabled_)
        endTakenOverDeployment();
    enabled_ = true;
    startFrame_ = frame;
    switch (type_) {
    case kQuakeDisruptor:
        deployQuake();
        break;
    case kThunderBomb:
        dropBomb();
        break;
    case kPlasmaBolt:
        launch("plasma");
        enableBolt(true);
        break;
    case kMissile:
        launch("missiles");
        missile_->setEnabled(true);
        missile_->setRotation(rotation_);
        break;
    case kSpeedup:
        suEnabled = 1;
        break;
    default:
        break;
    }
}

// The node plays one deployment at a time, so a new one ends the one still
// running without its remaining effect; its mesh, sparks and published state
// go with it instead of staying frozen for the rest of the race.
void Weapon::endTakenOverDeployment()
{
    missile_->setEnabled(false);
    bomb_->setEnabled(false);
    enableBolt(false);
    // The ship has set the new type already; these two are only ever on
    // while their own deployment runs.
    qdEnabled = 0;
    suEnabled = 0;
}

void Weapon::deployQuake()
{
    raceEvents->take(RaceEvent::sound("quake"));
    qdTrackpoint_ = int16_t((ship->currpoint() + kQuakeLead) % currentTrack->trackPoints());
    qdEnabled = 1;
}

void Weapon::dropBomb()
{
    Vector3D behind = getLookAt();
    glmMultVectorByScalar3f(&behind.x, -kBombDropDistance);
    Vector3D at;
    glmAddVector3f(&at.x, &position_.x, &behind.x);
    bomb_->setPosition(at);
    bomb_->setEnabled(true);
}

void Weapon::launch(const char* sound)
{
    raceEvents->take(RaceEvent::sound(sound));
    speed_ = launchSpeed(speed_, getLookAt());
}

// Keeps the launch direction and adds kLaunchSpeedup to the ship's speed. A
// ship standing still gives no direction: the shot then leaves along the
// heading at kLaunchSpeedup.
int32_t Weapon::trackpointDistance(float from, float to)
{
    return int32_t(from - to);
}

Vector3D Weapon::launchSpeed(Vector3D shipVelocity, Vector3D heading)
{
    const float s = glmComputeVectorLength3f(&shipVelocity.x);
    Vector3D speed = s > 0.0f ? shipVelocity : heading;
    glmMultVectorByScalar3f(&speed.x, s > 0.0f ? (s + kLaunchSpeedup) / s : kLaunchSpeedup);
    return speed;
}

bool Weapon::skimPosition(Vector3D at, Vector3D& skim)
{
    const Vector3D surface = currentTrack->intersectWithLineStart(MakeVector3D(at.x, at.y + kProbeAbove, at.z),
                                                                  MakeVector3D(at.x, kProbeBottomY, at.z));
    if (isNoLineHit(surface))
        return false;
    skim = MakeVector3D(at.x, surface.y + kSkimHeight, at.z);
    return true;
}

void Weapon::updateNode()
{
    if (!enabled_)
        return;
    switch (type_) {
    case kThunderBomb:
        updateThunderBomb();
        break;
    case kSpeedup:
        updateSpeedup();
        break;
    case kQuakeDisruptor:
        updateQuake();
        break;
    case kMissile:
    case kPlasmaBolt:
        updateFlight();
        break;
    default:
        break;
    }
}

void Weapon::updateThunderBomb()
{
    if (elapsed() == kThunderTick) {
        raceEvents->take(RaceEvent::sound("thunder"));
        bomb_->setEnabled(false);
    }
    if (elapsed() > kBombHitAfter) {
        enabled_ = false;
        hitShipsNearTrackpoint(float(ship->currpoint()), kBombRange);
    }
}

// suSpeedup keeps its last value after the end; only suEnabled says it applies.
void Weapon::updateSpeedup()
{
    if (elapsed() > kSpeedupTicks) {
        suEnabled = 0;
        enabled_ = false;
        return;
    }
    suSpeedup = ruleSin(float(elapsed()) * kPi / float(kSpeedupTicks));
}

void Weapon::updateQuake()
{
    if (elapsed() > kQuakeTicks) {
        qdEnabled = 0;
        enabled_ = false;
        return;
    }
    // Read back as unsigned so that a path of more than 32767 points still
    // indexes inside it.
    const int32_t current = uint16_t(qdTrackpoint_);
    qdTrackpoint_ = int16_t((current + kQuakePointsPerTick) % currentTrack->trackPoints());
    const Vector3D at = currentTrack->positionAtIndex(uint16_t(qdTrackpoint_));
    qdPosition[0] = at.x;
    qdPosition[1] = at.y;
    qdPosition[2] = at.z;
    qdPosition[3] = 1.0f;
    hitShipsNearTrackpoint(float(uint16_t(qdTrackpoint_)), kQuakeRange);
}

// Disabled ships are still targets: a hit on them plays and spins unseen.
void Weapon::hitShipsNearTrackpoint(float trackpoint, int32_t range) const
{
    for (Enemyship* enemy : enemies) {
        if (std::abs(trackpointDistance(enemy->nearestTrackpoint(), trackpoint)) <= range) {
            raceEvents->take(RaceEvent::sound("weapnhit"));
            if (enemy->hit())
                raceTally.weapon(type_).countHit(frame);
        }
    }
}

// The shot follows the track surface below it. Every ship within reach in
// this tick is affected, so two ships side by side are both hit; the scene
// then moves the node on by `speed`.
void Weapon::updateFlight()
{
    const Vector3D at = position_;
    if (!skimPosition(at, position_)) {
        missile_->setEnabled(false);
        enabled_ = false;
        return;
    }
    if (wps_)
        wps_->setPosition(position_);
    missile_->setPosition(position_);

    for (Enemyship* enemy : enemies) {
        const Vector3D e = enemy->position();
        if (!(std::fabs(e.x - at.x) < kHitReach && std::fabs(e.z - at.z) < kHitReach))
            continue;
        const WeaponFacts* facts = WeaponTable::find(type_);
        if (facts && facts->hit == WeaponHit::kElimination) {
            // A later bolt can pass through a ship already out; count it once.
            if (enemy->enabled()) {
                ++raceTally.shipsEliminated;
                raceTally.weapon(type_).countHit(frame);
            }
            enemy->setEnabled(false);
            enableBolt(false);
            raceEvents->take(RaceEvent::sound("elemination"));
            raceEvents->take(RaceEvent::message("Eliminated Enemy!"));
        } else {
            missile_->setEnabled(false);
            raceEvents->take(RaceEvent::sound("weapnhit"));
            if (enemy->hit())
                raceTally.weapon(type_).countHit(frame);
        }
        enabled_ = false;
    }
}

void Weapon::renderNode()
{
    if (!enabled_)
        return;
    if (type_ == kPlasmaBolt && wps_)
        wps_->renderNode();
    else if (type_ == kThunderBomb && elapsed() > kThunderTick)
        drawFlash();
}

// A white veil over the whole window, fading in and out with a half sine.
// Unlit and untextured: the scene leaves its light on, which would turn the
// white into the grey of an unlit-facing surface.
void Weapon::drawFlash() const
{
    drawThunderFlash(elapsed() - kThunderTick);
}

void Weapon::drawThunderFlash(int32_t ticksSinceThunder)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, std::sin(float(ticksSinceThunder) * kPi / float(kFlashTicks)));
    DrawFullscreenQuad(int16_t(width), int16_t(height), 0, 0);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
}
