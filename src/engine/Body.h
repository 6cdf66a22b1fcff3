#pragma once

#include "math/Vector3D.h"

// The placement and motion of anything that takes part in a race: a position,
// an Euler rotation in degrees, per-tick speeds and an enabled flag. It needs
// no window, so a race's rules can move bodies without drawing them; the
// drawn nodes are bodies too and move by this very code, so a drawn race and
// an undrawn one agree to the last bit. SceneNode answers the facing
// queries for a node that points at a target node as well: reach a drawn node
// through SceneNode, not Body, wherever it may have one.
class Body {
public:
    // At the origin, unturned, at rest and enabled.
    Body();

    // A flag for the body's users; nothing here consults it.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Translation in the parent's frame, world units.
    Vector3D position() const { return position_; }
    void setPosition(Vector3D position) { position_ = position; }
    // Euler angles in degrees: x pitch, y yaw, z roll.
    Vector3D rotation() const { return rotation_; }
    void setRotation(Vector3D rotation) { rotation_ = rotation; }
    // Added to the position every tick.
    Vector3D speed() const { return speed_; }
    void setSpeed(Vector3D speed) { speed_ = speed; }
    // Added to the rotation every tick, degrees per tick.
    Vector3D rotationalSpeed() const { return rotationalSpeed_; }
    void setRotationalSpeed(Vector3D rotationalSpeed) { rotationalSpeed_ = rotationalSpeed; }

    // One tick of motion: the speed added to the position, then the
    // rotational speed to the rotation. Adding a zero speed turns a -0 into
    // +0, and the race's hash sees it: every body that moved by a tick must
    // still run this, speed or not.
    void integrate();
    // Turns the body to face `lookAt`, a point in the frame of `position`;
    // the roll becomes 0.
    void setRotationFromLookAt(Vector3D lookAt);
    // Moves `position` by `amount` along getLookAt().
    void setPositionByMovingForward(float amount);
    // The unit direction the body faces (its -Z).
    Vector3D getLookAt() const;
    // The body's unit up direction (its +Y).
    Vector3D getUp() const;

    // Adds `amount` to `target` component by component.
    static void addInPlace(Vector3D& target, Vector3D amount);
    // The direction a body faces at `angles`.
    static Vector3D lookAtForAngles(Vector3D angles);
    // The up direction of a body at `angles`.
    static Vector3D upForAngles(Vector3D angles);

protected:
    // Moves `position` by `amount` along the unit direction `lookAt`.
    void moveAlong(Vector3D lookAt, float amount);

    bool enabled_;
    Vector3D position_;
    Vector3D rotation_;
    Vector3D speed_;
    Vector3D rotationalSpeed_;
};
