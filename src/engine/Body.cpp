/*
 * Keeps a position and Euler angles in degrees and advances both by their speeds. Forward and up
 * are not stored: each request turns −z or +y through a matrix built from the angles, so they
 * follow a change of rotation_ at once.
 */
#include "engine/Body.h"

#include "math/glm.h"

#include <cmath>

namespace {

constexpr float kForward[4] = {0.0f, 0.0f, -1.0f, 1.0f};
constexpr float kUp[4] = {0.0f, 1.0f, 0.0f, 1.0f};

// An angle that came out as not a number (a zero-length vector, or a cosine
// rounded past ±1) counts as no turn at all.
float angleOrZero(float degrees)
{
    return std::isnan(degrees) ? 0.0f : degrees;
}

// `direction` (x, y, z, w = 1) turned by Euler `angles` in degrees.
Vector3D rotatedByAngles(Vector3D angles, const float direction[4])
{
    float matrix[16];
    glmGenerateRotationMatrixFromAngles4fDeg(matrix, angles.x, angles.y, angles.z);
    float rotated[4];
    glmMultVectorByMatrix4f(rotated, direction, matrix);
    return MakeVector3D(rotated[0], rotated[1], rotated[2]);
}

}  // namespace

Body::Body()
    : enabled_(true),
      position_(MakeVector3D(0, 0, 0)),
      rotation_(MakeVector3D(0, 0, 0)),
      speed_(MakeVector3D(0, 0, 0)),
      rotationalSpeed_(MakeVector3D(0, 0, 0))
{
}

void Body::addInPlace(Vector3D& target, Vector3D amount)
{
    target.x += amount.x;
    target.y += amount.y;
    target.z += amount.z;
}

// Speeds are amounts per call, with no time step, and the angles are not wrapped at 360.
void Body::integrate()
{
    addInPlace(position_, speed_);
    addInPlace(rotation_, rotationalSpeed_);
}

// Here lookAt is a point to face, not a direction as in moveAlong.
void Body::setRotationFromLookAt(Vector3D lookAt)
{
    constexpr float kForward3[3] = {0.0f, 0.0f, -1.0f};
    Vector3D d;
    glmSubtractVector3f(&d.x, &lookAt.x, &position_.x);
    const Vector3D horizontal = MakeVector3D(d.x, 0.0f, d.z);
    const float yaw = angleOrZero(glmComputeVectorAngle3fDeg(kForward3, &horizontal.x));
    const float pitch = angleOrZero(glmComputeVectorAngle3fDeg(&horizontal.x, &d.x));
    rotation_.x = d.y > 0 ? pitch : -pitch;
    // The computed angle has no sign, so the side comes from d.x: a target offset by (1, 0, −1)
    // gives 45, stored as −45 to turn −z towards +x.
    rotation_.y = d.x > 0 ? -yaw : yaw;
    rotation_.z = 0.0f;
}

void Body::setPositionByMovingForward(float amount)
{
    moveAlong(getLookAt(), amount);
}

// The step is amount times the length of lookAt; a negative amount moves backwards.
void Body::moveAlong(Vector3D lookAt, float amount)
{
    position_.x += lookAt.x * amount;
    position_.y += lookAt.y * amount;
    position_.z += lookAt.z * amount;
}

Vector3D Body::lookAtForAngles(Vector3D angles)
{
    return rotatedByAngles(angles, kForward);
}

Vector3D Body::upForAngles(Vector3D angles)
{
    return rotatedByAngles(angles, kUp);
}

Vector3D Body::getLookAt() const
{
    return lookAtForAngles(rotation_);
}

Vector3D Body::getUp() const
{
    return upForAngles(rotation_);
}
