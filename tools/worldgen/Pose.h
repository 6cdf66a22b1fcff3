#pragma once

#include "worldgen/Vec3.h"

#include <cmath>

// A rigid placement (rotation, then translation) for putting parts of a model
// or whole models into the world.
class Pose {
public:
    Pose() = default;

    // Turn about the y axis by `degrees`, the way the game turns a node by its
    // yaw: local -z ends up along (-sin, 0, -cos).
    static Pose yaw(double degrees, const Vec3& at = {});
    // Turn about the x axis by `degrees` (right-handed).
    static Pose pitch(double degrees, const Vec3& at = {});
    // Turn about the z axis by `degrees` (right-handed).
    static Pose roll(double degrees, const Vec3& at = {});
    // A pure translation.
    static Pose translation(const Vec3& at);

    // This pose after `inner`: first inner, then this one.
    Pose operator*(const Pose& inner) const;

    Vec3 apply(const Vec3& p) const { return rotate(p) + offset_; }
    Vec3 rotate(const Vec3& v) const
    {
        return {m_[0][0] * v.x + m_[0][1] * v.y + m_[0][2] * v.z, m_[1][0] * v.x + m_[1][1] * v.y + m_[1][2] * v.z,
                m_[2][0] * v.x + m_[2][1] * v.y + m_[2][2] * v.z};
    }

private:
    double m_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 offset_{};
};
