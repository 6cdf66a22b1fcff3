#include "replay/GhostShip.h"

#include "engine/EngineGlobals.h"
#include "platform/GLEntryPoints.h"

#include <cmath>
#include <utility>

namespace {

constexpr float kFullTurnDegrees = 360.0f;
constexpr float kHalfTurnDegrees = 180.0f;
constexpr GLbitfield kGhostAttributes = GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT |
                                        GL_POLYGON_BIT | GL_TEXTURE_BIT;

float mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Turns the short way round: from 350° to 10° through 0°, not back through 180°.
float mixAngle(float a, float b, float t)
{
    float delta = std::fmod(b - a, kFullTurnDegrees);
    if (delta > kHalfTurnDegrees)
        delta -= kFullTurnDegrees;
    else if (delta < -kHalfTurnDegrees)
        delta += kFullTurnDegrees;
    return a + delta * t;
}

}  // namespace

GhostShip::GhostShip(const std::string& name, std::vector<ShipPose> poses, int32_t sampleTicks)
    : Octree(name), poses_(std::move(poses)), sampleTicks_(sampleTicks < 1 ? 1 : sampleTicks)
{
}

std::optional<ShipPose> GhostShip::poseAt(int32_t tick) const
{
    if (tick < 0 || poses_.empty())
        return std::nullopt;
    const std::size_t index = std::size_t(tick / sampleTicks_);
    if (index >= poses_.size())
        return std::nullopt;
    if (index + 1 == poses_.size())
        return tick % sampleTicks_ == 0 ? std::optional<ShipPose>(poses_[index]) : std::nullopt;
    const ShipPose& a = poses_[index];
    const ShipPose& b = poses_[index + 1];
    const float t = float(tick % sampleTicks_) / float(sampleTicks_);
    return ShipPose{mix(a.x, b.x, t),          mix(a.y, b.y, t),           mix(a.z, b.z, t),
                    mixAngle(a.pitch, b.pitch, t), mixAngle(a.yaw, b.yaw, t), mixAngle(a.roll, b.roll, t)};
}

void GhostShip::updateNode()
{
    const std::optional<ShipPose> pose = poseAt(frame);
    setEnabled(pose.has_value());
    if (!pose)
        return;
    setPosition(MakeVector3D(pose->x, pose->y, pose->z));
    setRotation(MakeVector3D(pose->pitch, pose->yaw, pose->roll));
}

void GhostShip::renderNode()
{
    if (renderpass != kNormalPass)
        return;
    // Everything is put back as it was, the current colour too: what is
    // drawn after the ghost (the display's extruded text) takes it as its
    // material, and must look the same with or without a ghost.
    glPushAttrib(kGhostAttributes);
    glEnable(GL_BLEND);
    glBlendColor(0.0f, 0.0f, 0.0f, kOpacity);
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    // Hidden where the world already drawn would hide a real ship, whatever
    // the pass before left switched off; its own faces write no depth, so the
    // world behind still shows through every one of them.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    Octree::renderNode();
    glPopAttrib();
}
