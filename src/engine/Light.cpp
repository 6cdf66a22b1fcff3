/*
 * Renders depth maps of caster meshes from a light's position and keeps for each map the matrix
 * that takes world positions to its texture coordinates. Adding casters makes the record and its
 * GL objects; generating a map fits a frustum around the casters, draws them with depth only and
 * rewrites the matrix that copies of the record share. Static maps go through this once, when
 * added, and dynamic ones at each render. The meshes learn of the pass through the shared
 * renderpass and lightProjectionMatrix.
 */
#include "engine/Light.h"

#include "engine/EngineGlobals.h"
#include "engine/GLObjects.h"
#include "engine/RenderQuality.h"
#include "math/glm.h"
#include "platform/Fatal.h"
#include "platform/Log.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

uint8_t numlights = 0;

namespace {

constexpr std::size_t kInitialCasterListCapacity = 5;
constexpr GLfloat kAmbient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr GLfloat kDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Slope-scaled depth offset of the casters, against shadow acne.
constexpr GLfloat kPolygonOffsetFactor = 4.0f;
constexpr GLfloat kPolygonOffsetUnits = 0.0f;
// Widest light frustum, degrees, before a warning.
constexpr float kMaxFieldOfView = 179.0f;
// Closest near plane, world units; closer ones are clamped for the projection.
constexpr float kMinNearPlane = 5.0f;
constexpr GLdouble kSquareAspect = 1.0;
// Texture coordinates and depth go from [-1, 1] to [0, 1]: translate, then scale.
constexpr GLfloat kBiasTranslation = 0.5f;
constexpr GLfloat kBiasScale = 0.5f;
constexpr int kMatrixFloats = 16;
// Until its first generation a map's matrix sends every point to the middle
// of the map at depth 0, which compares as lit: an ungenerated map shadows
// nothing.
constexpr float kNeverShadowingMatrix[kMatrixFloats] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0, 1};

// Widens the bounds on each axis to hold the sphere. The corners are walked as float arrays, which
// needs x, y and z to lie next to each other in Vector3D.
void includeSphere(ShadowFrustum& frustum, const float center[3], float radius)
{
    float* mostPos = &frustum.mostPosPoint.x;
    float* mostNeg = &frustum.mostNegPoint.x;
    for (int axis = 0; axis < 3; ++axis) {
        if (center[axis] + radius > mostPos[axis])
            mostPos[axis] = center[axis] + radius;
        if (center[axis] - radius < mostNeg[axis])
            mostNeg[axis] = center[axis] - radius;
    }
}

void includeNode(ShadowFrustum& frustum, const octree_node& node, Vector3D position)
{
    // The node's origin is its lowest corner and the extent its full size, so the centre lies half
    // an extent further. An extent of 2, 4, 4 has a diagonal of 6, and the sphere gets that whole
    // 6 as its radius.
    const float extent[3] = {node.aabbExtentX, node.aabbExtentY, node.aabbExtentZ};
    const float center[3] = {node.aabbOriginX + extent[0] / 2 + position.x,
                             node.aabbOriginY + extent[1] / 2 + position.y,
                             node.aabbOriginZ + extent[2] / 2 + position.z};
    includeSphere(frustum, center, glmComputeVectorLength3f(extent));
}

void fitAroundBounds(ShadowFrustum& frustum, Vector3D lightPosition)
{
    const float* neg = &frustum.mostNegPoint.x;
    const float* pos = &frustum.mostPosPoint.x;
    float* center = &frustum.sceneCenter.x;
    float diagonal[3];
    for (int axis = 0; axis < 3; ++axis)
        center[axis] = (neg[axis] + pos[axis]) * 0.5f;
    glmSubtractVector3f(diagonal, neg, pos);
    // With bounds from (-2, -4, -4) to (2, 4, 4) the diagonal is 12 and the radius 6. A light 20
    // away from the centre then gets a near plane of 14 and a field of view of 2 * atan(0.3),
    // about 33.4 degrees.
    frustum.sceneBoundingRadius = glmComputeVectorLength3f(diagonal) / 2;
    frustum.lightToSceneDistance = glmComputeDistance3f(center, &lightPosition.x);
    frustum.nearPlane = frustum.lightToSceneDistance - frustum.sceneBoundingRadius;
    frustum.fieldOfView = glmDegf(2 * std::atan(frustum.sceneBoundingRadius / frustum.lightToSceneDistance));
}

void warnAboutFrustum(const ShadowFrustum& frustum)
{
    // The angle passes 179 degrees only when the radius is about 115 times the light's distance,
    // that is with the light almost at the centre of the bounds.
    if (frustum.fieldOfView > kMaxFieldOfView)
        logWarning("Warning: shadowmap fieldOfView above 179!");
    if (frustum.nearPlane < kMinNearPlane)
        logWarning("Warning: shadowmap nearPlane below 5!");
}

void setLightMatrices(const ShadowFrustum& frustum, Vector3D lightPosition)
{
    const float zNear = frustum.nearPlane > kMinNearPlane ? frustum.nearPlane : kMinNearPlane;
    // The far side of the bounding sphere, measured from the unclamped near plane: 14 + 2 * 6 =
    // 26. With a near plane of -2 the projection runs from 5 to 10.
    const float zFar = frustum.nearPlane + 2 * frustum.sceneBoundingRadius;
    glMatrixMode(GL_PROJECTION);
    // Both matrices pushed here are popped by endDepthOnlyDrawing, so the two calls must stay
    // paired.
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(frustum.fieldOfView, kSquareAspect, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(lightPosition.x, lightPosition.y, lightPosition.z, frustum.sceneCenter.x, frustum.sceneCenter.y,
              frustum.sceneCenter.z, 0.0, 1.0, 0.0);
}

void beginDepthOnlyDrawing()
{
    glShadeModel(GL_FLAT);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Uses the offset that addShadowCasters has set with glPolygonOffset.
    glEnable(GL_POLYGON_OFFSET_FILL);
}

void endDepthOnlyDrawing()
{
    // Sets fixed values instead of restoring saved ones: whatever the state was before the map,
    // smooth shading, lighting, colour material and normalizing are on afterwards.
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// T · S · P · V, built on the modelview stack (which the caller has pushed).
void storeShadowTextureMatrix(float* matrix, const float* lightModelview)
{
    // Each call multiplies on the right, so a point meets the view first and the bias last. After
    // the division by q, -1 becomes -1 * 0.5 + 0.5 = 0 and 1 becomes 1.
    glLoadIdentity();
    glTranslatef(kBiasTranslation, kBiasTranslation, kBiasTranslation);
    glScalef(kBiasScale, kBiasScale, kBiasScale);
    glMultMatrixf(lightProjectionMatrix);
    glMultMatrixf(lightModelview);
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
}

}  // namespace

Light::Light() : lightIndex_(numlights)
{
    // Counted after the index was taken, so the first light has index 0 and is the one that turns
    // lighting on.
    numlights += 1;
    if (lightIndex_ == 0)
        glEnable(GL_LIGHTING);
    setUpFixedFunctionLight();
    dynamicCasterDicts_.reserve(kInitialCasterListCapacity);
    staticCasterDicts_.reserve(kInitialCasterListCapacity);
}

Light::~Light()
{
    glDisable(glLight());
    numlights -= 1;
    for (const auto* records : {&dynamicCasterDicts_, &staticCasterDicts_})
        for (const ShadowCasterRecord& record : *records) {
            // Records made without shadows hold the name 0 here, which both deletions skip.
            deleteGLFramebuffer(record.fbo);
            deleteGLTexture(record.texture);
        }
}

GLenum Light::glLight() const
{
    return GL_LIGHT0 + lightIndex_;
}

void Light::setUpFixedFunctionLight() const
{
    // GL_POSITION goes through the current modelview matrix, as OpenGL does
    // with every light position; later moves of the node do not follow.
    const GLfloat lightPosition[4] = {position_.x, position_.y, position_.z, 1.0f};
    glLightfv(glLight(), GL_AMBIENT, kAmbient);
    glLightfv(glLight(), GL_DIFFUSE, kDiffuse);
    glLightfv(glLight(), GL_POSITION, lightPosition);
    glEnable(glLight());
}

void Light::render()
{
    // A picture without shadows never looks the maps up.
    if (!usesShadows(renderQuality))
        return;
    for (const ShadowCasterRecord& record : dynamicCasterDicts_)
        generateShadowMap(record, true);
}

void Light::addShadowCasters(const std::vector<Octree*>& casters, bool dynamic, int16_t shadowmapSize)
{
    ShadowCasterRecord record;
    record.casters = casters;
    // Allocated once per record: the copy in the list and the local one point to the same floats,
    // so generating from either updates both.
    record.matrix = std::shared_ptr<float[]>(new float[kMatrixFloats]);
    std::copy(kNeverShadowingMatrix, kNeverShadowingMatrix + kMatrixFloats, record.matrix.get());

    GLint maximumSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximumSize);
    // A request of 4096 with a maximum of 2048 gives 2048. The narrowing cannot overflow, since
    // the maximum is used only when it is below an int16_t value.
    record.size = shadowmapSize > maximumSize ? static_cast<int16_t>(maximumSize) : shadowmapSize;

    // A picture without shadows keeps the record (its matrix never shadows)
    // but makes no map to render into or look up.
    if (!usesShadows(renderQuality)) {
        (dynamic ? dynamicCasterDicts_ : staticCasterDicts_).push_back(record);
        return;
    }
    glPolygonOffset(kPolygonOffsetFactor, kPolygonOffsetUnits);
    record.texture = createDepthTexture(record.size);
    record.fbo = createDepthFramebuffer(record.texture);

    if (dynamic) {
        dynamicCasterDicts_.push_back(record);
    } else {
        staticCasterDicts_.push_back(record);
        // Drawn at once from the casters' and the light's present positions; later moves do not
        // reach a static map unless generateShadowMap is called for it again.
        generateShadowMap(record, false);
    }
}

GLuint Light::createDepthTexture(int16_t size)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Filtered, a lookup weighs the four nearest texels' comparisons; the
    // shader then only asks whether that is at least half, so one texel
    // gives the same answer but for some pixels along shadow edges.
    const GLint filter = usesFilteredShadows(renderQuality) ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    // The null pointer reserves storage without filling it; generateShadowMap clears it before
    // drawing.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                 nullptr);
    return texture;
}

GLuint Light::createDepthFramebuffer(GLuint texture)
{
    GLuint framebuffer = 0;
    glGenFramebuffersEXT(1, &framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, texture, 0);
    // A depth-only target: no colour buffer is written or read.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT)
        fatal("Error: couldn't setup FBO %04x", status);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return framebuffer;
}

ShadowFrustum Light::fitShadowFrustum(const std::vector<Octree*>& casters, bool dynamic, Vector3D lightPosition)
{
    ShadowFrustum frustum;
    // The bounds start inside out, so the first sphere replaces both corners on each axis.
    frustum.mostNegPoint = {FLT_MAX, FLT_MAX, FLT_MAX};
    frustum.mostPosPoint = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const Octree* caster : casters) {
        const OctreeBlock& mesh = caster->octree();
        if (!dynamic) {
            // Node 0 is the root, whose box stands for the whole mesh.
            includeNode(frustum, mesh.node(0), caster->position());
            continue;
        }
        // Reads the visible node stack as the caster holds it at this moment; a caster with an
        // empty stack adds nothing to the bounds.
        for (uint16_t entry = 0; entry < caster->visibleNodeStackTop(); ++entry)
            includeNode(frustum, mesh.node(caster->visibleNodeStack()[entry]), caster->position());
    }
    // Looking at x is enough, because includeSphere treats the three axes alike.
    frustum.anyNodeSeen = frustum.mostNegPoint.x != FLT_MAX && frustum.mostPosPoint.x != -FLT_MAX;
    if (frustum.anyNodeSeen)
        fitAroundBounds(frustum, lightPosition);
    return frustum;
}

void Light::generateShadowMap(const ShadowCasterRecord& shadowDict, bool dynamic)
{
    const ShadowFrustum frustum = fitShadowFrustum(shadowDict.casters, dynamic, position_);

    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, shadowDict.size, shadowDict.size);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, shadowDict.fbo);
    // Depth writes may have been left off by a blending pass; the clear and
    // the casters need them.
    glDepthMask(GL_TRUE);
    // Cleared even when no node was seen, so the depths of an earlier generation do not linger.
    // The matrix then keeps its last value.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (frustum.anyNodeSeen)
        renderIntoMap(shadowDict, frustum);
    glPopAttrib();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void Light::renderIntoMap(const ShadowCasterRecord& shadowDict, const ShadowFrustum& frustum) const
{
    warnAboutFrustum(frustum);
    setLightMatrices(frustum, position_);
    beginDepthOnlyDrawing();

    float lightModelview[kMatrixFloats];
    // Read back before the casters are drawn, because they cull against this projection during the
    // pass.
    glGetFloatv(GL_PROJECTION_MATRIX, lightProjectionMatrix);
    glGetFloatv(GL_MODELVIEW_MATRIX, lightModelview);

    renderpass = kShadowMapPass;
    for (Octree* caster : shadowDict.casters)
        caster->render();
    // Back to the normal pass, or the meshes would treat the following picture as a shadow map.
    renderpass = kNormalPass;

    // Has to come before endDepthOnlyDrawing: it overwrites the top of the modelview stack, which
    // the pop there then discards.
    storeShadowTextureMatrix(shadowDict.matrix.get(), lightModelview);
    endDepthOnlyDrawing();
}
