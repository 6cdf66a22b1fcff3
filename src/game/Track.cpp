/*
 * Builds the drawn road from circuit data, loaded by name or given.
 */
#include "game/Track.h"

#include <utility>

Track::Track(const std::string& name) : Track(TrackData::load(name)) {}

// The base is built first, so the mesh is read before the move.
Track::Track(TrackData data) : Octree(data.mesh()), data_(std::move(data)) {}
