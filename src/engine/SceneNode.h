#pragma once

#include "engine/Body.h"
#include "math/Vector3D.h"

#include <array>
#include <string>
#include <vector>

// A window size handed to reshape: [width, height] in pixels.
using ReshapeSize = std::array<int, 2>;

// Anything drawn or animated: a body (its transform, position and Euler
// rotation in degrees, and per-tick speeds), an optional node to move with,
// and children drawn in its frame. Subclasses hook into the update, render and
// reshape walks. Nodes are shared by plain pointers and live until the process ends.
class SceneNode : public Body {
public:
    SceneNode();
    virtual ~SceneNode() = default;
    SceneNode(const SceneNode&) = default;
    SceneNode& operator=(const SceneNode&) = default;

    // Multiplies the current GL matrix by translate · Ry · Rx · Rz.
    virtual void transform() const;
    // One update tick: updateNode, then the speeds, then the children.
    virtual void update();
    // "<Type 0x...>" and the children's descriptions, for debugging.
    virtual std::string description() const;
    // Draws the node and its subtree; leaves the GL matrix stack as it was.
    virtual void render();
    // Tells the node and its direct children (only) the new window size.
    virtual void reshape(const ReshapeSize& size);
    // Per-tick hook, before the speeds apply.
    virtual void updateNode() {}
    // Drawing hook, in the node's frame.
    virtual void renderNode() {}
    // Window-size hook.
    virtual void reshapeNode(const ReshapeSize&) {}
    // Turns the node to face `lookAt`, a point in the frame of `position`.
    virtual void setRotationFromLookAt(Vector3D lookAt) { Body::setRotationFromLookAt(lookAt); }
    // Moves `position` by `amount` along getLookAt().
    virtual void setPositionByMovingForward(float amount);
    // The unit direction the node faces (its −Z), the target's angles added.
    virtual Vector3D getLookAt() const;
    // The node's unit up direction (its +Y), the target's angles added.
    virtual Vector3D getUp() const;

    // The node whose own transform is applied before this node's; may be null.
    SceneNode* relativeModeTarget() const { return relativeModeTarget_; }
    void setRelativeModeTarget(SceneNode* target) { relativeModeTarget_ = target; }
    // The nodes updated, drawn and reshaped with this one, in order.
    const std::vector<SceneNode*>& children() const { return children_; }
    void setChildren(const std::vector<SceneNode*>& children) { children_ = children; }
    // Appends a child at the end of the list.
    void addChild(SceneNode* child) { children_.push_back(child); }

protected:
    // The node's angles, the target's added.
    Vector3D ownAngles() const;

    SceneNode* relativeModeTarget_;
    std::vector<SceneNode*> children_;
};
