#include "game/RaceGlobals.h"

Playership* ship = nullptr;
std::vector<Enemyship*> enemies;
Track* currentTrack = nullptr;
Octree* currentTrackBorder = nullptr;
Octree* heli = nullptr;
std::vector<Octree*> bonusboxen;
HUD* hud = nullptr;
FireParticlesystem* fire = nullptr;
FireParticlesystem* fire2 = nullptr;
RaceTally raceTally;
std::optional<uint32_t> raceSeed;
RaceRandom raceRandom;
