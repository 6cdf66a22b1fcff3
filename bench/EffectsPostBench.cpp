// Whole frames of one fixed scene through the effect nodes: drawn straight,
// through the post-processing node with motion blur off, with it on and a
// still camera, with it on and a panning camera, and under the toon node.
// Each frame is one scene update and one scene render, finished with
// glFinish so that the software rasteriser's work is counted.
#include "BenchWindow.h"
#include "effects/PostprocessingShader.h"
#include "effects/ToonShader.h"
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "platform/GLEntryPoints.h"
#include "platform/Preferences.h"
#include "platform/ResourceDirectory.h"
#include "platform/Screenshot.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A field of spheres in front of the camera, standing on a floor.
constexpr int kSpheresPerSide = 6;
constexpr float kSphereSpacing = 3.0f;     // world units between sphere centres
constexpr double kSphereRadius = 1.2;      // world units
constexpr int kSphereSlices = 32;
constexpr int kSphereStacks = 16;
constexpr float kFieldDistance = 25.0f;    // world units from the camera to the field's middle
constexpr float kFloorHalfSize = 60.0f;    // world units
constexpr float kFloorHeight = -9.0f;      // world units, below the lowest spheres
// The panning camera's sideways step, world units per update tick.
constexpr float kPanPerTick = 0.05f;
// Frames drawn before the first measurement.
constexpr int kWarmUpFrames = 300;

// The game's shader sources in the source tree.
std::string sourceResources()
{
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "resources").string();
}

// The shared window, with the game's shader sources as the resource directory.
const char* windowProblem()
{
    if (const char* problem = benchWindowProblem())
        return problem;
    ResourceDirectory::setDirectory(sourceResources());
    return nullptr;
}

// The fixed scene: a lit floor and a field of spheres.
class SphereFieldNode : public SceneNode {
public:
    void renderNode() override
    {
        if (list_ == 0)
            record();
        glCallList(list_);
    }

private:
    void record()
    {
        list_ = glGenLists(1);
        glNewList(list_, GL_COMPILE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glColor3f(0.4f, 0.6f, 0.3f);
        glBegin(GL_QUADS);
        glNormal3f(0, 1, 0);
        glVertex3f(-kFloorHalfSize, kFloorHeight, kFloorHalfSize);
        glVertex3f(kFloorHalfSize, kFloorHeight, kFloorHalfSize);
        glVertex3f(kFloorHalfSize, kFloorHeight, -kFloorHalfSize);
        glVertex3f(-kFloorHalfSize, kFloorHeight, -kFloorHalfSize);
        glEnd();
        GLUquadric* quadric = gluNewQuadric();
        gluQuadricNormals(quadric, GLU_SMOOTH);
        const float first = -0.5f * kSphereSpacing * (kSpheresPerSide - 1);
        for (int j = 0; j < kSpheresPerSide; ++j)
            for (int i = 0; i < kSpheresPerSide; ++i) {
                glColor3f(0.3f + 0.1f * i, 0.2f, 0.9f - 0.1f * j);
                glPushMatrix();
                glTranslatef(first + kSphereSpacing * i, first + kSphereSpacing * j, -kFieldDistance);
                gluSphere(quadric, kSphereRadius, kSphereSlices, kSphereStacks);
                glPopMatrix();
            }
        gluDeleteQuadric(quadric);
        glEndList();
    }

    GLuint list_ = 0;
};

// True when the last frame shows anything at all; a blank frame would make
// the timing meaningless. Saves the frame when HOVERLINE_BENCH_SCREENSHOTS
// names a directory.
bool frameShowsTheScene(const std::string& name)
{
    const Screenshot frame = Screenshot::readBackBuffer(kBenchWindowWidth, kBenchWindowHeight);
    if (const char* directory = std::getenv("HOVERLINE_BENCH_SCREENSHOTS"))
        frame.writePng(std::string(directory) + "/" + name + ".png");
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
        if (frame.pixels[i] != 0 || frame.pixels[i + 1] != 0 || frame.pixels[i + 2] != 0)
            return true;
    return false;
}

// The scene's field, made once and never deleted (see wrapperFor).
SceneNode* sphereField()
{
    static SphereFieldNode* const field = new SphereFieldNode();
    return field;
}

// The software rasteriser runs its first few hundred frames of a new scene
// markedly slower; they are drawn here so that the first benchmark is not
// charged with them.
void warmUp()
{
    scene->setObjects({sphereField()});
    scene->reshape({kBenchWindowWidth, kBenchWindowHeight});
    for (int i = 0; i < kWarmUpFrames; ++i) {
        scene->render();
        glFinish();
    }
    scene->setObjects({});
}

const char* contextProblem()
{
    static const char* const problem = [] {
        const char* windowTrouble = windowProblem();
        if (windowTrouble == nullptr)
            warmUp();
        return windowTrouble;
    }();
    return problem;
}

enum class Wrapper { kNone, kPostBlurOff, kPostBlurStill, kPostBlurPanning, kToon };

// The scene's nodes for one variant, made once and never deleted: their GL
// objects must not be released after the context has gone at exit.
SceneNode* wrapperFor(Wrapper wrapper, SceneNode* field)
{
    switch (wrapper) {
    case Wrapper::kNone:
        return field;
    case Wrapper::kToon: {
        static ToonShader* const toon = new ToonShader();
        toon->setChildren({field});
        return toon;
    }
    default: {
        static PostprocessingShader* const post = new PostprocessingShader();
        post->setChildren({field});
        return post;
    }
    }
}

void BM_EffectsPostFrame(benchmark::State& state, Wrapper wrapper, const char* name)
{
    if (const char* problem = contextProblem()) {
        state.SkipWithError(problem);
        return;
    }
    SceneNode* root = wrapperFor(wrapper, sphereField());
    scene->setObjects({root});
    scene->setLights({});
    Camera* camera = scene->camera();
    camera->setPosition({0, 0, 0});
    camera->setRotation({0, 0, 0});
    scene->reshape({kBenchWindowWidth, kBenchWindowHeight});
    globalPrefs.enableMotionBlur =
        wrapper == Wrapper::kPostBlurStill || wrapper == Wrapper::kPostBlurPanning;
    const float pan = wrapper == Wrapper::kPostBlurPanning ? kPanPerTick : 0.0f;

    // Two ticks first, so that both view-projection matrices hold a camera.
    scene->render();
    scene->update();
    scene->update();
    for (auto _ : state) {
        Vector3D position = camera->position();
        position.x += pan;
        camera->setPosition(position);
        scene->update();
        scene->render();
        glFinish();
    }
    if (!frameShowsTheScene(name))
        state.SkipWithError("the frame came out blank");
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    globalPrefs.enableMotionBlur = false;
    scene->setObjects({});
}

BENCHMARK_CAPTURE(BM_EffectsPostFrame, direct, Wrapper::kNone, "direct")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectsPostFrame, post_blur_off, Wrapper::kPostBlurOff, "post_blur_off")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectsPostFrame, post_blur_still_camera, Wrapper::kPostBlurStill, "post_blur_still_camera")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectsPostFrame, post_blur_panning_camera, Wrapper::kPostBlurPanning, "post_blur_panning_camera")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectsPostFrame, toon, Wrapper::kToon, "toon")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
