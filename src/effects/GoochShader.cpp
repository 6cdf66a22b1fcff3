#include "effects/GoochShader.h"

#include "effects/QuakeRipple.h"
#include "effects/ShadowMapReach.h"
#include "engine/EngineGlobals.h"
#include "engine/GLObjects.h"
#include "engine/Light.h"
#include "engine/ResourceLoaders.h"
#include "engine/Scene.h"
#include "math/glm.h"
#include "platform/Fatal.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kDefaultWarmColors[GoochShader::kColorSetFloats] = {
    0.6f, 0.6f, 0.0f,  // set 0
    1.0f, 0.7f, 0.1f,  // set 1
    0.5f, 0.7f, 0.2f,  // set 2
};
constexpr float kDefaultCoolColors[GoochShader::kColorSetFloats] = {
    0.0f, 0.0f, 0.6f,  // set 0
    0.3f, 0.1f, 0.5f,  // set 1
    0.0f, 0.0f, 0.5f,  // set 2
};
constexpr float kDefaultSurfaceColor[3] = {0.75f, 0.75f, 0.75f};
// How much of the surface colour each tone takes in.
constexpr float kDiffuseWarm = 0.4f;
constexpr float kDiffuseCool = 0.4f;
// The light position the program gets when the scene has no light yet.
constexpr Vector3D kFallbackLightPosition = {0.0f, 10.0f, 0.0f};
// Texture units: the mesh texture on 0, the shadow maps on 1..3.
constexpr GLint kMeshTextureUnit = 0;
constexpr GLint kShadowMapUnits[GoochShader::kShadowMaps] = {1, 2, 3};

// The colour cycle, in rendered frames: a set is held this long ...
constexpr int32_t kColorHoldFrames = 250;
// ... then blended towards the next one over this many frames (the last one
// switches sets instead of blending).
constexpr int32_t kColorBlendFrames = 30;

// Outlines: smooth black lines this wide, in pixels.
constexpr GLfloat kOutlineWidth = 4.0f;
// The lighting group is saved too: see renderOutlines.
constexpr GLbitfield kOutlineAttributes =
    GL_CURRENT_BIT | GL_LINE_BIT | GL_POLYGON_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT;

// The program's sources are the resources gooch.vert and gooch.frag.
constexpr const char* kProgramName = "gooch";

constexpr int kMatrixFloats = 16;
constexpr float kIdentity[kMatrixFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The light the program takes its maps and position from: any one will do,
// and the game has exactly one.
Light* sceneLight()
{
    if (scene == nullptr || scene->lights().empty())
        return nullptr;
    return scene->lights().front();
}

// The maps of the scene's light, dynamic ones first; fatal unless there are
// exactly as many as the program samples.
std::vector<const ShadowCasterRecord*> shadowRecords()
{
    std::vector<const ShadowCasterRecord*> records;
    if (const Light* light = sceneLight()) {
        for (const ShadowCasterRecord& record : light->dynamicCasterDicts())
            records.push_back(&record);
        for (const ShadowCasterRecord& record : light->staticCasterDicts())
            records.push_back(&record);
    }
    if (records.size() != GoochShader::kShadowMaps)
        fatal("Error: everythings hardcoded to support 3 shadows");
    return records;
}

}  // namespace

GoochShader::GoochShader()
    : GoochShader(kDefaultWarmColors, kDefaultCoolColors, kDefaultSurfaceColor, false, true, false)
{
}

GoochShader::GoochShader(const float warmColors[kColorSetFloats], const float coolColors[kColorSetFloats],
                         const float surfaceColor[3], bool enableTexturing, bool enableSpecular,
                         bool enableQuakeDisruptor)
{
    std::copy(warmColors, warmColors + kColorSetFloats, gooch_warm_colors_);
    std::copy(coolColors, coolColors + kColorSetFloats, gooch_cool_colors_);
    std::copy(surfaceColor, surfaceColor + 3, surfaceColor_);

    const std::string vertex = LoadShaderSource(kProgramName, "vert");
    const std::string fragment = LoadShaderSource(kProgramName, "frag");
    shadows_ = usesShadows(renderQuality);
    if (enableQuakeDisruptor)
        partGrowth_ += kQuakeReach;
    const std::string defines =
        preprocessorDefines(enableTexturing, enableSpecular, enableQuakeDisruptor) + qualityDefines(renderQuality);
    program_object_ = LoadShaders(vertex.c_str(), fragment.c_str(), defines.c_str(), kProgramName);
    programs_[0] = program_object_;
    if (shadesByPart())
        for (int variant = 1; variant < kProgramVariants; ++variant)
            programs_[variant] = LoadShaders(vertex.c_str(), fragment.c_str(),
                                             (defines + variantDefines(variant)).c_str(), kProgramName);
    setUniformsOnce();
}

GoochShader::GoochShader(FixedPipeline) : fixedPipeline_(true) {}

GoochShader::~GoochShader()
{
    for (const GLuint program : programs_)
        deleteGLProgram(program);
}

std::string GoochShader::preprocessorDefines(bool enableTexturing, bool enableSpecular, bool enableQuakeDisruptor)
{
    std::string defines;
    if (enableTexturing)
        defines += "#define TEXTURING\n";
    if (!enableSpecular)
        defines += "#define NO_SPECULAR\n";
    if (enableQuakeDisruptor)
        defines += "#define QUAKE_DISRUPTOR\n";
    return defines;
}

std::string GoochShader::qualityDefines(RenderQuality quality)
{
    std::string defines;
    if (!usesShadows(quality))
        defines += "#define NO_SHADOWS\n";
    if (!usesPixelTones(quality))
        defines += "#define VERTEX_TONES\n";
    return defines;
}

std::string GoochShader::variantDefines(int skippedMaps)
{
    std::string defines;
    for (int map = 0; map < kSkippableMaps; ++map)
        if (skippedMaps & (1 << map))
            defines += "#define SKIP_SHADOW_MAP" + std::to_string(map) + "\n";
    return defines;
}

GLint GoochShader::uniform(const char* name) const
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return glGetUniformLocation(GLuint(program), name);
}

template <typename Set>
void GoochShader::setInEveryProgram(Set set) const
{
    for (int variant = kProgramVariants - 1; variant >= 0; --variant) {
        if (programs_[variant] == 0)
            continue;
        glUseProgram(programs_[variant]);
        set();
    }
}

void GoochShader::setUniformsOnce() const
{
    setInEveryProgram([this] { setProgramUniformsOnce(); });
    glUseProgram(0);
}

void GoochShader::setProgramUniformsOnce() const
{
    glUniform1i(uniform("texUnit0"), kMeshTextureUnit);
    glUniform1iv(uniform("shadowMap"), kShadowMaps, kShadowMapUnits);
    uploadTones();
    glUniform3f(uniform("SurfaceColor"), surfaceColor_[0], surfaceColor_[1], surfaceColor_[2]);
    glUniform1f(uniform("DiffuseWarm"), kDiffuseWarm);
    glUniform1f(uniform("DiffuseCool"), kDiffuseCool);
    const Light* light = sceneLight();
    const Vector3D lightPosition = light ? light->position() : kFallbackLightPosition;
    glUniform3f(uniform("LightPosition"), lightPosition.x, lightPosition.y, lightPosition.z);
}

void GoochShader::uploadTones() const
{
    glUniform3fv(uniform("WarmColor"), 1, warm_);
    glUniform3fv(uniform("CoolColor"), 1, cool_);
}

// One rendered frame of the colour cycle; true when the tones are to be uploaded.
bool GoochShader::advanceColorCycle()
{
    color_cycle_pause_ -= 1;
    if (color_cycle_pause_ >= 0)
        return false;
    const int32_t next = cur_color_ == kColorSets - 1 ? 0 : cur_color_ + 1;
    if (color_cycle_pause_ > -kColorBlendFrames) {
        const float lerp = color_cycle_pause_ / -float(kColorBlendFrames);
        for (int k = 0; k < 3; ++k) {
            warm_[k] = gooch_warm_colors_[3 * next + k] * lerp + gooch_warm_colors_[3 * cur_color_ + k] * (1 - lerp);
            cool_[k] = gooch_cool_colors_[3 * next + k] * lerp + gooch_cool_colors_[3 * cur_color_ + k] * (1 - lerp);
        }
    } else {
        color_cycle_pause_ = kColorHoldFrames;
        cur_color_ = next;
    }
    return true;
}

void GoochShader::bindShadowMaps()
{
    const std::vector<const ShadowCasterRecord*> records = shadowRecords();
    float inverseView[kMatrixFloats];
    std::copy(kIdentity, kIdentity + kMatrixFloats, inverseView);
    glmGenerateInverseMatrix4f(inverseView, viewMatrix);

    float shadowMatrices[kShadowMaps * kMatrixFloats];
    for (int i = 0; i < kShadowMaps; ++i) {
        glActiveTexture(GL_TEXTURE1 + i);
        glBindTexture(GL_TEXTURE_2D, records[i]->texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // Eye space back to world space, then into the map.
        glmMultMatrix4f(shadowMatrices + i * kMatrixFloats, records[i]->matrix.get(), inverseView);
        std::copy(shadowMatrices + i * kMatrixFloats, shadowMatrices + (i + 1) * kMatrixFloats, eyeToMap_[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    setInEveryProgram([&] { glUniformMatrix4fv(uniform("sm"), kShadowMaps, GL_FALSE, shadowMatrices); });
}

// Without the maps the program cannot find the light from them: it gets the
// scene light's position, in eye coordinates, as LightPosition.
void GoochShader::uploadEyeLight() const
{
    const Light* light = sceneLight();
    const Vector3D position = light ? light->position() : kFallbackLightPosition;
    const float world[4] = {position.x, position.y, position.z, 1.0f};
    float eye[4];
    glmMultVectorByMatrix4f(eye, world, viewMatrix);
    glUniform3f(uniform("LightPosition"), eye[0] / eye[3], eye[1] / eye[3], eye[2] / eye[3]);
}

void GoochShader::render()
{
    if (!fixedPipeline_) {
        glUseProgram(program_object_);
        if (advanceColorCycle())
            setInEveryProgram([this] { uploadTones(); });
        glEnable(GL_TEXTURE_2D);
        if (shadows_)
            bindShadowMaps();
        else
            uploadEyeLight();
        setInEveryProgram([this] {
            glUniform4fv(uniform("qdPosition"), 1, qdPosition);
            glUniform1i(uniform("qdEnabled"), int32_t(qdEnabled));
        });
    }
    if (shadesByPart())
        nodeShading = this;
    renderChildren();
    nodeShading = nullptr;
    if (!fixedPipeline_) {
        glDisable(GL_TEXTURE_2D);
        glUseProgram(0);
    }
    if (flushesMidFrame(renderQuality))
        glFlush();
    if (usesOutlines(renderQuality))
        renderOutlines();
}

void GoochShader::beforePart(const float modelview[16], const float boxMin[3], const float boxMax[3])
{
    int variant = 0;
    for (int map = 0; map < kSkippableMaps; ++map) {
        float objectToMap[kMatrixFloats];
        glmMultMatrix4f(objectToMap, eyeToMap_[map], modelview);
        if (ShadowMapReach::boxOutside(objectToMap, boxMin, boxMax, partGrowth_))
            variant |= 1 << map;
    }
    if (variant == currentVariant_)
        return;
    currentVariant_ = variant;
    glUseProgram(programs_[variant]);
}

void GoochShader::afterParts()
{
    if (currentVariant_ == 0)
        return;
    currentVariant_ = 0;
    glUseProgram(program_object_);
}

void GoochShader::renderChildren()
{
    for (SceneNode* child : children_)
        child->render();
}

bool GoochShader::drawingMultisampled()
{
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    return sampleBuffers > 0 && glIsEnabled(GL_MULTISAMPLE);
}

void GoochShader::renderOutlines()
{
    glPushAttrib(kOutlineAttributes);
    // With colour tracking on, the black line colour would also become the
    // lit material and outlast the pop as the material of the next shaded
    // draw. Unlit lines without tracking are black all the same.
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glLineWidth(kOutlineWidth);
    glColor3f(0.0f, 0.0f, 0.0f);
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
    // A multisampled picture smooths the lines with its samples: GL then
    // ignores line smoothing, and blending opaque black changes no pixel, so
    // both are only worth their cost without multisampling.
    if (!drawingMultisampled()) {
        glEnable(GL_LINE_SMOOTH);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    // Back faces only, so that only their edges along the silhouette stick out
    // from behind the front faces drawn a moment ago.
    renderpass = kOutlinePass;
    renderChildren();
    renderpass = kNormalPass;
    glPopAttrib();
}
