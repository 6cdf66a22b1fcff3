/*
 * Sets up the viewport, the perspective projection and the view transform in OpenGL, and reads
 * both matrices back into shared arrays for code that needs them later. A reshape passes through
 * to the projection, but a changed field of view or clipping plane takes effect only at the next
 * updateProjection.
 */
#include "engine/Camera.h"

#include "engine/EngineGlobals.h"
#include "platform/GLEntryPoints.h"

namespace {
constexpr float kDefaultFovDegrees = 45.0f;
constexpr float kDefaultNearPlane = 1.0f;
constexpr float kDefaultFarPlane = 7000.0f;
}  // namespace

Camera::Camera() : fov_(kDefaultFovDegrees), nearPlane_(kDefaultNearPlane), farPlane_(kDefaultFarPlane) {}

void Camera::reshapeNode(const ReshapeSize& size)
{
    width = static_cast<float>(size[0]);
    height = static_cast<float>(size[1]);
    updateProjection();
}

void Camera::updateProjection()
{
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The height must not be 0; 1200 by 800 gives an aspect of 1.5.
    gluPerspective(fov_, width / height, nearPlane_, farPlane_);
    glMatrixMode(GL_MODELVIEW);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionMatrix);
}

void Camera::applyCameraTransformation()
{
    // The inverse of the camera's placement: negated angles in reverse order, then the negated
    // position.
    glRotatef(-rotation_.x, 1, 0, 0);
    glRotatef(-rotation_.y, 0, 1, 0);
    glRotatef(-rotation_.z, 0, 0, 1);
    glTranslatef(-position_.x, -position_.y, -position_.z);
    if (const SceneNode* target = relativeModeTarget_) {
        // Only the target's heading is followed, not its pitch or roll.
        glRotatef(-target->rotation().y, 0, 1, 0);
        glTranslatef(-target->position().x, -target->position().y, -target->position().z);
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
}
