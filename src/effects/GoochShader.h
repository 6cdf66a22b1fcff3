#pragma once

#include "engine/NodeShading.h"
#include "engine/RenderQuality.h"
#include "engine/SceneNode.h"
#include "platform/GLEntryPoints.h"

#include <array>
#include <cstdint>
#include <string>

// An effect node that draws its children with Gooch warm-to-cool shading and
// the scene light's three shadow maps, then draws them again as thick black
// back-face lines that outline their silhouettes. The warm and cool tones
// drift through three colour sets, counted in rendered frames. The
// fixed-pipeline variant has no program: it draws the children with the
// fixed-function light and then the same outlines. A mesh part that lies
// wholly outside a dynamic shadow map's reach is drawn by a variant of the
// program without that map's lookup, which would have found it lit.
class GoochShader : public SceneNode, public NodeShading {
public:
    // Selects the fixed-pipeline constructor.
    struct FixedPipeline {};

    // Colour sets per node: three RGB sets, set 0 first.
    static constexpr int kColorSets = 3;
    static constexpr int kColorSetFloats = 3 * kColorSets;
    // Shadow maps the program is written for.
    static constexpr int kShadowMaps = 3;
    // The maps whose lookup a variant of the program may leave out: the two
    // dynamic ones (the ship's and the world's), which see only a part of it.
    static constexpr int kSkippableMaps = 2;
    // Programs per node: one for each set of maps left out, none left out first.
    static constexpr int kProgramVariants = 1 << kSkippableMaps;
    // How far the quake ripple moves a vertex of the meshes it shakes, along
    // its normal, in their units (kQuakeAmplitude of gooch.vert).
    static constexpr float kQuakeReach = 1.5f;
    // Grown onto every mesh part's bounds before its reach is tested, in its
    // units: the program's arithmetic need not round as this node's does.
    static constexpr float kReachMargin = 1.0f;

    // init: the default colour sets and surface colour, no texturing,
    // specular on, no quake disruptor.
    GoochShader();
    // initWithWarmColors: copies the colour sets (9 floats each) and the
    // surface colour (3 floats), loads the "gooch" program with the defines of
    // the three flags and sets its uniforms once.
    GoochShader(const float warmColors[kColorSetFloats], const float coolColors[kColorSetFloats],
                const float surfaceColor[3], bool enableTexturing, bool enableSpecular, bool enableQuakeDisruptor);
    // initWithFixedPipeline: no program, no uniforms, fixed-function drawing.
    explicit GoochShader(FixedPipeline);
    // Deletes the program, if one was loaded.
    ~GoochShader() override;
    GoochShader(const GoochShader&) = delete;
    GoochShader& operator=(const GoochShader&) = delete;

    // Draws the children shaded, then as outlines; the node's own transform
    // and renderNode are not used.
    void render() override;

    // The program's defines for the three flags, in the order TEXTURING,
    // NO_SPECULAR, QUAKE_DISRUPTOR, one "#define NAME\n" line each.
    static std::string preprocessorDefines(bool enableTexturing, bool enableSpecular, bool enableQuakeDisruptor);
    // The defines that give up work for a cheaper picture: NO_SHADOWS,
    // VERTEX_TONES; none for the full picture.
    static std::string qualityDefines(RenderQuality quality);
    // The defines of the variant leaving out the maps of the bits of
    // `skippedMaps` (bit i: SKIP_SHADOW_MAPi).
    static std::string variantDefines(int skippedMaps);

    // Switches to the variant that leaves out each dynamic map whose reach
    // the part's box, grown by the ripple and the margin, lies wholly outside.
    void beforePart(const float modelview[16], const float boxMin[3], const float boxMax[3]) override;
    // Back to the full program.
    void afterParts() override;
    // The variant drawing now (bit i: map i left out); 0 outside a part.
    int currentVariant() const { return currentVariant_; }

    // The linked Gooch program; 0 for the fixed-pipeline variant.
    GLuint program_object() const { return program_object_; }
    // Index 0..2 of the current colour set.
    int32_t cur_color() const { return cur_color_; }
    // Countdown of the colour cycle, in rendered frames.
    int32_t color_cycle_pause() const { return color_cycle_pause_; }
    // The warm tone last computed and uploaded (RGB).
    const float* warm() const { return warm_; }
    // The cool tone last computed and uploaded (RGB).
    const float* cool() const { return cool_; }
    // The base surface colour (RGB).
    const float* surfaceColor() const { return surfaceColor_; }
    // The three warm colour sets, set-major (9 floats).
    const float* gooch_warm_colors() const { return gooch_warm_colors_; }
    // The three cool colour sets, set-major (9 floats).
    const float* gooch_cool_colors() const { return gooch_cool_colors_; }
    // True for the fixed-pipeline variant.
    bool fixedPipeline() const { return fixedPipeline_; }

private:
    void setUniformsOnce() const;
    void setProgramUniformsOnce() const;
    bool advanceColorCycle();
    void uploadTones() const;
    void bindShadowMaps();
    void uploadEyeLight() const;
    void renderChildren();
    void renderOutlines();
    // The framebuffer drawn into has samples, and multisampling is on.
    static bool drawingMultisampled();
    GLint uniform(const char* name) const;
    // Runs `set` with each of the node's programs in use, the full one last.
    template <typename Set>
    void setInEveryProgram(Set set) const;
    // The node draws parts by variant: shadows on and a program of its own.
    bool shadesByPart() const { return shadows_ && !fixedPipeline_; }

    GLuint program_object_ = 0;
    // The variants by the maps they leave out; [0] is program_object_.
    std::array<GLuint, kProgramVariants> programs_ = {};
    int currentVariant_ = 0;
    float partGrowth_ = kReachMargin;
    // Eye coordinates to each map's (s, t, r, q), as uploaded for this frame.
    float eyeToMap_[kShadowMaps][16] = {};
    bool shadows_ = true;  // the program looks the shadow maps up
    int32_t cur_color_ = 0;
    int32_t color_cycle_pause_ = 0;
    float warm_[3] = {};
    float cool_[3] = {};
    float surfaceColor_[3] = {};
    float gooch_warm_colors_[kColorSetFloats] = {};
    float gooch_cool_colors_[kColorSetFloats] = {};
    bool fixedPipeline_ = false;
};
