#pragma once

#include "engine/Octree.h"
#include "engine/SceneNode.h"
#include "math/Vector3D.h"
#include "platform/GLEntryPoints.h"

#include <cstdint>
#include <memory>
#include <vector>

// One shadow map of a light and what projects into it. A record is never
// changed once made; only the matrix it points to is rewritten, in place, each
// time the map is generated. Copies of a record share that matrix, so a reader
// holding a copy always sees the latest generation.
struct ShadowCasterRecord {
    std::vector<Octree*> casters;  // the meshes rendered into the map, in order; not owned
    int16_t size = 0;              // side of the square map in texels, after clamping to the GL maximum
    std::shared_ptr<float[]> matrix;  // 16 floats, column-major: world to shadow texture coordinates (s, t, r, q)
    GLuint fbo = 0;                // the framebuffer object that renders into the map
    GLuint texture = 0;            // the depth texture
};

// The light frustum fitted around a group of casters, seen from one point.
struct ShadowFrustum {
    Vector3D mostNegPoint;      // lowest corner of the casters' bounds, per axis
    Vector3D mostPosPoint;      // highest corner of the casters' bounds, per axis
    bool anyNodeSeen = false;   // false when no caster contributed a node: nothing to fit
    Vector3D sceneCenter;       // middle of the bounds
    float sceneBoundingRadius = 0.0f;   // half the bounds' diagonal
    float lightToSceneDistance = 0.0f;  // from the light to sceneCenter
    float nearPlane = 0.0f;             // distance to the near side of the bounding sphere; may be negative
    float fieldOfView = 0.0f;           // degrees the bounding sphere spans as seen from the light
};

// Lights constructed and not yet destroyed; a new light takes it as its index.
extern uint8_t numlights;

// A light source: one fixed-function OpenGL light (GL_LIGHT0 + its index) and
// any number of square depth maps of caster meshes rendered from its position,
// each with the matrix that projects world positions into it. Dynamic maps are
// regenerated at every render; static ones once, when they are added.
class Light : public SceneNode {
public:
    // init: takes the next light index, sets up and enables its fixed-function
    // light (enabling lighting for the first light) and starts with no maps.
    Light();
    // dealloc: disables the fixed-function light, frees the index and deletes
    // the shadow maps' textures and framebuffers.
    ~Light() override;
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    // Regenerates every dynamic map in list order; no transform, no children.
    void render() override;
    // Makes one map of `casters` (size clamped to the GL maximum) and files its
    // record as dynamic or static; a static map is generated here, once.
    void addShadowCasters(const std::vector<Octree*>& casters, bool dynamic, int16_t shadowmapSize);
    // Renders the map of `shadowDict` and rewrites its matrix; `dynamic` fits
    // the frustum to the casters' visible nodes instead of their whole meshes.
    void generateShadowMap(const ShadowCasterRecord& shadowDict, bool dynamic);

    // The maps regenerated at every render, in the order they were added.
    const std::vector<ShadowCasterRecord>& dynamicCasterDicts() const { return dynamicCasterDicts_; }
    void setDynamicCasterDicts(const std::vector<ShadowCasterRecord>& records) { dynamicCasterDicts_ = records; }
    // The maps generated once, in the order they were added.
    const std::vector<ShadowCasterRecord>& staticCasterDicts() const { return staticCasterDicts_; }
    void setStaticCasterDicts(const std::vector<ShadowCasterRecord>& records) { staticCasterDicts_ = records; }
    // The index of this light's fixed-function light above GL_LIGHT0.
    uint8_t lightIndex() const { return lightIndex_; }

    // The frustum from `lightPosition` around the casters: their visible
    // nodes when `dynamic`, else their root boxes; each box counts as a sphere
    // of its full diagonal around its centre, offset by the caster's position.
    static ShadowFrustum fitShadowFrustum(const std::vector<Octree*>& casters, bool dynamic, Vector3D lightPosition);

private:
    GLenum glLight() const;
    void setUpFixedFunctionLight() const;
    static GLuint createDepthTexture(int16_t size);
    static GLuint createDepthFramebuffer(GLuint texture);
    void renderIntoMap(const ShadowCasterRecord& shadowDict, const ShadowFrustum& frustum) const;

    uint8_t lightIndex_;
    std::vector<ShadowCasterRecord> dynamicCasterDicts_;
    std::vector<ShadowCasterRecord> staticCasterDicts_;
};
