// The exhaust fire and the snow under the software rasteriser: particle steps
// per second on their own, and whole frames per second with the race's two
// 4096-particle fires in view, behind the camera (culled), and the skybox
// alone for comparison. Sprites and sky faces are generated here.
#include "BenchWindow.h"
#include "effects/FireParticlesystem.h"
#include "effects/Skybox.h"
#include "effects/SnowParticlesystem.h"
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "platform/GLEntryPoints.h"
#include "platform/ResourceDirectory.h"
#include "platform/Screenshot.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int32_t kRaceFireParticles = 4096;
constexpr int32_t kSpriteSidePixels = 32;
constexpr int32_t kSkyFaceSidePixels = 256;
const std::vector<std::string> kSkyFaceNames = {"west", "east", "down", "up", "north", "south"};

// A chase-camera-like view: the camera 6 units behind and 1.5 above the
// ship's origin, the fire at an exhaust offset; both as stored offsets.
constexpr Vector3D kCameraPosition = {0.0f, 1.5f, 6.0f};
constexpr Vector3D kFireOffsets[2] = {{-0.28f, 0.1f, 1.4f}, {0.28f, 0.1f, 1.4f}};
// Behind the camera: outside the view, so the fires are culled.
constexpr Vector3D kBehindCamera = {0.0f, 0.0f, 20.0f};

// ------------------------------------------------------------ GL context and files

// A solid square of one colour that fades to black towards its rim.
Screenshot softImage(int32_t side, uint8_t r, uint8_t g, uint8_t b)
{
    Screenshot image{side, side, std::vector<uint8_t>(std::size_t(side) * side * 4)};
    const double centre = (side - 1) / 2.0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const double fade = std::max(0.0, 1.0 - std::hypot(x - centre, y - centre) / (side / 2.0));
            uint8_t* p = &image.pixels[(std::size_t(y) * side + x) * 4];
            p[0] = uint8_t(r * fade);
            p[1] = uint8_t(g * fade);
            p[2] = uint8_t(b * fade);
            p[3] = 255;
        }
    return image;
}

// A resource directory of this run's own with the sprites and sky faces,
// made current; removed at exit.
class BenchResources {
public:
    BenchResources()
        : path_(std::filesystem::temp_directory_path() / ("hoverline-effects-bench-" + std::to_string(::getpid())))
    {
        std::error_code error;
        std::filesystem::create_directories(path_, error);
        ok_ = !error && write("fire_sprite", softImage(kSpriteSidePixels, 90, 40, 10)) &&
              write("snow_sprite", softImage(kSpriteSidePixels, 120, 120, 130));
        for (std::size_t face = 0; ok_ && face < kSkyFaceNames.size(); ++face)
            ok_ = write(kSkyFaceNames[face], softImage(kSkyFaceSidePixels, uint8_t(40 * face), 120, 200));
        if (ok_)
            ResourceDirectory::setDirectory(path_.string());
    }
    ~BenchResources()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchResources(const BenchResources&) = delete;
    BenchResources& operator=(const BenchResources&) = delete;

    bool ok() const { return ok_; }

private:
    bool write(const std::string& name, const Screenshot& image) const
    {
        return image.writePng((path_ / (name + ".png")).string());
    }

    std::filesystem::path path_;
    bool ok_ = false;
};

// The context and the resources, or a reason why the benchmark cannot run.
const char* unavailable()
{
    static const bool haveContext = benchWindowProblem() == nullptr;
    if (!haveContext)
        return "no OpenGL display (run under xvfb-run)";
    static const BenchResources resources;
    if (!resources.ok())
        return "cannot write the sprites to a temporary directory";
    return nullptr;
}

void setUpCamera()
{
    scene->reshape({kBenchWindowWidth, kBenchWindowHeight});
    Camera* camera = scene->camera();
    camera->setRelativeModeTarget(nullptr);
    camera->setRotation({10, 0, 0});  // looking slightly down at the ship
    camera->setPosition(kCameraPosition);
    frame = 1;
}

// ------------------------------------------------------------ steps

template <typename System>
void stepBenchmark(benchmark::State& state)
{
    if (const char* reason = unavailable()) {
        state.SkipWithError(reason);
        return;
    }
    setUpCamera();
    System system(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        system.updateParticles();
        benchmark::DoNotOptimize(system.positions());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["steps_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FireStep(benchmark::State& state) { stepBenchmark<FireParticlesystem>(state); }
BENCHMARK(BM_FireStep)->Arg(kRaceFireParticles)->Unit(benchmark::kMicrosecond);

void BM_SnowStep(benchmark::State& state) { stepBenchmark<SnowParticlesystem>(state); }
BENCHMARK(BM_SnowStep)->Arg(kRaceFireParticles)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ frames

// Whole scene renders until the rasteriser has finished each one; the
// rasteriser runs on threads of its own, so wall-clock time is what counts.
void countFrames(benchmark::State& state, const std::vector<SceneNode*>& objects)
{
    scene->setObjects(objects);
    for (auto _ : state) {
        scene->render();
        glFinish();
    }
    scene->setObjects({});
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// range(0): number of fires (1 or 2); range(1): 1 in view, 0 behind the camera.
void BM_FireFrame(benchmark::State& state)
{
    if (const char* reason = unavailable()) {
        state.SkipWithError(reason);
        return;
    }
    setUpCamera();
    const bool inView = state.range(1) != 0;
    std::vector<std::unique_ptr<FireParticlesystem>> fires;
    std::vector<SceneNode*> objects;
    for (int64_t i = 0; i < state.range(0); ++i) {
        fires.push_back(std::make_unique<FireParticlesystem>(kRaceFireParticles));
        fires.back()->setPosition(inView ? kFireOffsets[i % 2] : kBehindCamera);
        objects.push_back(fires.back().get());
    }
    countFrames(state, objects);
    // Items are particles stepped and drawn; culled fires do neither.
    state.SetItemsProcessed(inView ? state.iterations() * state.range(0) * kRaceFireParticles : 0);
}
BENCHMARK(BM_FireFrame)
    ->ArgNames({"fires", "in_view"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({2, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SkyFrame(benchmark::State& state)
{
    if (const char* reason = unavailable()) {
        state.SkipWithError(reason);
        return;
    }
    setUpCamera();
    Skybox sky(kSkyFaceNames);
    countFrames(state, {&sky});
}
BENCHMARK(BM_SkyFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
