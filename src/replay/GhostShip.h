#pragma once

#include "engine/Octree.h"
#include "replay/ShipPose.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A translucent copy of a ship that follows a recorded race pose by pose: it
// neither collides, takes bonus boxes, nor counts in the placing, since no
// race list holds it. Between two poses it moves and turns in a straight
// line; after the last one it is gone.
class GhostShip : public Octree {
public:
    // How much of the ship's colour covers what is behind it.
    static constexpr float kOpacity = 0.45f;

    // The ship model `name` driving `poses`, one every `sampleTicks` ticks
    // from tick 0; `sampleTicks` is at least 1.
    GhostShip(const std::string& name, std::vector<ShipPose> poses, int32_t sampleTicks);

    // Takes the pose of the current `frame`.
    void updateNode() override;
    // Blends the ship over the picture in the normal pass only, depth-tested
    // against the world: a ghost casts no shadow and has no outline.
    void renderNode() override;

    // The pose at update tick `tick`, between the recorded ones; nothing past the last.
    std::optional<ShipPose> poseAt(int32_t tick) const;

private:
    std::vector<ShipPose> poses_;
    int32_t sampleTicks_;
};
