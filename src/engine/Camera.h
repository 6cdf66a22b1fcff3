#pragma once

#include "engine/SceneNode.h"

// The one camera. With a relativeModeTarget it is a chase camera: its own
// position and rotation are offsets in a frame that follows the target's
// position and heading (yaw only).
class Camera : public SceneNode {
public:
    Camera();

    // Stores the size into `width` and `height`, then updateProjection().
    void reshapeNode(const ReshapeSize& size) override;
    // Sets the viewport and the perspective projection; keeps `projectionMatrix`.
    void updateProjection();
    // Multiplies the modelview matrix by the view transform; keeps `viewMatrix`.
    void applyCameraTransformation();

    // Vertical field of view, degrees.
    float fov() const { return fov_; }
    void setFov(float fov) { fov_ = fov; }
    // Near clipping distance, world units.
    float nearPlane() const { return nearPlane_; }
    void setNearPlane(float nearPlane) { nearPlane_ = nearPlane; }
    // Far clipping distance, world units.
    float farPlane() const { return farPlane_; }
    void setFarPlane(float farPlane) { farPlane_ = farPlane; }

private:
    float fov_;
    float nearPlane_;
    float farPlane_;
};
