#pragma once

#include "game/WeaponType.h"
#include "math/RaceRandom.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct CollisionMesh;
class Enemyship;
class FireParticlesystem;
class HUD;
class Octree;
class Playership;
class RaceEventSink;
class Track;

// The actors of the race, set once by the world assembly and read by the
// other race nodes every tick. All are null or empty until then; nothing owns
// them through these names (the nodes live until the process ends).
//
// The weapon's own state is in game/WeaponGlobals.h (the quake's, which the
// shading reads, in effects/QuakeRipple.h); the weapon node itself joins with
// the race world that builds it.

// The player's ship.
extern Playership* ship;
// The computer ships, slots 0..7 in grid order.
extern std::vector<Enemyship*> enemies;
// The track being raced; every path position is asked of it.
extern Track* currentTrack;
// The collision mesh of the raced track's border, standing at the origin
// unturned. It is only ever collided with, so it is no GL object.
extern const CollisionMesh* currentTrackBorder;
// The helicopter circling over the landscape.
extern Octree* heli;
// The bonus boxes along the track, in placement order.
extern std::vector<Octree*> bonusboxen;
// The heads-up display.
extern HUD* hud;
// The exhaust flame of the player's ship; its size follows the ship's speed.
extern FireParticlesystem* fire;
// The second exhaust flame; null for ship models with a single engine.
extern FireParticlesystem* fire2;

// What the player did with one weapon type in the race so far.
struct WeaponTally {
    int32_t fired = 0;                // times the player fired it
    int32_t hits = 0;                 // its share of shipsHit, or for the plasma bolt of shipsEliminated
    std::vector<int32_t> firedTicks;  // the `frame` of each firing, in order
    std::vector<int32_t> hitTicks;    // the `frame` of each hit, once per ship, in order

    // Counts a hit by this weapon type in update tick `tick`.
    void countHit(int32_t tick)
    {
        ++hits;
        hitTicks.push_back(tick);
    }
};

// What the player did in the race so far, kept for the run report. Counted
// where it happens; the world assembly starts it from zero.
struct RaceTally {
    int32_t powerupsTaken = 0;     // bonus boxes the player's ship took
    int32_t powerupsFired = 0;     // power-ups the player fired
    int32_t shipsHit = 0;          // hits that set a computer ship spinning
    int32_t shipsEliminated = 0;   // computer ships the plasma bolt took out
    std::array<WeaponTally, kWeaponTypeCount> byWeapon;  // indexed by WeaponType

    // The tally of weapon `type`, one of the WeaponType constants.
    WeaponTally& weapon(WeaponType type) { return byWeapon[std::size_t(type)]; }
    const WeaponTally& weapon(WeaponType type) const { return byWeapon[std::size_t(type)]; }
};
extern RaceTally raceTally;

// The seed the next race's rules draw from; unset, the race takes one from
// rand() (which --seed or the clock seeded), so that it is still repeatable.
extern std::optional<uint32_t> raceSeed;
// Every random choice of the race's rules (bonus boxes, power-ups, the
// windmills' angles) comes from here, never from rand(): the effects draw
// from rand() once per rendered frame, which must not change the race.
extern RaceRandom raceRandom;

// Where the race's rules send the sounds, messages, field of view, flame
// sizes and lap changes they raise, each at the moment it happens. The one
// global of its kind, standing in for the race object that will own it: the
// windowed race points it at its presentation for its life; otherwise it
// points at a sink that drops every event. Never null.
extern RaceEventSink* raceEvents;

// Clears what a race leaves behind: the actors above, the tally and the
// weapon's published state (a deployment cut short leaves its effect on).
// The event sink goes back to dropping events. The seed and the random
// numbers stay: the next race's construction sets them.
void resetRaceGlobals();
