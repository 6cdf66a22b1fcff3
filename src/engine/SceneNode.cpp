/*
 * Walks a tree of nodes depth first, parent before children, for updating and drawing. The GL
 * matrix stack carries each parent's frame down to its children, while the facing vectors are
 * computed from angles alone. Children are not owned, and a cycle among them would recurse without
 * end.
 */
#include "engine/SceneNode.h"

#include "platform/GLEntryPoints.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

constexpr std::size_t kInitialChildCapacity = 5;

// The readable class name of a node, for description().
std::string typeName(const SceneNode& node)
{
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free must release it.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

}  // namespace

SceneNode::SceneNode()
    : relativeModeTarget_(nullptr)
{
    children_.reserve(kInitialChildCapacity);
}

void SceneNode::transform() const
{
    // GL applies the last call to a vertex first: roll about z, then pitch, then yaw, then the
    // move.
    glTranslatef(position_.x, position_.y, position_.z);
    glRotatef(rotation_.y, 0, 1, 0);
    glRotatef(rotation_.x, 1, 0, 0);
    glRotatef(rotation_.z, 0, 0, 1);
}

void SceneNode::update()
{
    updateNode();
    // Speeds set in updateNode count in this same tick, and children update after their parent has
    // moved.
    integrate();
    for (SceneNode* child : children_)
        child->update();
}

std::string SceneNode::description() const
{
    // Room for "0x", 16 hex digits and the terminating null.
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
    // Uses the target's own transform only, without its parents or its own target.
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

void SceneNode::setPositionByMovingForward(float amount)
{
    moveAlong(getLookAt(), amount);
}

Vector3D SceneNode::ownAngles() const
{
    Vector3D angles = rotation_;
    // Angles add per axis: yaw 30 with a target yaw of 20 gives 50. Parent rotations are not
    // included.
    if (relativeModeTarget_)
        addInPlace(angles, relativeModeTarget_->rotation());
    return angles;
}

Vector3D SceneNode::getLookAt() const
{
    return lookAtForAngles(ownAngles());
}

Vector3D SceneNode::getUp() const
{
    return upForAngles(ownAngles());
}
