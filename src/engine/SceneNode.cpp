#include "engine/SceneNode.h"

#include "math/glm.h"
#include "platform/GLEntryPoints.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

constexpr std::size_t kInitialChildCapacity = 5;
constexpr float kForward[4] = {0.0f, 0.0f, -1.0f, 1.0f};
constexpr float kUp[4] = {0.0f, 1.0f, 0.0f, 1.0f};

void addInPlace(Vector3D& target, Vector3D amount)
{
    target.x += amount.x;
    target.y += amount.y;
    target.z += amount.z;
}

// The readable class name of a node, for description().
std::string typeName(const SceneNode& node)
{
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

// An angle that came out as not a number (a zero-length vector, or a cosine
// rounded past ±1) counts as no turn at all.
float angleOrZero(float degrees)
{
    return std::isnan(degrees) ? 0.0f : degrees;
}

}  // namespace

SceneNode::SceneNode()
    : enabled_(true),
      position_(MakeVector3D(0, 0, 0)),
      rotation_(MakeVector3D(0, 0, 0)),
      speed_(MakeVector3D(0, 0, 0)),
      rotationalSpeed_(MakeVector3D(0, 0, 0)),
      relativeModeTarget_(nullptr)
{
    children_.reserve(kInitialChildCapacity);
}

void SceneNode::transform() const
{
    glTranslatef(position_.x, position_.y, position_.z);
    glRotatef(rotation_.y, 0, 1, 0);
    glRotatef(rotation_.x, 1, 0, 0);
    glRotatef(rotation_.z, 0, 0, 1);
}

void SceneNode::update()
{
    updateNode();
    addInPlace(position_, speed_);
    addInPlace(rotation_, rotationalSpeed_);
    for (SceneNode* child : children_)
        child->update();
}

std::string SceneNode::description() const
{
    char address[2 + 16 + 1];
    std::snprintf(address, sizeof address, "0x%08llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    std::string text = "<" + typeName(*this) + " " + address + ">\n children: (";
    for (const SceneNode* child : children_)
        text += "\n" + child->description();
    return text + (children_.empty() ? ")" : "\n)");
}

void SceneNode::render()
{
    glPushMatrix();
    if (relativeModeTarget_)
        relativeModeTarget_->transform();
    transform();
    renderNode();
    for (SceneNode* child : children_)
        child->render();
    glPopMatrix();
}

void SceneNode::reshape(const ReshapeSize& size)
{
    reshapeNode(size);
    for (SceneNode* child : children_)
        child->reshapeNode(size);
}

void SceneNode::setRotationFromLookAt(Vector3D lookAt)
{
    constexpr float kForward3[3] = {0.0f, 0.0f, -1.0f};
    Vector3D d;
    glmSubtractVector3f(&d.x, &lookAt.x, &position_.x);
    const Vector3D horizontal = MakeVector3D(d.x, 0.0f, d.z);
    const float yaw = angleOrZero(glmComputeVectorAngle3fDeg(kForward3, &horizontal.x));
    const float pitch = angleOrZero(glmComputeVectorAngle3fDeg(&horizontal.x, &d.x));
    rotation_.x = d.y > 0 ? pitch : -pitch;
    rotation_.y = d.x > 0 ? -yaw : yaw;
    rotation_.z = 0.0f;
}

void SceneNode::setPositionByMovingForward(float amount)
{
    const Vector3D lookAt = getLookAt();
    position_.x += lookAt.x * amount;
    position_.y += lookAt.y * amount;
    position_.z += lookAt.z * amount;
}

Vector3D SceneNode::rotatedByOwnAngles(const float direction[4]) const
{
    Vector3D angles = rotation_;
    if (relativeModeTarget_)
        addInPlace(angles, relativeModeTarget_->rotation());
    float matrix[16];
    glmGenerateRotationMatrixFromAngles4fDeg(matrix, angles.x, angles.y, angles.z);
    float rotated[4];
    glmMultVectorByMatrix4f(rotated, direction, matrix);
    return MakeVector3D(rotated[0], rotated[1], rotated[2]);
}

Vector3D SceneNode::getLookAt() const
{
    return rotatedByOwnAngles(kForward);
}

Vector3D SceneNode::getUp() const
{
    return rotatedByOwnAngles(kUp);
}
