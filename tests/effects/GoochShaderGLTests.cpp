// The Gooch shading node against a real OpenGL context: its defines and
// uniforms, the colour cycle counted in renders, the shadow-map binding, and
// pictures read back from the frame buffer: shadows, outlines, the
// fixed-pipeline variant, texturing, the highlight and the quake ripple.
#include "effects/GoochShader.h"
#include "engine/EngineGlobals.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "engine/RenderQuality.h"
#include "engine/Scene.h"
#include "game/WeaponGlobals.h"
#include "math/glm.h"
#include "octree/MeshShapes.h"
#include "octree/OctreeBuilder.h"
#include "platform/Color.h"
#include "platform/GLEntryPoints.h"
#include "platform/Preferences.h"
#include "platform/Screenshot.h"
#include "support/GLQueries.h"
#include "support/PngFixtures.h"
#include "support/TempResourceDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using GLQueries::uniformFloats;
using GLQueries::uniformInt;

// The camera's shape, the read-back and the projection use the same size; they have to agree for a
// projected point to index the right pixel.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr float kTolerance = 1e-5f;
// The small maps serve tests that need a map to exist, the sharp ones those that judge where a
// shadow falls.
constexpr int16_t kSmallMap = 16;
constexpr int16_t kSharpMap = 1024;
// The game's sources, read by the node through the resource directory.
const std::filesystem::path kSourceResources =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources";

using Vec3 = std::array<float, 3>;
using Pixel = std::array<int, 3>;

// ------------------------------------------------------------ meshes

// A horizontal square of side 2·span centred on (0, height, 0), facing up.
TriangleMesh ground(float span, int n, bool textured = false)
{
    TriangleMesh mesh;
    mesh.textured = textured;
    // The first edge runs along +x and the second along -z; their cross product is +y, which is
    // what makes the square face up. It lies at y = 0.
    MeshShapes::addQuadGrid(mesh, {-span, 0, span}, {2 * span, 0, 0}, {0, 0, -2 * span}, n);
    return mesh;
}

// An axis-aligned box from low to high, faces outward.
TriangleMesh box(Vec3 low, Vec3 high)
{
    TriangleMesh mesh;
    // For every face below, the first edge crossed with the second points out of the box, for
    // instance +z by +y gives -x. Swapping the edges of one call would turn that face inwards.
    const Vec3 d = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
    MeshShapes::addQuadGrid(mesh, {low[0], low[1], high[2]}, {d[0], 0, 0}, {0, d[1], 0}, 1);    // +z
    MeshShapes::addQuadGrid(mesh, {high[0], low[1], low[2]}, {-d[0], 0, 0}, {0, d[1], 0}, 1);   // -z
    MeshShapes::addQuadGrid(mesh, {high[0], low[1], high[2]}, {0, 0, -d[2]}, {0, d[1], 0}, 1);  // +x
    MeshShapes::addQuadGrid(mesh, {low[0], low[1], low[2]}, {0, 0, d[2]}, {0, d[1], 0}, 1);     // -x
    MeshShapes::addQuadGrid(mesh, {low[0], high[1], high[2]}, {d[0], 0, 0}, {0, 0, -d[2]}, 1);  // +y
    MeshShapes::addQuadGrid(mesh, {low[0], low[1], low[2]}, {d[0], 0, 0}, {0, 0, d[2]}, 1);     // -y
    return mesh;
}

// ------------------------------------------------------------ reading GL back

void expectFloatsNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance,
                      const std::string& what)
{
    // Ends the helper on a length mismatch, before the loop could read past the shorter vector;
    // the calling test goes on. A tolerance of 0 asks for equal values.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i;
}

// A whole frame read back, with pixels addressed from the bottom left.
struct Picture {
    Screenshot shot;

    // Takes the back buffer, so it belongs between rendering and any buffer swap, after which the
    // contents are undefined.
    static Picture read() { return {Screenshot::readBackBuffer(kWindowWidth, kWindowHeight)}; }
    Pixel at(int x, int y) const
    {
        // Four bytes per pixel, rows from the bottom: (5, 5) starts at (5 * 640 + 5) * 4 = 12820.
        // There is no range check, so callers must keep x and y inside the window.
        const uint8_t* p = &shot.pixels[(std::size_t(y) * kWindowWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    int luminance(int x, int y) const
    {
        const Pixel p = at(x, y);
        return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    }
};

// The channels are tested one by one, so a dark but coloured pixel such as (0, 0, 102) does not
// count as black, although its luminance is just 10.
bool isBlack(const Pixel& p, int threshold = 40)
{
    return p[0] < threshold && p[1] < threshold && p[2] < threshold;
}

// Where a world point lands on the screen through the camera's matrices.
std::array<int, 2> project(Vec3 world)
{
    // The matrices are globals describing the camera of the last render, so this belongs after
    // frameWith. gluProject takes doubles, hence the copies.
    double model[16], projection[16], x, y, z;
    for (int i = 0; i < 16; ++i) {
        model[i] = viewMatrix[i];
        projection[i] = projectionMatrix[i];
    }
    const GLint viewport[4] = {0, 0, kWindowWidth, kWindowHeight};
    gluProject(world[0], world[1], world[2], model, projection, viewport, &x, &y, &z);
    return {int(std::lround(x)), int(std::lround(y))};
}

// ------------------------------------------------------------ fixture

constexpr float kGreyBackground = 0.8f;

// Scene, camera, preferences, render pass and GL state are shared by the whole process. SetUp puts
// them into a known state and TearDown leaves them neutral for the tests that follow; the meshes
// and lights a test makes are owned by the fixture.
class GoochShaderGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked first: a fatal failure here keeps the test body from running with lights left
        // over.
        ASSERT_EQ(numlights, 0) << "every light of an earlier test is gone";
        // Copies go into the temporary directory, so a test can replace the shader text without
        // touching the sources.
        for (const char* file : {"gooch.vert", "gooch.frag"})
            std::filesystem::copy_file(kSourceResources / file, resources.path() / file);
        globalPrefs = prefs{};
        renderpass = kNormalPass;
        frame = 1;
        qdEnabled = 0;
        std::fill(qdPosition, qdPosition + 4, 0.0f);
        scene->setObjects({});
        scene->setLights({});
        scene->setSimulator(nullptr);
        Camera* camera = scene->camera();
        camera->setPosition({0, 0, 0});
        camera->setRotation({0, 0, 0});
        camera->setRelativeModeTarget(nullptr);
        camera->reshape({kWindowWidth, kWindowHeight});
        // GL transforms a light position by the model-view matrix current when it is given, so a
        // light made before the first render must not meet a leftover matrix.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // 0.8 * 255 is 204, the background value the pictures are compared with.
        glClearColor(kGreyBackground, kGreyBackground, kGreyBackground, 1.0f);
    }
    void TearDown() override
    {
        // The scene holds bare pointers, so its lists are emptied before the lights they name are
        // destroyed.
        scene->setObjects({});
        scene->setLights({});
        lights.clear();
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_LIGHTING);
        glDisable(GL_NORMALIZE);
        glDisable(GL_TEXTURE_2D);
        glClearColor(0, 0, 0, 0);
        qdEnabled = 0;
        globalPrefs = prefs{};
        renderpass = kNormalPass;
        frame = 0;
        renderQuality = RenderQuality::kHigh;
    }

    // Builds the octree, writes it into the temporary resources and loads it back under the same
    // name. The fixture owns the result, and since the vector holds it by pointer, the returned
    // address survives later calls.
    Octree* mesh(const std::string& name, const TriangleMesh& triangles)
    {
        resources.write(name + ".octree", buildOctree(triangles));
        meshes.push_back(std::make_unique<Octree>(name));
        return meshes.back().get();
    }

    // A light in the scene with two dynamic maps and one static map.
    Light* sceneLight(Vector3D position, const std::vector<Octree*>& firstDynamic,
                      const std::vector<Octree*>& secondDynamic, const std::vector<Octree*>& staticCasters,
                      int16_t size = kSmallMap)
    {
        // The three addShadowCasters calls make the three maps the shader insists on, even when
        // the caster lists are empty. The new light replaces the scene's list, while earlier
        // lights stay alive in the fixture until a test clears them.
        lights.push_back(std::make_unique<Light>());
        Light* light = lights.back().get();
        light->setPosition(position);
        light->addShadowCasters(firstDynamic, true, size);
        light->addShadowCasters(secondDynamic, true, size);
        light->addShadowCasters(staticCasters, false, size);
        scene->setLights({light});
        return light;
    }

    // Draws one frame of the scene with `node` as its only object.
    Picture frameWith(SceneNode& node)
    {
        // Each call is one more render for the node, so a node drawn twice has moved on in its
        // colour cycle.
        scene->setObjects({&node});
        scene->render();
        return Picture::read();
    }

    TempResourceDirectory resources;
    std::vector<std::unique_ptr<Octree>> meshes;
    std::vector<std::unique_ptr<Light>> lights;
};

// Three RGB sets laid end to end. The cycle goes from set 0 to 1 to 2 and back to 0, and set s
// starts at index 3 * s.
const float kDefaultWarm[9] = {0.6f, 0.6f, 0.0f, 1.0f, 0.7f, 0.1f, 0.5f, 0.7f, 0.2f};
const float kDefaultCool[9] = {0.0f, 0.0f, 0.6f, 0.3f, 0.1f, 0.5f, 0.0f, 0.0f, 0.5f};
const float kDefaultSurface[3] = {0.75f, 0.75f, 0.75f};
// Three equal sets: the tones stay put while the cycle runs, so that
// pictures of one node taken on different renders can be compared.
const float kSteadyWarm[9] = {0.6f, 0.6f, 0.0f, 0.6f, 0.6f, 0.0f, 0.6f, 0.6f, 0.0f};
const float kSteadyCool[9] = {0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.6f};

// ------------------------------------------------------------ construction

TEST_F(GoochShaderGLTest, DefinesFollowTheFlagsInOrder)
{
    struct Case {
        bool texturing, specular, quake;
        const char* defines;
    };
    // The eight combinations of the three flags. The specular flag works in reverse: its define
    // appears when the flag is off.
    const Case cases[] = {
        {false, true, false, ""},
        {true, true, false, "#define TEXTURING\n"},
        {false, false, false, "#define NO_SPECULAR\n"},
        {false, true, true, "#define QUAKE_DISRUPTOR\n"},
        {true, false, false, "#define TEXTURING\n#define NO_SPECULAR\n"},
        {true, true, true, "#define TEXTURING\n#define QUAKE_DISRUPTOR\n"},
        {false, false, true, "#define NO_SPECULAR\n#define QUAKE_DISRUPTOR\n"},
        {true, false, true, "#define TEXTURING\n#define NO_SPECULAR\n#define QUAKE_DISRUPTOR\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoochShader::preprocessorDefines(c.texturing, c.specular, c.quake), c.defines)
            << c.texturing << c.specular << c.quake;
}

TEST_F(GoochShaderGLTest, ProgramIsCompiledWithTheDefinesInFrontOfBothStages)
{
    // Sources of our own that paint which defines each stage saw: red for
    // TEXTURING, green for NO_SPECULAR, blue for QUAKE_DISRUPTOR, and only
    // where both stages saw it.
    const char* vertex =
        "varying vec3 seen;\n"
        "void main() {\n"
        "  seen = vec3(0.0);\n"
        "#ifdef TEXTURING\n  seen.r = 1.0;\n#endif\n"
        "#ifdef NO_SPECULAR\n  seen.g = 1.0;\n#endif\n"
        "#ifdef QUAKE_DISRUPTOR\n  seen.b = 1.0;\n#endif\n"
        "  gl_Position = ftransform();\n}\n";
    const char* fragment =
        "varying vec3 seen;\n"
        "void main() {\n"
        "  vec3 here = vec3(0.0);\n"
        "#ifdef TEXTURING\n  here.r = 1.0;\n#endif\n"
        "#ifdef NO_SPECULAR\n  here.g = 1.0;\n#endif\n"
        "#ifdef QUAKE_DISRUPTOR\n  here.b = 1.0;\n#endif\n"
        "  gl_FragColor = vec4(seen * here, 1.0);\n}\n";
    // Overwrites the copies SetUp made, and has to happen before a node is constructed, since the
    // program is built then. The stream is a temporary, so the text is flushed and closed at the
    // semicolon.
    std::ofstream(resources.path() / "gooch.vert", std::ios::trunc) << vertex;
    std::ofstream(resources.path() / "gooch.frag", std::ios::trunc) << fragment;

    Octree* wall = mesh("wall", ground(1.0f, 1));
    wall->setPosition({0, 0, -5});
    wall->setRotation({90, 0, 0});  // facing the camera
    // Without a light of three maps the render would end the program; the casters can stay empty
    // because these shaders sample no map.
    sceneLight({0, 10, 0}, {}, {}, {});
    struct Case {
        bool texturing, specular, quake;
        Pixel expected;
    };
    const Case cases[] = {{false, true, false, {0, 0, 0}},
                          {true, true, false, {255, 0, 0}},
                          {false, false, false, {0, 255, 0}},
                          {true, false, true, {255, 255, 255}}};
    for (const Case& c : cases) {
        GoochShader node(kDefaultWarm, kDefaultCool, kDefaultSurface, c.texturing, c.specular, c.quake);
        node.addChild(wall);
        const Picture picture = frameWith(node);
        EXPECT_EQ(picture.at(kWindowWidth / 2, kWindowHeight / 2), c.expected)
            << c.texturing << c.specular << c.quake;
    }
}

TEST_F(GoochShaderGLTest, ConstructionSetsTheUniformTableOnce)
{
    struct Case {
        const char* what;
        bool withLight;
        std::vector<float> lightPosition;
    };
    // The lightless case has to come first, as sceneLight leaves its light in the scene. Without a
    // light the position falls back to (0, 10, 0).
    const Case cases[] = {{"no light yet", false, {0, 10, 0}}, {"a light in the scene", true, {3, 4, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.withLight)
            sceneLight({3, 4, 5}, {}, {}, {});
        const float surface[3] = {0.1f, 0.2f, 0.3f};
        GoochShader node(kDefaultWarm, kDefaultCool, surface, true, true, true);
        const GLuint program = node.program_object();
        ASSERT_NE(program, 0u);
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(current, 0) << "no program is left current";

        EXPECT_EQ(uniformInt(program, "texUnit0"), 0);
        // Unit 0 belongs to the mesh texture, so shadow map i sits on unit i + 1.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(uniformInt(program, ("shadowMap[" + std::to_string(i) + "]").c_str()), i + 1);
        // Still zero, the value GL gives a uniform when the program links: the tones are first
        // uploaded by a render.
        expectFloatsNear(uniformFloats(program, "WarmColor", 3), {0, 0, 0}, 0, "WarmColor");
        expectFloatsNear(uniformFloats(program, "CoolColor", 3), {0, 0, 0}, 0, "CoolColor");
        expectFloatsNear(uniformFloats(program, "SurfaceColor", 3), {0.1f, 0.2f, 0.3f}, 0, "SurfaceColor");
        expectFloatsNear(uniformFloats(program, "DiffuseWarm", 1), {0.4f}, 0, "DiffuseWarm");
        expectFloatsNear(uniformFloats(program, "DiffuseCool", 1), {0.4f}, 0, "DiffuseCool");
        expectFloatsNear(uniformFloats(program, "LightPosition", 3), c.lightPosition, 0, "LightPosition");
        EXPECT_EQ(node.cur_color(), 0);
        EXPECT_EQ(node.color_cycle_pause(), 0);
        EXPECT_FALSE(node.fixedPipeline());
    }
}

TEST_F(GoochShaderGLTest, DefaultConstructorUsesTheDefaultSetsWithSpecularOnly)
{
    GoochShader node;
    EXPECT_TRUE(std::equal(kDefaultWarm, kDefaultWarm + 9, node.gooch_warm_colors()));
    EXPECT_TRUE(std::equal(kDefaultCool, kDefaultCool + 9, node.gooch_cool_colors()));
    EXPECT_TRUE(std::equal(kDefaultSurface, kDefaultSurface + 3, node.surfaceColor()));
    // Neither texturing nor the quake is compiled in: their uniforms are absent.
    EXPECT_EQ(glGetUniformLocation(node.program_object(), "texUnit0"), -1);
    EXPECT_EQ(glGetUniformLocation(node.program_object(), "qdEnabled"), -1);
    // Gives the -1 checks above their meaning: a program that failed to link would have no
    // location for this name either.
    EXPECT_NE(glGetUniformLocation(node.program_object(), "WarmColor"), -1);
}

// ------------------------------------------------------------ every render

TEST_F(GoochShaderGLTest, EveryRenderBindsTheMapsInListOrderAndUploadsTheirMatrices)
{
    // Added static first: the list order still puts the dynamic maps first.
    lights.push_back(std::make_unique<Light>());
    Light* light = lights.back().get();
    light->addShadowCasters({}, false, kSmallMap);
    light->addShadowCasters({}, true, kSmallMap);
    light->addShadowCasters({}, true, kSmallMap);
    scene->setLights({light});
    const std::vector<const ShadowCasterRecord*> records = {
        &light->dynamicCasterDicts()[0], &light->dynamicCasterDicts()[1], &light->staticCasterDicts()[0]};
    // Map 0 gets 0 to 1.875, map 1 gets 2 to 3.875 and map 2 gets 4 to 5.875, so a mixed-up index
    // shows.
    for (std::size_t i = 0; i < records.size(); ++i)
        for (int k = 0; k < 16; ++k)  // distinct values per map; they need not be invertible
            records[i]->matrix[k] = float(i * 16 + k) * 0.125f;

    GoochShader node(kDefaultWarm, kDefaultCool, kDefaultSurface, false, true, true);
    // With the camera at the origin and unturned, eye and world space would coincide, and a matrix
    // uploaded without undoing the view would pass.
    scene->camera()->setPosition({1, 2, 3});
    scene->camera()->setRotation({10, 20, 0});
    qdEnabled = 1;
    const float quake[4] = {7, 8, 9, 1};
    std::copy(quake, quake + 4, qdPosition);
    frameWith(node);
    GLint active = 0;
    // A shadow unit left selected would receive the texture calls of whatever draws next.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0) << "unit 0 is selected again";

    const GLuint program = node.program_object();
    const std::array<float, 4> worldPoints[] = {{0, 0, 0, 1}, {5, -3, 2, 1}, {-1, 4, 8, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("map " + std::to_string(i));
        const std::vector<float> sm =
            uniformFloats(program, ("sm[" + std::to_string(i) + "]").c_str(), 16);
        // sm takes the eye-space position of a world point where the record's
        // matrix takes the world point itself.
        for (const auto& world : worldPoints) {
            // Two routes to the same place: world to eye to map through sm, and world to map
            // through the record. They agree when sm is the record's matrix combined with the
            // inverse of the view; the error allowed grows with the size of the result.
            float eye[4], viaEye[4], direct[4];
            glmMultVectorByMatrix4f(eye, world.data(), viewMatrix);
            glmMultVectorByMatrix4f(viaEye, eye, sm.data());
            glmMultVectorByMatrix4f(direct, world.data(), records[i]->matrix.get());
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(viaEye[k], direct[k], 1e-3f * std::max(1.0f, std::fabs(direct[k])));
        }
        glActiveTexture(GL_TEXTURE1 + i);
        GLint bound = 0, mode = 0, function = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, &function);
        EXPECT_EQ(GLuint(bound), records[i]->texture);
        // In this mode a lookup returns the outcome of comparing a depth with the stored one
        // instead of the stored depth itself, which shadow samplers need.
        EXPECT_EQ(mode, GL_COMPARE_R_TO_TEXTURE);
        EXPECT_EQ(function, GL_LEQUAL);
    }
    // GL_TEXTURE_2D is enabled per unit, so the check below has to ask about unit 0, and the next
    // frame starts from it too.
    glActiveTexture(GL_TEXTURE0);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    expectFloatsNear(uniformFloats(program, "qdPosition", 4), {7, 8, 9, 1}, 0, "qdPosition");
    EXPECT_EQ(uniformInt(program, "qdEnabled"), 1);
    // Changed between two renders of one node, so values uploaded at construction or on the first
    // render alone would be caught.
    qdEnabled = 0;
    qdPosition[0] = -4;
    frameWith(node);
    EXPECT_EQ(uniformInt(program, "qdEnabled"), 0) << "uploaded again on the next render";
    EXPECT_EQ(uniformFloats(program, "qdPosition", 4)[0], -4.0f);
}

// The tones the cycle uploads on render n (1-based), by an independent model:
// every 280 renders, 29 blending renders towards the next set and one that
// switches, then 250 without uploads.
struct CycleStep {
    bool uploads;
    int setAfter;
    std::array<float, 6> tones;  // warm then cool
};

CycleStep expectedCycleStep(int n)
{
    constexpr int kPeriod = 280, kBlend = 30;
    // Render 280 has phase 280, and render 281 starts over at phase 1 with the next set as from.
    // For n = 600 the phase is 40, from is 2 and to is 0.
    const int phase = (n - 1) % kPeriod + 1;  // 1..280 within the current period
    const int from = ((n - 1) / kPeriod) % 3, to = (from + 1) % 3;
    CycleStep step{phase <= kBlend, phase >= kBlend ? to : from, {}};
    // Phase 1 gives 1/30 and phase 29 gives 29/30. The switching render, phase 30, is held at
    // 29/30 too, so the blend stops short of 1 and that render repeats the tones of the one
    // before.
    const float lerp = float(std::min(phase, kBlend - 1)) / kBlend;
    for (int k = 0; k < 3; ++k) {
        step.tones[k] = kDefaultWarm[3 * to + k] * lerp + kDefaultWarm[3 * from + k] * (1 - lerp);
        step.tones[3 + k] = kDefaultCool[3 * to + k] * lerp + kDefaultCool[3 * from + k] * (1 - lerp);
    }
    return step;
}

TEST_F(GoochShaderGLTest, ColourCycleUploadsOnlyOnTheBlendingAndSwitchingRenders)
{
    sceneLight({0, 10, 0}, {}, {}, {});
    GoochShader node;
    const GLuint program = node.program_object();
    const GLint warmAt = glGetUniformLocation(program, "WarmColor");
    const GLint coolAt = glGetUniformLocation(program, "CoolColor");
    constexpr float kSentinel = -1.0f;
    constexpr int kRenders = 3 * 280 + 31;  // all three sets, back to set 0 and a bit beyond
    int uploads = 0;
    for (int n = 1; n <= kRenders; ++n) {
        glUseProgram(program);
        // No tone is negative, so a -1 that survives the render shows that nothing was uploaded.
        // glUniform writes to the current program, hence the glUseProgram before it in every
        // round.
        glUniform3f(warmAt, kSentinel, kSentinel, kSentinel);
        glUniform3f(coolAt, kSentinel, kSentinel, kSentinel);
        // Called directly, without the scene, so that n counts exactly the renders of this node.
        node.render();
        const CycleStep expected = expectedCycleStep(n);
        const std::vector<float> warm = uniformFloats(program, "WarmColor", 3);
        const std::vector<float> cool = uniformFloats(program, "CoolColor", 3);
        ASSERT_EQ(warm[0] != kSentinel, expected.uploads) << "render " << n;
        ASSERT_EQ(cool[0] != kSentinel, expected.uploads) << "render " << n;
        ASSERT_EQ(node.cur_color(), expected.setAfter) << "render " << n;
        if (!expected.uploads)
            continue;
        ++uploads;
        for (int k = 0; k < 3; ++k) {
            ASSERT_NEAR(warm[k], expected.tones[k], kTolerance) << "render " << n;
            ASSERT_NEAR(cool[k], expected.tones[3 + k], kTolerance) << "render " << n;
            ASSERT_EQ(node.warm()[k], warm[k]);
            ASSERT_EQ(node.cool()[k], cool[k]);
        }
    }
    // 871 renders cover three full periods and 31 renders of a fourth, whose 30 blending and
    // switching renders bring the count to 120.
    EXPECT_EQ(uploads, 4 * 30);
}

TEST_F(GoochShaderGLTest, FirstRenderBlendsOneThirtiethTowardsTheSecondSet)
{
    sceneLight({0, 10, 0}, {}, {}, {});
    GoochShader node;
    node.render();
    // Worked out from the default sets: warm red goes from 0.6 towards 1.0, so 0.6 + 0.4 / 30 =
    // 0.61333, and cool blue from 0.6 towards 0.5, so 0.6 - 0.1 / 30 = 0.59667.
    expectFloatsNear(uniformFloats(node.program_object(), "WarmColor", 3), {0.61333f, 0.60333f, 0.00333f}, 1e-4f,
                     "WarmColor");
    expectFloatsNear(uniformFloats(node.program_object(), "CoolColor", 3), {0.01f, 0.00333f, 0.59667f}, 1e-4f,
                     "CoolColor");
    // It was 0 after construction; the first render takes it one below.
    EXPECT_EQ(node.color_cycle_pause(), -1);
}

TEST_F(GoochShaderGLTest, AnythingButThreeShadowMapsIsFatal)
{
    struct Case {
        const char* what;
        int dynamicMaps, staticMaps;
        bool withLight;
    };
    const Case cases[] = {{"no light", 0, 0, false}, {"two maps", 1, 1, true}, {"four maps", 2, 2, true}};
    GoochShader node;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lights.clear();
        scene->setLights({});
        if (c.withLight) {
            lights.push_back(std::make_unique<Light>());
            for (int i = 0; i < c.dynamicMaps + c.staticMaps; ++i)
                lights.back()->addShadowCasters({}, i < c.dynamicMaps, kSmallMap);
            scene->setLights({lights.back().get()});
        }
        // The render runs in a child process, so the exit does not end the test run and the node
        // here is left untouched for the next case. The pattern is matched against what the child
        // writes to stderr.
        EXPECT_EXIT(node.render(), ::testing::ExitedWithCode(1),
                    "^Error: everythings hardcoded to support 3 shadows$");
    }
}

TEST_F(GoochShaderGLTest, FixedPipelineVariantHasNoProgramCyclesNothingAndNeedsNoLight)
{
    GoochShader node{GoochShader::FixedPipeline{}};
    EXPECT_TRUE(node.fixedPipeline());
    EXPECT_EQ(node.program_object(), 0u);
    Octree* block = mesh("block", box({-1, -1, -1}, {1, 1, 1}));
    block->setPosition({0, 0, -6});
    node.addChild(block);
    const Picture picture = frameWith(node);  // no light anywhere: must not end the program
    EXPECT_NE(picture.at(kWindowWidth / 2, kWindowHeight / 2), (Pixel{204, 204, 204})) << "the block is drawn";
    // The program variant would stand at -1 after its first render; here the counters keep their
    // starting values.
    EXPECT_EQ(node.cur_color(), 0);
    EXPECT_EQ(node.color_cycle_pause(), 0);
}

// ------------------------------------------------------------ pictures

// A flat slab hovering over the ground under a light high above.
struct ShadowScene {
    static constexpr float kGroundSpan = 10.0f;
    static constexpr float kSlabHalf = 2.0f;
    static constexpr float kSlabBottom = 4.5f;
    // Seen from 50 up, the slab's top edge, at height 5 and 2 from the centre, falls on the ground
    // at 2 * 50 / 45, about 2.2.
    static constexpr float kLightHeight = 50.0f;
};

TEST_F(GoochShaderGLTest, CasterDarkensTheGroundUnderItAndNowhereElse)
{
    Octree* floor = mesh("floor", ground(ShadowScene::kGroundSpan, 20));
    Octree* slab = mesh("slab", box({-ShadowScene::kSlabHalf, ShadowScene::kSlabBottom, -ShadowScene::kSlabHalf},
                                    {ShadowScene::kSlabHalf, ShadowScene::kSlabBottom + 0.5f, ShadowScene::kSlabHalf}));
    // From 22 up and 22 back, a pitch of -45 degrees aims at the origin, where the shadow falls.
    scene->camera()->setPosition({0, 22, 22});
    scene->camera()->setRotation({-45, 0, 0});
    const Vector3D sun{0.5f, ShadowScene::kLightHeight, 0.3f};

    // Same ground and light; the slab casts (but is not drawn) in one of them.
    std::vector<Picture> pictures;
    for (const std::vector<Octree*>& casters : {std::vector<Octree*>{floor}, std::vector<Octree*>{floor, slab}}) {
        sceneLight(sun, {}, {}, casters, kSharpMap);
        // A fresh node per picture puts both on the first step of the colour cycle, so their tones
        // can be compared.
        GoochShader node;
        node.addChild(floor);
        pictures.push_back(frameWith(node));
        lights.clear();
    }
    const Picture& bare = pictures[0];
    const Picture& shadowed = pictures[1];

    // The slab's shadow on the ground reaches about 2.2 from the centre.
    int under = 0, around = 0;
    for (float x = -9; x <= 9; x += 0.5f)
        for (float z = -9; z <= 9; z += 0.5f) {
            const std::array<int, 2> p = project({x, 0, z});
            const int darkening = bare.luminance(p[0], p[1]) - shadowed.luminance(p[0], p[1]);
            // Samples between 1.8 and 3.0 are left out, because the shadow's edge lies between
            // them.
            const float reach = std::max(std::fabs(x), std::fabs(z));
            if (reach <= 1.8f) {
                ++under;
                EXPECT_GE(darkening, 30) << "in the shadow at (" << x << ", " << z << ")";
            } else if (reach >= 3.0f) {
                ++around;
                EXPECT_LE(std::abs(darkening), 2) << "outside the shadow at (" << x << ", " << z << ")";
            }
        }
    // Makes sure the loops sampled enough: the grid has 7 * 7 = 49 points within 1.8 and 37 * 37 -
    // 11 * 11 = 1248 at 3.0 or beyond.
    EXPECT_GT(under, 40);
    EXPECT_GT(around, 500);
}

// Walks from a screen edge towards the middle along a row or column and
// returns the first pixels that differ from the background.
std::vector<Pixel> firstPixelsOnTheWayIn(const Picture& picture, int x, int y, int dx, int dy, int count)
{
    // The starting pixel defines the background, so a walk must begin off the object. After the
    // first differing pixel the following ones are taken whatever their colour, up to count; a
    // walk that meets nothing returns an empty list.
    const Pixel background = picture.at(x, y);
    std::vector<Pixel> found;
    for (; x >= 0 && x < kWindowWidth && y >= 0 && y < kWindowHeight && int(found.size()) < count; x += dx, y += dy)
        if (picture.at(x, y) != background || !found.empty())
            found.push_back(picture.at(x, y));
    return found;
}

TEST_F(GoochShaderGLTest, OutlinesRingTheSilhouetteInBlackForBothVariants)
{
    Octree* block = mesh("block", box({-1, -1, -1}, {1, 1, 1}));
    block->setPosition({0, 0, -7});
    block->setRotation({25, 35, 0});
    block->setColor(Color::fromCalibrated(0.2f, 0.8f, 0.3f, 1.0f));
    struct Case {
        const char* what;
        bool fixedPipeline;
    };
    for (const Case& c : {Case{"Gooch program", false}, Case{"fixed pipeline", true}}) {
        SCOPED_TRACE(c.what);
        sceneLight({0, 10, 0}, {}, {}, {});
        std::unique_ptr<GoochShader> node = c.fixedPipeline
                                                ? std::make_unique<GoochShader>(GoochShader::FixedPipeline{})
                                                : std::make_unique<GoochShader>();
        node->addChild(block);
        frameWith(*node);  // a frame before: what one frame leaves must not spoil the next
        const Picture picture = frameWith(*node);
        lights.clear();

        const int cx = kWindowWidth / 2, cy = kWindowHeight / 2;
        EXPECT_FALSE(isBlack(picture.at(cx, cy))) << "the inside is shaded, not outlined";
        EXPECT_EQ(picture.at(5, 5), (Pixel{204, 204, 204})) << "the background stays";
        const std::array<int, 4> walks[] = {{0, cy, 1, 0}, {kWindowWidth - 1, cy, -1, 0}, {cx, 0, 0, 1},
                                            {cx, kWindowHeight - 1, 0, -1}};
        for (const auto& w : walks) {
            // Four pixels from the first change on, as wide as the outline, so a blended first
            // pixel does not hide the black behind it.
            const std::vector<Pixel> edge = firstPixelsOnTheWayIn(picture, w[0], w[1], w[2], w[3], 4);
            EXPECT_TRUE(std::any_of(edge.begin(), edge.end(), [](const Pixel& p) { return isBlack(p); }))
                << "no black line where the walk from (" << w[0] << ", " << w[1] << ") meets the block";
        }
        std::size_t black = 0;
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x)
                black += isBlack(picture.at(x, y));
        EXPECT_GT(black, 300u) << "a ring of 4-pixel lines";
        // A line polygon mode left behind would turn the meshes drawn next into wire frames.
        GLint polygonMode[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        EXPECT_EQ(polygonMode[0], GL_FILL) << "the outline state is popped";
        EXPECT_EQ(renderpass, kNormalPass);
    }
}

// Counts the pixels an outline would paint.
std::size_t blackPixels(const Picture& picture)
{
    std::size_t black = 0;
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x)
            black += isBlack(picture.at(x, y));
    return black;
}

TEST_F(GoochShaderGLTest, CheaperPresetsKeepTheLightAndGiveUpShadowsAndOutlinesOnlyAtLow)
{
    Octree* floor = mesh("floor", ground(ShadowScene::kGroundSpan, 20));
    Octree* slab = mesh("slab", box({-ShadowScene::kSlabHalf, ShadowScene::kSlabBottom, -ShadowScene::kSlabHalf},
                                    {ShadowScene::kSlabHalf, ShadowScene::kSlabBottom + 0.5f, ShadowScene::kSlabHalf}));
    Octree* block = mesh("block", box({-1, -1, -1}, {1, 1, 1}));
    block->setPosition({0, 0, -7});
    block->setRotation({25, 35, 0});
    const Vector3D sun{0.5f, ShadowScene::kLightHeight, 0.3f};
    struct Case {
        RenderQuality quality;
        bool shadows;
        bool outlines;
    };
    // Negative until the first case, the high preset, has measured the open ground; the other
    // presets are compared with it.
    int fullPictureOpenGround = -1;
    for (const Case& c : {Case{RenderQuality::kHigh, true, true}, Case{RenderQuality::kMedium, true, true},
                          Case{RenderQuality::kLow, false, false}}) {
        SCOPED_TRACE(renderQualityName(c.quality));
        renderQuality = c.quality;  // before the maps and programs are made, as at start-up
        // Straight down: eye space is far from world space, so a light taken
        // in the wrong space would turn the ground's tone.
        scene->camera()->setPosition({0, 30, 0});
        scene->camera()->setRotation({-90, 0, 0});
        // Made after the quality is set, once per case. The slab is in the static map but is not a
        // child of the node, so it casts its shadow without blocking the view from above.
        sceneLight(sun, {}, {}, {floor, slab}, kSharpMap);
        {
            // Without a highlight, which low does not draw.
            GoochShader node(kSteadyWarm, kSteadyCool, kDefaultSurface, false, false, false);
            node.addChild(floor);
            const Picture ground = frameWith(node);
            // (7, 7) is well outside the shadow's reach of about 2.2 yet still on the ground,
            // which ends at 10.
            const std::array<int, 2> open = project({7, 0, 7});
            const std::array<int, 2> under = project({0, 0, 0});
            // The light is found from the maps, or from the scene's light without them.
            if (fullPictureOpenGround < 0)
                fullPictureOpenGround = ground.luminance(open[0], open[1]);
            EXPECT_NEAR(ground.luminance(open[0], open[1]), fullPictureOpenGround, 6) << "the lit tone";
            const int darkening = ground.luminance(open[0], open[1]) - ground.luminance(under[0], under[1]);
            if (c.shadows)
                EXPECT_GE(darkening, 30) << "the slab's shadow";
            else
                EXPECT_LE(std::abs(darkening), 6) << "no shadow";
        }
        scene->camera()->setPosition({0, 0, 0});
        scene->camera()->setRotation({0, 0, 0});
        GoochShader node;
        node.addChild(block);
        const std::size_t black = blackPixels(frameWith(node));
        if (c.outlines)
            EXPECT_GT(black, 300u) << "a ring of 4-pixel lines";
        else
            EXPECT_EQ(black, 0u);
        lights.clear();
        // GL keeps an error flag until it is read, so one check at the end covers what the whole
        // case did.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(GoochShaderGLTest, FixedPipelineVariantLightsItsChildren)
{
    // A headlight: the light is made with the camera's frame at the origin.
    lights.push_back(std::make_unique<Light>());
    Octree* block = mesh("block", box({-1, -1, -1}, {1, 1, 1}));
    block->setPosition({0, 0, -7});
    // Turned by 60 degrees, two sides face the viewer at 60 and 30 degrees; at 45 they would be
    // lit about alike and the last check would fail.
    block->setRotation({0, 60, 0});
    block->setColor(Color::fromCalibrated(0.1f, 0.4f, 0.15f, 1.0f));
    GoochShader node{GoochShader::FixedPipeline{}};
    node.addChild(block);
    const Picture picture = frameWith(node);
    // Two faces turned differently towards the light: both green, unequally bright.
    const Pixel left = picture.at(kWindowWidth / 2 - 40, kWindowHeight / 2);
    const Pixel right = picture.at(kWindowWidth / 2 + 70, kWindowHeight / 2);
    for (const Pixel& p : {left, right}) {
        EXPECT_GT(p[1], p[0] + 30) << "green dominates";
        EXPECT_GT(p[1], 60);
    }
    EXPECT_GT(std::abs(left[1] - right[1]), 15) << "shaded by the angle to the light";
}

TEST_F(GoochShaderGLTest, TexturingAndSpecularFollowTheirFlags)
{
    // A red texture on a wall straight ahead; the key light sits just above
    // the eye, so its mirror image lies on the wall a little above the middle.
    const PngFixtures::Image red =
        PngFixtures::makeImage(PngFixtures::Layout::kRgb8, 4, 4, [](uint32_t, uint32_t, uint32_t channel) {
            return uint8_t(channel == 0 ? 255 : 0);
        });
    // Placed before the mesh of the same name is loaded, so that the texture is there to be found.
    std::filesystem::copy_file(PngFixtures::write(red, "wall.png"), resources.path() / "wall.png");
    Octree* wall = mesh("wall", ground(6.0f, 12, true));
    wall->setPosition({0, 0, -10});
    wall->setRotation({90, 0, 0});
    // Eye and light are equally far from the wall, so the mirror point is halfway between their
    // heights, at y = 2.
    sceneLight({0, 4, 0}, {}, {}, {});

    struct Case {
        bool texturing, specular;
    };
    std::vector<Picture> pictures;
    // The index in pictures follows this order: plain, textured, highlighted. Each node is new and
    // drawn once, so the three stand at the same step of the colour cycle.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        GoochShader node(kDefaultWarm, kDefaultCool, kDefaultSurface, c.texturing, c.specular, false);
        node.addChild(wall);
        pictures.push_back(frameWith(node));
    }
    const int cx = kWindowWidth / 2, cy = kWindowHeight / 2;
    const Pixel plain = pictures[0].at(cx, cy - 60), textured = pictures[1].at(cx, cy - 60);
    EXPECT_LT(std::abs(plain[0] - plain[1]), 40) << "untextured: a grey-yellow tone";
    EXPECT_GT(textured[0], 100);
    EXPECT_LT(textured[1], 10) << "the red texture takes green out";
    EXPECT_LT(textured[2], 10) << "and blue";

    // The lit wall is warm, low in blue; a white highlight shows best there.
    int brightest = 0, darkest = 0;
    for (int y = 0; y < kWindowHeight; y += 2)
        for (int x = 0; x < kWindowWidth; x += 2) {
            // The two pictures differ in the specular flag alone, so the gain in blue is the
            // highlight's.
            const int gain = pictures[2].at(x, y)[2] - pictures[0].at(x, y)[2];
            brightest = std::max(brightest, gain);
            darkest = std::min(darkest, gain);
        }
    EXPECT_GT(brightest, 100) << "a highlight with specular on";
    EXPECT_GE(darkest, -1) << "the highlight only adds light";
}

TEST_F(GoochShaderGLTest, QuakeRipplesTheGroundAroundItsPositionWhileEnabled)
{
    Octree* floor = mesh("floor", ground(70.0f, 70));
    scene->camera()->setPosition({0, 60, 60});
    scene->camera()->setRotation({-45, 0, 0});
    sceneLight({0, 500, 1}, {}, {}, {});
    // Steady tones, because one node is drawn three times and the pictures are compared; with the
    // default sets the cycle would change the colours in between.
    GoochShader node(kSteadyWarm, kSteadyCool, kDefaultSurface, false, false, true);
    node.addChild(floor);
    const float quakeAt[4] = {0, 0, 0, 1};
    std::copy(quakeAt, quakeAt + 4, qdPosition);

    const Picture calm = frameWith(node);
    qdEnabled = 1;
    const Picture shaking = frameWith(node);
    qdEnabled = 0;
    const Picture calmAgain = frameWith(node);

    int changedNear = 0, sampledNear = 0, changedFar = 0;
    for (float x = -60; x <= 60; x += 1.0f)
        for (float z = -60; z <= 60; z += 1.0f) {
            const std::array<int, 2> p = project({x, 0, z});
            // Part of the grid can fall outside the window, where Picture::at must not be asked.
            if (p[0] < 0 || p[0] >= kWindowWidth || p[1] < 0 || p[1] >= kWindowHeight)
                continue;
            const bool changed = std::abs(calm.luminance(p[0], p[1]) - shaking.luminance(p[0], p[1])) > 8;
            const float distance = std::hypot(x, z);
            // Distances from 30 to 50 are not judged, which leaves room for the ripple's rim.
            if (distance < 30) {
                ++sampledNear;
                changedNear += changed;
            } else if (distance > 50) {
                changedFar += changed;
            }
            // Exact equality at every distance, which also depends on the render uploading
            // qdEnabled anew after it went back to 0.
            EXPECT_EQ(calm.at(p[0], p[1]), calmAgain.at(p[0], p[1])) << "no trace once the quake is over";
        }
    EXPECT_GT(changedNear, sampledNear / 3) << "the ground ripples around the quake";
    EXPECT_EQ(changedFar, 0) << "and is still far from it";
}

// A shadowed, outlined block over lit ground, the block in a dynamic map and
// both in the static one. HOVERLINE_GOOCH_SCREENSHOT=path saves the picture
// for a person to look at.
TEST_F(GoochShaderGLTest, LitShadowedOutlinedSceneShowsAllThree)
{
    Octree* floor = mesh("floor", ground(12.0f, 24));
    Octree* block = mesh("block", box({-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}));
    block->setPosition({1, 4, 0});
    block->setRotation({0, 30, 0});
    scene->camera()->setPosition({0, 14, 20});
    scene->camera()->setRotation({-30, 0, 0});
    // From (-8, 40, 6) through the block's centre at (1, 4, 0) the ray drops 36 while moving 9 in
    // x and -6 in z; the last 4 bring it to (2, 0, -0.67), the point tested as shadowed.
    sceneLight({-8, 40, 6}, {block}, {}, {floor, block}, kSharpMap);
    GoochShader node;
    node.addChild(floor);
    node.addChild(block);

    frameWith(node);  // the block's first culling, which the dynamic map fits to
    const Picture picture = frameWith(node);
    // getenv gives null when the variable is unset, and then no file is written.
    if (const char* path = std::getenv("HOVERLINE_GOOCH_SCREENSHOT"))
        picture.shot.writePng(path);

    // The block's shadow falls away from the light, beyond its foot; the
    // ground beside the block is lit.
    const std::array<int, 2> inShadow = project({1 + 9 * 4 / 36.0f, 0, -6 * 4 / 36.0f});
    // Straight below the light, on the side away from the shadow.
    const std::array<int, 2> inLight = project({-8, 0, 6});
    EXPECT_LT(picture.luminance(inShadow[0], inShadow[1]) + 30, picture.luminance(inLight[0], inLight[1]));
    // The block's centre is at height 4 and its half height is 1.5, so 5.5 is its top face.
    const std::array<int, 2> blockTop = project({1, 5.5f, 0});
    EXPECT_FALSE(isBlack(picture.at(blockTop[0], blockTop[1])));
    bool outlined = false;
    // Rows count upwards, so this climbs from the middle of the top face to beyond its far edge,
    // for at most 150 pixels and never past the top of the window.
    for (int y = blockTop[1]; y < std::min(blockTop[1] + 150, kWindowHeight) && !outlined; ++y)
        outlined = isBlack(picture.at(blockTop[0], y));
    EXPECT_TRUE(outlined) << "going up from the block's top face crosses a black outline";
}

}  // namespace
