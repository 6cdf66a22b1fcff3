#include "game/Playership.h"

// The ship mesh is loaded by the base first, so a missing model is reported
// before its proxy is looked for.
Playership::Playership(const std::string& name) : Octree(name), collision_mesh_(name + kCollisionSuffix) {}
