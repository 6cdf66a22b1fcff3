#include "game/Simulation.h"

#include "effects/FireParticlesystem.h"
#include "effects/GoochShader.h"
#include "effects/PostprocessingShader.h"
#include "effects/Skybox.h"
#include "engine/EngineGlobals.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "game/Autopilot.h"
#include "game/Enemyship.h"
#include "game/FieldArsenal.h"
#include "game/HUD.h"
#include "game/NoviceDriver.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/RaceLayout.h"
#include "game/RaceNames.h"
#include "game/RacePresentation.h"
#include "game/RaceWorld.h"
#include "game/SteeringAssist.h"
#include "game/Track.h"
#include "game/Weapon.h"
#include "game/WeaponGlobals.h"
#include "game/WeaponTable.h"
#include "input/Keyboard.h"
#include "math/StateHash.h"
#include "platform/Color.h"
#include "platform/JsonObject.h"
#include "platform/Log.h"
#include "platform/SoundPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

// The pictures of a race: its moments, in the order they come.
constexpr int kStartMoment = 0;
constexpr int kHalfwayMoment = 1;
constexpr int kFinishMoment = 2;
constexpr std::size_t kMomentCount = 3;
const std::array<std::string, kMomentCount> kMomentNames = {"start", "halfway", "finish"};
// Half-way is counted in half laps: three laps are half-way round the second.
constexpr int32_t kHalvesPerLap = 2;
// The autopilot needs a bend to measure: three points at least.
constexpr std::size_t kFewestAutopilotPoints = 3;
// Every model but the player's races twice.
static_assert(2 * (int(kShipModelCount) - 1) == Simulation::kEnemySlots, "one racing line per computer ship");

// Every circuit (kTrackNames) is loaded and drawn, only one is raced.
constexpr std::array<const char*, kTrackCount> kTrackBorderNames = {"track1border", "track2border", "track3border"};

// In the order the skybox takes its faces: -x, +x, -y, +y, -z, +z.
constexpr std::array<const char*, Skybox::kFaceCount> kSkyFaces = {"west", "east", "down", "up", "north", "south"};
constexpr const char* kTerrainName = "terrain";
constexpr const char* kBuildingsName = "buildings";
constexpr const char* kWindmillsName = "windmills";
constexpr const char* kWindmillTopName = "windmilltop";
constexpr const char* kGateName = "Stargate";
constexpr const char* kHeliName = "heli";
constexpr const char* kRearRotorName = "heli_rearrotor";
constexpr const char* kMainRotorName = "heli_mainrotor";
constexpr const char* kCountdownSound = "three";

// Gooch colour sets, three RGB sets each, set 0 first. The terrain is
// untextured and takes its whole colour from these; the tracks' tones stay
// near white so that their textures show through.
constexpr float kTerrainWarmColors[GoochShader::kColorSetFloats] = {0.2f, 0.6f, 0.7f, 0.0f, 0.7f, 0.6f,
                                                                    0.6f, 0.4f, 0.9f};
constexpr float kTerrainCoolColors[GoochShader::kColorSetFloats] = {0.2f, 0.4f, 0.6f, 0.9f, 0.8f, 0.5f,
                                                                    0.3f, 0.3f, 0.1f};
constexpr float kTrackWarmColors[GoochShader::kColorSetFloats] = {1.0f, 0.9f, 1.0f, 0.6f, 1.0f, 0.8f,
                                                                  0.8f, 1.0f, 0.9f};
constexpr float kTrackCoolColors[GoochShader::kColorSetFloats] = {0.9f, 0.9f, 1.0f, 0.9f, 0.8f, 1.0f,
                                                                  1.0f, 0.6f, 0.9f};
// Black: the tones alone colour the shaded meshes.
constexpr float kSurfaceColor[3] = {0.0f, 0.0f, 0.0f};

constexpr int32_t kFireParticles = 4096;
// The ship's update rescales the fires with its speed from the first tick on.
constexpr float kFireSize = 0.1f;

// The gate spans the road at this track-path point (its yaw is the layout's), in red.
constexpr uint16_t kGatePathIndex = 1;
constexpr float kGateRed = 1.0f;
constexpr float kGateGreen = 0.2f;
constexpr float kGateBlue = 0.2f;
constexpr float kGateAlpha = 1.0f;

// The rotors' spin, degrees per tick, and the helicopter's pace round its circle.
constexpr Vector3D kRearRotorSpin = {40.0f, 0.0f, 0.0f};
constexpr Vector3D kMainRotorSpin = {0.0f, 20.0f, 0.0f};
constexpr double kHeliTicksPerRadian = 500.0;
constexpr float kHeliHeight = float(RaceLayout::kHeliHeight);  // world units

// Computer ship grid: one ship every kGridSpacingPoints racing-line points,
// the first kGridRearPoints points before the start line.
constexpr int32_t kGridSpacingPoints = 40;
constexpr int32_t kGridRearPoints = 180;
// Slots up to this one start behind the line; the later ones are past it and
// have already begun their first lap.
constexpr int kLastSlotBehindStart = 4;

// The windmill park's scale and tower, as the race computes with them.
constexpr float kWindmillScale = float(RaceLayout::kWindmillScale);
constexpr float kWindmillHubHeight = float(RaceLayout::kWindmillHubLift);
// One windmill is broken: it stands still at a fixed angle.
constexpr int kStillWindmillRow = 4;
constexpr Vector3D kStillWindmillRotation = {0.0f, 0.0f, 100.0f};
constexpr Vector3D kWindmillSpin = {0.0f, 0.0f, 1.0f};  // degrees per tick
constexpr float kFullTurnDegrees = 360.0f;

// Boxes keep clear of the start and finish, where the grid stands.
constexpr int32_t kBonusPathMargin = 60;
// The probe for the road surface ends far below any landscape.
constexpr float kBonusProbeBottomY = -10000.0f;
constexpr float kBonusHoverHeight = float(RaceLayout::kPlayerHover);  // above the road, as the player ship
constexpr Vector3D kBonusBoxRotation = {180.0f, 0.0f, 0.0f};
constexpr Vector3D kBonusBoxSpin = {0.0f, 1.0f, 0.0f};  // degrees per tick

// Chase camera offset in the ship's frame: above, behind, looking down.
constexpr Vector3D kChaseCameraOffset = {0.0f, 5.25f, 15.0f};
constexpr Vector3D kChaseCameraRotation = {-10.0f, 0.0f, 0.0f};

// The sun stands high above the middle of the world.
constexpr Vector3D kSunPosition = {0.0f, 7000.0f, 0.0f};
// Texels per side: the ship alone needs little; the world's casters are spread wide.
constexpr int16_t kShipShadowMapSize = 512;
constexpr int16_t kWorldShadowMapSize = 2048;

// A point of the race's layout, as the race computes with it.
constexpr Vector3D asVector(const RaceLayout::Point& point)
{
    return {float(point.x), float(point.y), float(point.z)};
}

std::vector<double> asNumbers(const std::vector<int32_t>& ticks)
{
    return std::vector<double>(ticks.begin(), ticks.end());
}

// Per power-up: how often the player fired it, when, and what it hit when.
JsonObject weaponsReport()
{
    JsonObject weapons;
    for (const WeaponFacts& weapon : WeaponTable::kRows) {
        if (!weapon.reportName)
            continue;
        const WeaponTally& tally = raceTally.weapon(weapon.type);
        JsonObject entry;
        entry.addInteger("fired", tally.fired).addNumbers("fired_ticks", asNumbers(tally.firedTicks));
        if (const char* hitsKey = WeaponTable::hitReportKey(weapon.hit))
            entry.addInteger(hitsKey, tally.hits).addNumbers("hit_ticks", asNumbers(tally.hitTicks));
        weapons.addObject(weapon.reportName, entry);
    }
    return weapons;
}

// The rule world of the resource directory in use. The last race's world is
// kept after the race, so that the next race on it reads no file again.
std::shared_ptr<const RaceWorld> keptRaceWorld()
{
    static std::shared_ptr<const RaceWorld> kept;
    kept = RaceWorld::shared();
    return kept;
}

// The index of ship model `name` in kShipModels, as the rule world numbers its meshes.
std::size_t modelIndex(const std::string& name)
{
    return std::size_t(std::find(kShipModels.begin(), kShipModels.end(), name) - kShipModels.begin());
}

template <typename Node>
void appendAll(std::vector<Octree*>& list, const std::vector<std::unique_ptr<Node>>& nodes)
{
    for (const auto& node : nodes)
        list.push_back(node.get());
}

template <typename Node>
void addChildren(SceneNode& parent, const std::vector<std::unique_ptr<Node>>& nodes)
{
    for (const auto& node : nodes)
        parent.addChild(node.get());
}

}  // namespace

Simulation::Simulation()
    : seed_(raceSeed ? *raceSeed : uint32_t(std::rand())), presentation_(std::make_unique<RacePresentation>())
{
    raceEvents = presentation_.get();
    raceTally = RaceTally{};
    raceRandom.reseed(seed_);
    createPostprocessing();
    createGoochShaders();
    listShipModels();
    createSkybox();
    loadLandscapeAndTracks();
    selectCurrentTrack();
    createPlayerShip();
    createExhaustFires();
    createWeapon();
    createHelicopter();
    createGate();
    createEnemies();
    createWindmills();
    createBonusBoxes();
    createFieldArsenal();
    setUpChaseCamera();
    collectShadowCasters();
    buildNodeTree();
    createHUD();
    fillPostprocessing();
    appendSceneObjects();
    createSun();
    startCountdown();
    createNoviceDriver();
    createAutopilot();
    createSteeringAssist();
    letTheBrakeDrive(raceSetup.assist != DrivingAssist::kOff);
    showTheStartingField();
}

Simulation::~Simulation()
{
    std::vector<SceneNode*> objects = scene->objects();
    for (SceneNode* node : sceneObjects_)
        objects.erase(std::remove(objects.begin(), objects.end(), node), objects.end());
    scene->setObjects(objects);
    scene->setBackgroundCovered(false);

    std::vector<Light*> lights = scene->lights();
    lights.erase(std::remove(lights.begin(), lights.end(), sun_.get()), lights.end());
    scene->setLights(lights);

    if (scene->camera()->relativeModeTarget() == ship_.get())
        scene->camera()->setRelativeModeTarget(nullptr);

    // The next race starts from none of this race's actors or effects, as the first one did.
    resetRaceGlobals();
    // The members go next; the weapon takes its own Gooch node out of the scene.
}

const char* Simulation::shipModel(int index)
{
    return kShipModels.at(std::size_t(index));
}

const char* Simulation::trackName(int index)
{
    return kTrackNames.at(std::size_t(index));
}

void Simulation::update()
{
    if (autopilot_)
        autopilot_->update();
    if (novice_)
        novice_->update();
    heli_->setPosition(helicopterPosition(frame));
    heli_->setRotationFromLookAt(helicopterPosition(frame + 1));
}

void Simulation::render() {}

bool Simulation::isFinished() const
{
    return ship_->round() >= raceSetup.finishedRound();
}

bool Simulation::momentReached(int moment) const
{
    const int32_t halfway = currentTrack->trackPoints() / 2;
    switch (moment) {
    case kStartMoment:
        // The last countdown tick: the player's ship is still on the grid.
        return frame >= Playership::kCountdownTicks;
    case kHalfwayMoment:
        return kHalvesPerLap * (ship_->drivenRound() - 1) + (ship_->currpoint() >= halfway ? 1 : 0) >=
               raceSetup.laps;
    case kFinishMoment:
        return isFinished();
    default:
        return false;
    }
}

std::optional<std::string> Simulation::takeMoment()
{
    if (nextMoment_ >= int(kMomentNames.size()) || !momentReached(nextMoment_))
        return std::nullopt;
    return kMomentNames[std::size_t(nextMoment_++)];
}

void Simulation::reportResults(JsonObject& results) const
{
    // The ship may drive on after the finish; the race is its first laps, as many as the setup's.
    // The times are the lap table's: on the real clock the seconds the player saw, which the
    // race's ticks only approach.
    const std::vector<double> lapTimes = hud_->lapTimes(std::size_t(raceSetup.laps));
    double raceSeconds = 0.0;
    for (const double lap : lapTimes)
        raceSeconds += lap;

    results.addString("track", kTrackNames[std::size_t(trackNum)])
        .addString("ship", kShipModels[std::size_t(shipNum)])
        .addBool("finished", isFinished())
        .addInteger("placing", placing())
        .addInteger("laps_completed", int64_t(lapTimes.size()))
        .addInteger("laps_owed", ship_->lapsOwed())
        .addNumbers("lap_times", lapTimes);
    if (isFinished())
        results.addNumber("race_seconds", raceSeconds);
    else
        results.addNull("race_seconds");
    reportSetup(results);
    results.addInteger("powerups_taken", raceTally.powerupsTaken)
        .addInteger("powerups_fired", raceTally.powerupsFired)
        .addInteger("ships_hit", raceTally.shipsHit)
        .addInteger("ships_eliminated", raceTally.shipsEliminated)
        .addString("driver", driver())
        .addObject("weapons", weaponsReport());
    if (arsenal_)
        results.addObject("field_weapons", fieldWeaponsReport());
}

JsonObject Simulation::fieldWeaponsReport() const
{
    const FieldTally& tally = arsenal_->tally();
    JsonObject report;
    report.addInteger("taken", tally.taken)
        .addInteger("fired", tally.fired)
        .addInteger("player_hits", tally.playerHits)
        .addInteger("ships_hit", tally.shipsHit)
        .addInteger("ships_eliminated", tally.shipsEliminated)
        .addNumbers("shots_at_player_ticks", asNumbers(tally.shotsAtPlayerTicks));
    return report;
}

std::vector<Vector3D> Simulation::trackPath() const
{
    std::vector<Vector3D> path;
    for (uint16_t point = 0; point < currentTrack->trackPoints(); ++point)
        path.push_back(currentTrack->positionAtIndex(point));
    return path;
}

void Simulation::createAutopilot()
{
    if (!::autopilot)
        return;
    const std::vector<Vector3D> path = trackPath();
    if (path.size() < kFewestAutopilotPoints) {
        logWarning("the track path has too few points to drive by; the autopilot stays off");
        return;
    }
    autopilot_ = std::make_unique<Autopilot>(*ship_, path, enemies);
}

// The assist steers as the autopilot would, so it needs a path it can drive by.
void Simulation::createSteeringAssist()
{
    const std::vector<Vector3D> path = trackPath();
    if (raceSetup.assist != DrivingAssist::kBrakeAndSteering || path.size() < kFewestAutopilotPoints)
        return;
    steeringAssist_ = std::make_unique<SteeringAssist>(*ship_, path, enemies);
    ship_->setSteeringAssist(steeringAssist_.get());
}

namespace {

void addVector(StateHash& hash, Vector3D v)
{
    hash.add(v.x).add(v.y).add(v.z);
}

void addNode(StateHash& hash, const SceneNode& node)
{
    hash.add(node.enabled());
    addVector(hash, node.position());
    addVector(hash, node.rotation());
}

}  // namespace

uint64_t Simulation::stateHash() const
{
    StateHash hash;
    hash.add(frame);
    addNode(hash, *ship_);
    addVector(hash, ship_->velocity());
    hash.add(ship_->currpoint()).add(int32_t(ship_->round())).add(int32_t(ship_->lapsOwed()));
    hash.add(ship_->ut()).add(ship_->lt()).add(ship_->rt()).add(ship_->xrot());
    hash.add(ship_->hasPowerup()).add(int32_t(ship_->powerupType())).add(int32_t(ship_->placing()));
    for (const auto& enemy : enemies_) {
        addNode(hash, *enemy);
        hash.add(enemy->nearestTrackpoint()).add(int32_t(enemy->round()));
        hash.add(enemy->isHit()).add(enemy->hitFrame());
    }
    for (const auto& box : bonusBoxes_)
        hash.add(box->enabled());
    addNode(hash, *weapon_);
    hash.add(int32_t(weapon_->type())).add(weapon_->startFrame()).add(int32_t(weapon_->qdTrackpoint()));
    hash.add(int32_t(qdEnabled)).add(int32_t(suEnabled)).add(suSpeedup);
    hash.add(raceRandom.state());
    if (arsenal_) {
        hash.add(ship_->isHit()).add(ship_->hitFrame());
        arsenal_->addToHash(hash);
    }
    return hash.value();
}

std::vector<int32_t> Simulation::lapTicks() const
{
    return ship_->lapClock().lapTicks(std::size_t(raceSetup.laps));
}

int16_t Simulation::placing() const
{
    return isFinished() ? ship_->lapClock().finishPlacing() : ship_->placing();
}

const char* Simulation::driver() const
{
    if (autopilot_)
        return autopilot_->driving() ? "autopilot" : "player after autopilot";
    if (novice_)
        return novice_->driving() ? "novice" : "player after novice";
    return "player";
}

// Only what differs from the standard field and handling, so that the
// standard race reports as it always has.
void Simulation::reportSetup(JsonObject& results) const
{
    if (raceSetup.difficulty != Difficulty::kNormal)
        results.addString("difficulty", RaceSetup::difficultyWord(raceSetup.difficulty));
    if (raceSetup.assist != DrivingAssist::kOff)
        results.addString("assist", RaceSetup::assistWord(raceSetup.assist));
}

// Drives as the autopilot decides, so it needs the same path to drive by.
void Simulation::createNoviceDriver()
{
    if (!::novice)
        return;
    std::vector<Vector3D> path;
    for (uint16_t point = 0; point < currentTrack->trackPoints(); ++point)
        path.push_back(currentTrack->positionAtIndex(point));
    if (path.size() < kFewestAutopilotPoints) {
        logWarning("the track path has too few points to drive by; the novice stays off");
        return;
    }
    novice_ = std::make_unique<NoviceDriver>(*ship_, path, enemies);
}

void Simulation::showGhost(SceneNode& ghost)
{
    // The last node drawn, after every shaded one (which leave the fixed
    // pipeline on): the translucent ship blends over a finished picture of
    // the world.
    std::vector<SceneNode*> children = pp_->children();
    children.push_back(&ghost);
    pp_->setChildren(children);
}

EnemyGridSlot Simulation::enemyGridSlot(int slot, int32_t trackPoints)
{
    // Kept non-negative even for a line shorter than the grid.
    const int32_t offset = kGridSpacingPoints * slot - kGridRearPoints;
    const int32_t trackpoint = (offset % trackPoints + trackPoints) % trackPoints;
    return {trackpoint, int16_t(slot > kLastSlotBehindStart ? 1 : 0)};
}

Vector3D Simulation::windmillPosition(int row)
{
    const double* survey = RaceLayout::kWindmillTable[row];
    return MakeVector3D(kWindmillScale * float(survey[0]), kWindmillScale * float(survey[2]) + kWindmillHubHeight,
                        -kWindmillScale * float(survey[1]));
}

Vector3D Simulation::helicopterPosition(int32_t tick)
{
    const double angle = double(tick) / kHeliTicksPerRadian;
    const double radius = RaceLayout::kHeliRadius;
    return MakeVector3D(float(radius * std::cos(angle)), kHeliHeight, float(radius * std::sin(angle)));
}

void Simulation::createPostprocessing()
{
    pp_ = std::make_unique<PostprocessingShader>();
}

void Simulation::createGoochShaders()
{
    gs1_ = std::make_unique<GoochShader>();
    gs2_ = std::make_unique<GoochShader>(kTerrainWarmColors, kTerrainCoolColors, kSurfaceColor,
                                         /*enableTexturing=*/false, /*enableSpecular=*/true,
                                         /*enableQuakeDisruptor=*/false);
    gs4_ = std::make_unique<GoochShader>(kTrackWarmColors, kTrackCoolColors, kSurfaceColor,
                                         /*enableTexturing=*/true, /*enableSpecular=*/true,
                                         /*enableQuakeDisruptor=*/false);
    // Only the raced track shakes under the quake disruptor.
    gs5_ = std::make_unique<GoochShader>(kTrackWarmColors, kTrackCoolColors, kSurfaceColor,
                                         /*enableTexturing=*/true, /*enableSpecular=*/false,
                                         /*enableQuakeDisruptor=*/true);
    gsNo_ = std::make_unique<GoochShader>(GoochShader::FixedPipeline{});
}

void Simulation::listShipModels()
{
    models_.assign(kShipModels.begin(), kShipModels.end());
}

void Simulation::createSkybox()
{
    skybox_ = std::make_unique<Skybox>(std::vector<std::string>(kSkyFaces.begin(), kSkyFaces.end()));
}

void Simulation::loadLandscapeAndTracks()
{
    terrain_ = std::make_unique<Octree>(kTerrainName);
    buildings_ = std::make_unique<Octree>(kBuildingsName);
    for (const char* name : kTrackNames)
        tracks_.push_back(std::make_unique<Track>(name));
    for (const char* name : kTrackBorderNames)
        trackBorders_.push_back(std::make_unique<Octree>(name));
}

void Simulation::selectCurrentTrack()
{
    currentTrack = tracks_[std::size_t(trackNum)].get();
    world_ = keptRaceWorld();
    currentTrackBorder = &world_->borderCollision(std::size_t(trackNum));
}

void Simulation::createPlayerShip()
{
    ship_ = std::make_unique<Playership>(world_->shipHull(std::size_t(shipNum)),
                                         world_->shipProxy(std::size_t(shipNum)));
    ship = ship_.get();
    models_.erase(models_.begin() + shipNum);
    ship_->setPosition(currentTrack->positionAtIndex(0));
    ship_->setRotationFromLookAt(currentTrack->positionAtIndex(1));
}

void Simulation::createExhaustFires()
{
    const RaceLayout::Exhaust& exhaust = RaceLayout::kExhausts[std::size_t(shipNum)];
    auto makeFire = [this](Vector3D offset) {
        auto flame = std::make_unique<FireParticlesystem>(kFireParticles);
        flame->setSize(kFireSize);
        flame->setRelativeModeTarget(ship_.get());
        flame->setPosition(offset);
        return flame;
    };
    fire_ = makeFire(asVector(exhaust.fire));
    fire = fire_.get();
    if (exhaust.twin) {
        fire2_ = makeFire(asVector(exhaust.fire2));
        fire2 = fire2_.get();
    }
}

void Simulation::createWeapon()
{
    // The weapon appends its own Gooch node to the scene here, so that node
    // comes first among the objects and is updated before the world.
    weapon_ = std::make_unique<Weapon>();
    ship_->setWeapon(weapon_.get());
    weapon_->setEnabled(false);
}

void Simulation::createHelicopter()
{
    heli_ = std::make_unique<Octree>(kHeliName);
    rearRotor_ = std::make_unique<Octree>(kRearRotorName);
    rearRotor_->setPosition(asVector(RaceLayout::kRearRotorOffset));
    rearRotor_->setRotationalSpeed(kRearRotorSpin);
    mainRotor_ = std::make_unique<Octree>(kMainRotorName);
    mainRotor_->setPosition(asVector(RaceLayout::kMainRotorOffset));
    mainRotor_->setRotationalSpeed(kMainRotorSpin);
    heli_->addChild(rearRotor_.get());
    heli_->addChild(mainRotor_.get());
    heli = heli_.get();
}

void Simulation::createGate()
{
    gate_ = std::make_unique<Octree>(kGateName);
    gate_->setPosition(currentTrack->positionAtIndex(kGatePathIndex));
    gate_->setColor(Color::fromCalibrated(kGateRed, kGateGreen, kGateBlue, kGateAlpha));
    gate_->setRotation(MakeVector3D(0.0f, float(RaceLayout::kGateYawDegrees[std::size_t(trackNum)]), 0.0f));
}

void Simulation::createEnemies()
{
    // A smaller field keeps the first slots: every model once before any twice.
    const std::size_t field = std::size_t(raceSetup.computerShips);
    for (std::size_t i = 0; i < models_.size() && enemies_.size() < field; ++i)
        enemies_.push_back(std::make_unique<Enemyship>(world_->shipHull(modelIndex(models_[i]))));
    // The second ship of each model shares the first one's mesh.
    const std::size_t models = enemies_.size();
    for (std::size_t i = 0; i < models && enemies_.size() < field; ++i)
        enemies_.push_back(std::make_unique<Enemyship>(*enemies_[i]));

    const int32_t trackPoints = currentTrack->trackPoints();
    for (int slot = 0; slot < int(enemies_.size()); ++slot) {
        Enemyship& enemy = *enemies_[std::size_t(slot)];
        const EnemyGridSlot grid = enemyGridSlot(slot, trackPoints);
        enemy.setRound(grid.round);
        enemy.setNearestTrackpoint(float(grid.trackpoint));
        enemy.setEnemyIndex(int16_t(slot));
        enemies.push_back(&enemy);
    }
}

void Simulation::createWindmills()
{
    windmills_ = std::make_unique<Octree>(kWindmillsName);
    windmillTops_.push_back(std::make_unique<Octree>(kWindmillTopName));
    for (int row = 1; row < kWindmillCount; ++row)
        windmillTops_.push_back(std::make_unique<Octree>(*windmillTops_.front()));

    for (int row = 0; row < kWindmillCount; ++row) {
        Octree& top = *windmillTops_[std::size_t(row)];
        top.setPosition(windmillPosition(row));
        if (row == kStillWindmillRow) {
            top.setRotation(kStillWindmillRotation);
            top.setRotationalSpeed(MakeVector3D(0.0f, 0.0f, 0.0f));
        } else {
            top.setRotation(MakeVector3D(0.0f, 0.0f, raceRandom.floatBetween(0.0f, kFullTurnDegrees)));
            top.setRotationalSpeed(kWindmillSpin);
        }
    }
}

void Simulation::createBonusBoxes()
{
    bonusBoxes_.push_back(std::make_unique<Octree>(world_->bonusBox()));
    for (int box = 1; box < kBonusBoxCount; ++box)
        bonusBoxes_.push_back(std::make_unique<Octree>(*bonusBoxes_.front()));

    for (const auto& box : bonusBoxes_) {
        box->setPosition(bonusBoxPosition());
        box->setRotation(kBonusBoxRotation);
        box->setRotationalSpeed(kBonusBoxSpin);
        bonusboxen.push_back(box.get());
    }
}

// Only Hard's computer ships take and fire power-ups; the other fields race
// exactly as without them.
void Simulation::createFieldArsenal()
{
    if (raceSetup.fieldIsArmed())
        arsenal_ = std::make_unique<FieldArsenal>(*weapon_);
}

Vector3D Simulation::bonusBoxPosition() const
{
    const int32_t trackPoints = currentTrack->trackPoints();
    const int32_t k = raceRandom.intBetween(kBonusPathMargin, trackPoints - kBonusPathMargin);
    const Vector3D p = currentTrack->positionAtIndex(uint16_t(k));
    // The path runs above the road; the box hovers over the road itself.
    const Vector3D road = currentTrack->intersectWithLineStart(p, MakeVector3D(p.x, kBonusProbeBottomY, p.z));
    if (isNoLineHit(road))
        return p;
    return MakeVector3D(p.x, road.y + kBonusHoverHeight, p.z);
}

void Simulation::setUpChaseCamera() const
{
    Camera* camera = scene->camera();
    camera->setRelativeModeTarget(ship_.get());
    camera->setPosition(kChaseCameraOffset);
    camera->setRotation(kChaseCameraRotation);
}

void Simulation::collectShadowCasters()
{
    appendAll(dynamicCasters_, windmillTops_);
    appendAll(dynamicCasters_, bonusBoxes_);
    appendAll(dynamicCasters_, enemies_);
    dynamicCasters_.push_back(heli_.get());

    // Terrain and buildings cast no shadows: too large for a useful map.
    appendAll(staticCasters_, tracks_);
    staticCasters_.push_back(gate_.get());
    staticCasters_.push_back(windmills_.get());
}

void Simulation::buildNodeTree()
{
    gs2_->addChild(terrain_.get());

    addChildren(*gs1_, windmillTops_);
    gs1_->addChild(buildings_.get());
    gs1_->addChild(windmills_.get());

    addChildren(*gsNo_, bonusBoxes_);
    gsNo_->addChild(heli_.get());
    gsNo_->addChild(ship_.get());
    gsNo_->addChild(gate_.get());
    addChildren(*gsNo_, enemies_);

    for (const auto& track : tracks_)
        if (track.get() != currentTrack)
            gs4_->addChild(track.get());
    addChildren(*gs4_, trackBorders_);

    gs5_->addChild(currentTrack);
}

void Simulation::createHUD()
{
    hud_ = std::make_unique<HUD>();
    hud = hud_.get();
}

void Simulation::fillPostprocessing()
{
    pp_->setChildren({gsNo_.get(), gs4_.get(), gs5_.get(), gs1_.get(), gs2_.get()});
}

void Simulation::appendSceneObjects()
{
    sceneObjects_ = {pp_.get(), skybox_.get(), fire_.get(), weapon_.get(), hud_.get()};
    // After the player's weapon, so a tick's hits on the field come in the
    // order the ships and the player's shot have left them.
    if (arsenal_)
        sceneObjects_.insert(sceneObjects_.begin() + 4, arsenal_.get());
    if (fire2_)
        sceneObjects_.push_back(fire2_.get());
    std::vector<SceneNode*> objects = scene->objects();
    objects.insert(objects.end(), sceneObjects_.begin(), sceneObjects_.end());
    scene->setObjects(objects);
    // The sky, drawn after the world, fills every pixel the world leaves:
    // its cube is centred on the eye, and the camera's far plane cuts none
    // of it that the chase camera looks at (no clear colour showed in three
    // whole races drawn with a magenta one).
    scene->setBackgroundCovered(true);
}

void Simulation::createSun()
{
    sun_ = std::make_unique<Light>();
    sun_->setPosition(kSunPosition);
    sun_->addShadowCasters({ship_.get()}, /*dynamic=*/true, kShipShadowMapSize);
    sun_->addShadowCasters(dynamicCasters_, /*dynamic=*/true, kWorldShadowMapSize);
    sun_->addShadowCasters(staticCasters_, /*dynamic=*/false, kWorldShadowMapSize);
    std::vector<Light*> lights = scene->lights();
    lights.push_back(sun_.get());
    scene->setLights(lights);
}

void Simulation::startCountdown() const
{
    SoundPlayer::play(HUD::countdownSound(kCountdownSound));
}

// The first frame can come before the first tick: the display should show the
// grid's real standing then, not the zeros of a race nobody has counted.
void Simulation::showTheStartingField() const
{
    ship_->computePlacing();
    hud_->countRacers();
}
