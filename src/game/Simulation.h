#pragma once

#include "engine/Simulator.h"
#include "game/RaceLayout.h"
#include "math/Vector3D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Autopilot;
class SteeringAssist;
class Enemyship;
class FieldArsenal;
class FireParticlesystem;
class GoochShader;
class HUD;
class Light;
class NoviceDriver;
class Octree;
class Playership;
class PostprocessingShader;
class RacePresentation;
class RaceWorld;
class SceneNode;
class Skybox;
class Track;
class Weapon;

// Where a computer ship starts: its index on its own racing line and the lap
// it counts as being on.
struct EnemyGridSlot {
    int32_t trackpoint;  // path index, 0..trackPoints−1
    int16_t round;       // 0 behind the start line, 1 already past it
};

// The race: builds the whole world into the scene once, then circles the
// helicopter every tick. Every other rule of the race lives in the nodes it
// builds (the ships, the weapon and the display). The simulation owns those
// nodes; the scene, the camera, the light and the race globals only point at
// them, and the destructor takes every such pointer back.
class Simulation : public Simulator {
public:
    // Computer ships on the grid, one per racing line of the track.
    static constexpr int kEnemySlots = 8;
    // Windmills in the park, one spinning top each.
    static constexpr int kWindmillCount = RaceLayout::kWindmillCount;
    // Bonus boxes placed along the track.
    static constexpr int kBonusBoxCount = 10;

    // init: builds the race world for `trackNum` (0..2) and `shipNum` (0..4),
    // which the command line has checked, into `scene` and starts the
    // countdown sound.
    Simulation();
    // Takes the nodes and the sun back out of the scene and clears the race globals.
    ~Simulation() override;
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // Lets the autopilot or the novice choose its keys, when one drives, then moves the
    // helicopter one tick along its circle, nose ahead.
    void update() override;
    // Nothing: the world draws itself through the scene's objects.
    void render() override;
    // The player's ship has crossed the line after its third lap.
    bool isFinished() const override;
    // "start" on the last countdown tick (the player still on the grid),
    // "halfway" half-way through the second lap, "finish" at the finish;
    // each once and in that order.
    std::optional<std::string> takeMoment() override;
    // The race so far: finished or not, placing, lap times, the difficulty
    // and the assist where they are not Normal and off, power-ups taken
    // and fired, computer ships hit and eliminated, who drives, and per
    // power-up type the firings and the ships it hit, with their ticks.
    void reportResults(JsonObject& results) const override;
    // Every ship's position, rotation and velocity or path progress, the
    // player's laps, ramps and power-up, the bonus boxes taken, the weapon
    // and its effects, and the race's random generator.
    uint64_t stateHash() const override;
    // The seed the race's rules drew from (raceSeed, else one from rand()).
    uint32_t seed() const { return seed_; }
    // The first three laps' times in ticks, as many as have been driven.
    std::vector<int32_t> lapTicks() const;
    // The player's place now, or at the finish once finished.
    int16_t placing() const;
    // The computer ships' power-ups in a Hard race; null in the others.
    const FieldArsenal* fieldArsenal() const { return arsenal_.get(); }
    // Shows `ghost` in the race: updated with the world, drawn last, seen by
    // no other ship. The caller keeps it until the race is gone.
    void showGhost(SceneNode& ghost);

    // Grid position of computer ship `slot` (0..7) on a line of `trackPoints` points.
    static EnemyGridSlot enemyGridSlot(int slot, int32_t trackPoints);
    // World position of the hub of windmill `row` (0..24).
    static Vector3D windmillPosition(int row);
    // Where the helicopter is at update tick `tick`.
    static Vector3D helicopterPosition(int32_t tick);
    // The model name of ship `index` (0..4), as -s chooses it: "ekiben", "f2", ...
    static const char* shipModel(int index);
    // The name of track `index` (0..2): "track1", "track2", "track3".
    static const char* trackName(int index);

private:
    void createPostprocessing();
    void createGoochShaders();
    void listShipModels();
    void createSkybox();
    void loadLandscapeAndTracks();
    void selectCurrentTrack();
    void createPlayerShip();
    void createExhaustFires();
    void createWeapon();
    void createHelicopter();
    void createGate();
    void createEnemies();
    void createWindmills();
    void createBonusBoxes();
    void createFieldArsenal();
    void setUpChaseCamera() const;
    void collectShadowCasters();
    void buildNodeTree();
    void createHUD();
    void fillPostprocessing();
    void appendSceneObjects();
    void createSun();
    void startCountdown() const;
    void createAutopilot();
    void createSteeringAssist();
    std::vector<Vector3D> trackPath() const;
    void showTheStartingField() const;
    JsonObject fieldWeaponsReport() const;

    Vector3D bonusBoxPosition() const;
    bool momentReached(int moment) const;
    const char* driver() const;
    void reportSetup(JsonObject& results) const;
    void createNoviceDriver();

    std::unique_ptr<PostprocessingShader> pp_;
    std::unique_ptr<GoochShader> gs1_;
    std::unique_ptr<GoochShader> gs2_;
    std::unique_ptr<GoochShader> gs4_;
    std::unique_ptr<GoochShader> gs5_;
    std::unique_ptr<GoochShader> gsNo_;
    // The ship models not taken by the player, in model order.
    std::vector<std::string> models_;
    // The meshes the rules only collide with (the border, the ship's proxy),
    // shared with every other race on the same world.
    std::shared_ptr<const RaceWorld> world_;
    std::unique_ptr<Skybox> skybox_;
    std::unique_ptr<Octree> terrain_;
    std::unique_ptr<Octree> buildings_;
    std::vector<std::unique_ptr<Track>> tracks_;
    std::vector<std::unique_ptr<Octree>> trackBorders_;
    std::unique_ptr<Playership> ship_;
    std::unique_ptr<FireParticlesystem> fire_;
    std::unique_ptr<FireParticlesystem> fire2_;
    std::unique_ptr<Weapon> weapon_;
    // The computer ships' power-ups: Hard only, null otherwise.
    std::unique_ptr<FieldArsenal> arsenal_;
    std::unique_ptr<Octree> heli_;
    std::unique_ptr<Octree> rearRotor_;
    std::unique_ptr<Octree> mainRotor_;
    std::unique_ptr<Octree> gate_;
    std::vector<std::unique_ptr<Enemyship>> enemies_;
    std::unique_ptr<Octree> windmills_;
    std::vector<std::unique_ptr<Octree>> windmillTops_;
    std::vector<std::unique_ptr<Octree>> bonusBoxes_;
    std::vector<Octree*> dynamicCasters_;
    std::vector<Octree*> staticCasters_;
    std::unique_ptr<HUD> hud_;
    std::unique_ptr<Light> sun_;
    // Exactly what this simulation appended to the scene's objects.
    std::vector<SceneNode*> sceneObjects_;
    // Drives the player's ship in attract mode; null otherwise.
    std::unique_ptr<Autopilot> autopilot_;
    // Steers near the walls with the brake-and-steering assist; null otherwise.
    std::unique_ptr<SteeringAssist> steeringAssist_;
    // The next moment takeMoment() waits for, an index into its list.
    int nextMoment_ = 0;
    uint32_t seed_;
    // Drives the player's ship as a newcomer would, when the command line asks; null otherwise.
    std::unique_ptr<NoviceDriver> novice_;
    // Plays and shows the race's events; the race's event sink while this race lives.
    std::unique_ptr<RacePresentation> presentation_;
};
