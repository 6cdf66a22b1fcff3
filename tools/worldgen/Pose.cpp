/*
 * Builds rotations about single axes and chains placements. Each turn starts from the identity and
 * overwrites only the four matrix entries of the plane it turns in, so the remaining axis stays
 * fixed. Chaining is not commutative: the right-hand pose acts first.
 */
#include "worldgen/Pose.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }
}  // namespace

Pose Pose::yaw(double degrees, const Vec3& at)
{
    Pose p;
    const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    p.m_[0][0] = c;
    p.m_[0][2] = s;
    p.m_[2][0] = -s;
    p.m_[2][2] = c;
    p.offset_ = at;
    return p;
}

Pose Pose::pitch(double degrees, const Vec3& at)
{
    Pose p;
    const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    p.m_[1][1] = c;
    p.m_[1][2] = -s;
    p.m_[2][1] = s;
    p.m_[2][2] = c;
    p.offset_ = at;
    return p;
}

Pose Pose::roll(double degrees, const Vec3& at)
{
    Pose p;
    const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    p.m_[0][0] = c;
    p.m_[0][1] = -s;
    p.m_[1][0] = s;
    p.m_[1][1] = c;
    p.offset_ = at;
    return p;
}

Pose Pose::translation(const Vec3& at)
{
    Pose p;
    p.offset_ = at;
    return p;
}

Pose Pose::operator*(const Pose& inner) const
{
    Pose result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += m_[r][k] * inner.m_[k][c];
            result.m_[r][c] = sum;
        }
    // The inner offset is turned and then moved by this pose. For yaw(90) * translation({0, 0,
    // -1}) the offset becomes (-1, 0, 0), up to rounding.
    result.offset_ = apply(inner.offset_);
    return result;
}
