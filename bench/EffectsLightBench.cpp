// Whole frames of one fixed scene, lit and outlined in the ways the race
// uses: the meshes drawn straight, under the fixed-pipeline Gooch node
// (lighting and outlines), under the Gooch program with a static shadow map
// only, and with the race's two dynamic maps regenerated every frame as well.
// Each frame is one scene update and one scene render, finished with glFinish
// so that the software rasteriser's work is counted.
#include "BenchWindow.h"
#include "effects/GoochShader.h"
#include "engine/EngineGlobals.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "octree/MeshShapes.h"
#include "octree/OctreeBuilder.h"
#include "platform/GLEntryPoints.h"
#include "platform/Preferences.h"
#include "platform/ResourceDirectory.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kGroundHalfSize = 40.0f;  // world units
constexpr int kGroundQuadsPerSide = 40;
constexpr int kBlocksPerSide = 5;
constexpr float kBlockSpacing = 10.0f;    // world units between block centres
constexpr float kBlockHalfSize = 1.5f;    // world units
constexpr float kBlockHeight = 4.0f;      // world units above the ground
constexpr float kSunHeight = 400.0f;      // world units
constexpr int16_t kShipMapSize = 512;     // texels, as the race's first dynamic map
constexpr int16_t kWorldMapSize = 2048;   // texels, as the race's other two maps
constexpr int kWarmUpFrames = 30;

std::filesystem::path sourceResources()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "resources";
}

TriangleMesh ground()
{
    TriangleMesh mesh;
    const float s = kGroundHalfSize;
    MeshShapes::addQuadGrid(mesh, {-s, 0, s}, {2 * s, 0, 0}, {0, 0, -2 * s}, kGroundQuadsPerSide);
    return mesh;
}

TriangleMesh block()
{
    TriangleMesh mesh;
    const float h = kBlockHalfSize, d = 2 * h;
    MeshShapes::addQuadGrid(mesh, {-h, -h, h}, {d, 0, 0}, {0, d, 0}, 1);
    MeshShapes::addQuadGrid(mesh, {h, -h, -h}, {-d, 0, 0}, {0, d, 0}, 1);
    MeshShapes::addQuadGrid(mesh, {h, -h, h}, {0, 0, -d}, {0, d, 0}, 1);
    MeshShapes::addQuadGrid(mesh, {-h, -h, -h}, {0, 0, d}, {0, d, 0}, 1);
    MeshShapes::addQuadGrid(mesh, {-h, h, h}, {d, 0, 0}, {0, 0, -d}, 1);
    MeshShapes::addQuadGrid(mesh, {-h, -h, -h}, {d, 0, 0}, {0, 0, d}, 1);
    return mesh;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

// The meshes, the light and the nodes of every variant, made once for the
// process: they hold GL objects that the engine never gives back.
struct LightBenchWorld {
    LightBenchWorld()
    {
        const std::filesystem::path directory =
            std::filesystem::temp_directory_path() / ("hoverline-light-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        writeFile(directory / "ground.octree", buildOctree(ground()));
        writeFile(directory / "block.octree", buildOctree(block()));
        for (const char* file : {"gooch.vert", "gooch.frag"})
            std::filesystem::copy_file(sourceResources() / file, directory / file,
                                       std::filesystem::copy_options::overwrite_existing);
        const std::string previous = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(directory.string());
        build();
        ResourceDirectory::setDirectory(previous);
        std::filesystem::remove_all(directory);
    }

    void build()
    {
        floor = std::make_unique<Octree>("ground");
        for (int j = 0; j < kBlocksPerSide; ++j)
            for (int i = 0; i < kBlocksPerSide; ++i) {
                blocks.push_back(std::make_unique<Octree>("block"));
                const float offset = (kBlocksPerSide - 1) * kBlockSpacing / 2;
                blocks.back()->setPosition({i * kBlockSpacing - offset, kBlockHeight, j * kBlockSpacing - offset});
                blocks.back()->setRotationalSpeed({0, 1, 0});
            }
        std::vector<Octree*> everything = {floor.get()};
        for (auto& b : blocks)
            everything.push_back(b.get());
        const std::vector<Octree*> moving(everything.begin() + 1, everything.end());

        staticSun = std::make_unique<Light>();
        staticSun->setPosition({10, kSunHeight, 20});
        staticSun->addShadowCasters({}, true, kShipMapSize);
        staticSun->addShadowCasters({}, true, kWorldMapSize);
        staticSun->addShadowCasters(everything, false, kWorldMapSize);

        raceSun = std::make_unique<Light>();
        raceSun->setPosition({10, kSunHeight, 20});
        raceSun->addShadowCasters({moving.front()}, true, kShipMapSize);
        raceSun->addShadowCasters(moving, true, kWorldMapSize);
        raceSun->addShadowCasters({floor.get()}, false, kWorldMapSize);

        scene->setLights({staticSun.get()});  // LightPosition of the program
        fixedNode = std::make_unique<GoochShader>(GoochShader::FixedPipeline{});
        shadedNode = std::make_unique<GoochShader>();
        plainNode = std::make_unique<SceneNode>();
        for (SceneNode* node : {static_cast<SceneNode*>(fixedNode.get()), static_cast<SceneNode*>(shadedNode.get()),
                                plainNode.get()}) {
            node->addChild(floor.get());
            for (auto& b : blocks)
                node->addChild(b.get());
        }
        scene->setLights({});
    }

    std::unique_ptr<Octree> floor;
    std::vector<std::unique_ptr<Octree>> blocks;
    std::unique_ptr<Light> staticSun;
    std::unique_ptr<Light> raceSun;
    std::unique_ptr<GoochShader> fixedNode;
    std::unique_ptr<GoochShader> shadedNode;
    std::unique_ptr<SceneNode> plainNode;
};

LightBenchWorld& world()
{
    static LightBenchWorld instance;
    return instance;
}

// Frames of the scene with `node` as its only object and `light`, if any, as its light.
void runFrames(benchmark::State& state, SceneNode* node, Light* light)
{
    globalPrefs = prefs{};
    Camera* camera = scene->camera();
    camera->setPosition({0, 30, 45});
    camera->setRotation({-35, 0, 0});
    camera->reshape({kBenchWindowWidth, kBenchWindowHeight});
    scene->setSimulator(nullptr);
    scene->setLights(light ? std::vector<Light*>{light} : std::vector<Light*>{});
    scene->setObjects({node});
    for (int i = 0; i < kWarmUpFrames; ++i) {
        scene->update();
        scene->render();
    }
    glFinish();
    for (auto _ : state) {
        scene->update();
        scene->render();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    scene->setObjects({});
    scene->setLights({});
}

// Skips the benchmark when no OpenGL window can be had.
bool haveWindow(benchmark::State& state)
{
    if (const char* problem = benchWindowProblem()) {
        state.SkipWithError(problem);
        return false;
    }
    return true;
}

void BM_EffectsLight_PlainMeshes(benchmark::State& state)
{
    if (!haveWindow(state))
        return;
    LightBenchWorld& w = world();
    glDisable(GL_LIGHTING);
    runFrames(state, w.plainNode.get(), nullptr);
}
BENCHMARK(BM_EffectsLight_PlainMeshes)->Unit(benchmark::kMillisecond);

void BM_EffectsLight_FixedPipelineWithOutlines(benchmark::State& state)
{
    if (!haveWindow(state))
        return;
    LightBenchWorld& w = world();
    glEnable(GL_LIGHTING);
    runFrames(state, w.fixedNode.get(), nullptr);
}
BENCHMARK(BM_EffectsLight_FixedPipelineWithOutlines)->Unit(benchmark::kMillisecond);

void BM_EffectsLight_GoochStaticShadowWithOutlines(benchmark::State& state)
{
    if (!haveWindow(state))
        return;
    LightBenchWorld& w = world();
    runFrames(state, w.shadedNode.get(), w.staticSun.get());
}
BENCHMARK(BM_EffectsLight_GoochStaticShadowWithOutlines)->Unit(benchmark::kMillisecond);

void BM_EffectsLight_GoochTwoDynamicShadowsWithOutlines(benchmark::State& state)
{
    if (!haveWindow(state))
        return;
    LightBenchWorld& w = world();
    runFrames(state, w.shadedNode.get(), w.raceSun.get());
}
BENCHMARK(BM_EffectsLight_GoochTwoDynamicShadowsWithOutlines)->Unit(benchmark::kMillisecond);

}  // namespace
