/*
 * Defines the race's shared pointers, tally and seed, and puts all but the seed and random numbers
 * back to their starting state between races.
 */
#include "game/RaceGlobals.h"

#include "effects/QuakeRipple.h"
#include "game/RaceEventSink.h"
#include "game/WeaponGlobals.h"
#include "input/Keyboard.h"

#include <algorithm>
#include <iterator>

namespace {

// Where the events of a race that nobody watches go.
class DroppingEventSink : public RaceEventSink {
public:
    void take(const RaceEvent&) override {}
};

DroppingEventSink droppedEvents;

}  // namespace

Playership* ship = nullptr;
std::vector<Enemyship*> enemies;
Track* currentTrack = nullptr;
const CollisionMesh* currentTrackBorder = nullptr;
Octree* heli = nullptr;
std::vector<Octree*> bonusboxen;
HUD* hud = nullptr;
FireParticlesystem* fire = nullptr;
FireParticlesystem* fire2 = nullptr;
RaceTally raceTally;
std::optional<uint32_t> raceSeed;
RaceRandom raceRandom;
RaceEventSink* raceEvents = &droppedEvents;

void resetRaceGlobals()
{
    ship = nullptr;
    // Drops the pointers only; the ships themselves are not deleted here.
    enemies.clear();
    currentTrack = nullptr;
    currentTrackBorder = nullptr;
    heli = nullptr;
    bonusboxen.clear();
    hud = nullptr;
    fire = nullptr;
    fire2 = nullptr;
    // A fresh tally also empties every weapon's tick lists.
    raceTally = RaceTally{};
    qdEnabled = 0;
    suEnabled = 0;
    suSpeedup = 0.0f;
    std::fill(std::begin(qdPosition), std::end(qdPosition), 0.0f);
    letTheBrakeDrive(false);
    // Simulation's destructor resets before its presentation is destroyed, so this pointer never
    // outlives the sink it named.
    raceEvents = &droppedEvents;
}
