// The race world the build generates, measured piece by piece: reading its
// files against assembling it, and one update tick against the queries the
// player's ship makes in it (border collision, hover, bonus boxes) and the
// computer ships' driving. The queries replay the poses of an autopilot race,
// so they meet the walls, bends and boxes a real race meets.
#include "BenchWindow.h"
#include "engine/Body.h"
#include "engine/EngineGlobals.h"
#include "engine/MeshCollision.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "game/Enemyship.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "game/Track.h"
#include "input/Keyboard.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int16_t kFinishedRound = 4;
constexpr int32_t kRaceTickLimit = 16000;
constexpr double kTicksPerSecond = 60.0;
constexpr float kProbeBottomY = -10000.0f;  // as the ship's hover probe

// The ship's pose in one tick of a race.
struct Pose {
    Vector3D position;
    Vector3D rotation;
};

// Makes the generated world the resource directory and the autopilot the driver.
const char* prepareRace()
{
    if (const char* problem = benchWindowProblem())
        return problem;
    ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
    ::autopilot = true;
    trackNum = 0;
    shipNum = 0;
    WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
    return nullptr;
}

// One whole tick as the scene runs it, the simulation's update first.
void raceTick(Simulation& race)
{
    race.update();
    scene->update();
}

// Assembles the world, drives the autopilot's race to the finish and keeps
// the ship's pose of every tick after the countdown.
const std::vector<Pose>& racePoses()
{
    static const std::vector<Pose> poses = [] {
        std::vector<Pose> recorded;
        frame = 0;
        Simulation race;
        while (ship->round() < kFinishedRound && frame < kRaceTickLimit) {
            raceTick(race);
            if (frame > Playership::kCountdownTicks)
                recorded.push_back({ship->position(), ship->rotation()});
        }
        pressedKeys.clear();
        // A race cut off by the limit would replay poses no finished race has.
        return ship->round() >= kFinishedRound ? recorded : std::vector<Pose>{};
    }();
    return poses;
}

void BM_RaceWorldReadBytes(benchmark::State& state)
{
    if (const char* problem = prepareRace()) {
        state.SkipWithError(problem);
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(HOVERLINE_WORLD_DIR))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& file : files) {
            const auto content = ResourceDirectory::readBytes(file.string());
            bytes += content ? int64_t(content->size()) : 0;
            benchmark::DoNotOptimize(content);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["files"] = double(files.size());
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_RaceWorldReadBytes)->Unit(benchmark::kMillisecond);

// The world assembly alone (the first one in a process also pays the
// driver's one-time code generation, which the game's load report includes).
void BM_RaceWorldAssembly(benchmark::State& state)
{
    if (const char* problem = prepareRace()) {
        state.SkipWithError(problem);
        return;
    }
    for (auto _ : state) {
        frame = 0;
        auto race = std::make_unique<Simulation>();
        benchmark::DoNotOptimize(race.get());
        state.PauseTiming();
        race.reset();
        state.ResumeTiming();
    }
    pressedKeys.clear();
}
BENCHMARK(BM_RaceWorldAssembly)->Unit(benchmark::kMillisecond)->Iterations(5);

// Whole update ticks of the race from the start of the countdown to the finish.
void BM_RaceWholeTicks(benchmark::State& state)
{
    if (const char* problem = prepareRace()) {
        state.SkipWithError(problem);
        return;
    }
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame = 0;
        auto race = std::make_unique<Simulation>();
        state.ResumeTiming();
        while (ship->round() < kFinishedRound && frame < kRaceTickLimit)
            raceTick(*race);
        if (ship->round() < kFinishedRound) {
            state.SkipWithError("the autopilot's race did not finish");
            break;
        }
        ticks += frame;
        state.PauseTiming();
        race.reset();
        pressedKeys.clear();
        state.ResumeTiming();
    }
    state.counters["ticks"] = benchmark::Counter(double(ticks), benchmark::Counter::kAvgIterations);
    state.counters["s_per_tick"] =
        benchmark::Counter(double(ticks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceWholeTicks)->Unit(benchmark::kMillisecond)->Iterations(3);

enum class Query { kBorder, kHover, kBonusBoxes };

// The ship's queries at every recorded pose, in a world assembled once.
void BM_RaceShipQueries(benchmark::State& state)
{
    if (const char* problem = prepareRace()) {
        state.SkipWithError(problem);
        return;
    }
    const std::vector<Pose>& poses = racePoses();
    if (poses.empty()) {
        state.SkipWithError("the autopilot's race did not finish");
        return;
    }
    frame = 0;
    Simulation race;
    Body proxy = ship->proxyPlacement();
    const auto query = Query(state.range(0));
    int64_t hits = 0;
    for (auto _ : state) {
        for (const Pose& pose : poses) {
            proxy.setPosition(pose.position);
            proxy.setRotation(pose.rotation);
            switch (query) {
            case Query::kBorder:
                hits += intersectMeshes(*currentTrackBorder, Body(), ship->proxy(), proxy).intersects;
                break;
            case Query::kHover: {
                const Vector3D p = pose.position;
                hits += !isNoLineHit(currentTrack->intersectWithLineStart(p, MakeVector3D(p.x, kProbeBottomY, p.z)));
                break;
            }
            case Query::kBonusBoxes:
                for (Octree* box : bonusboxen)
                    hits += intersectMeshes(box->collisionMesh(), *box, ship->proxy(), proxy).intersects;
                break;
            }
        }
    }
    pressedKeys.clear();
    const double queries = double(poses.size());
    state.counters["poses"] = queries;
    state.counters["hit_share"] = double(hits) / (queries * double(state.iterations()));
    state.counters["s_per_tick"] = benchmark::Counter(queries, benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceShipQueries)
    ->ArgName("query")
    ->Arg(int(Query::kBorder))
    ->Arg(int(Query::kHover))
    ->Arg(int(Query::kBonusBoxes))
    ->Unit(benchmark::kMillisecond);

// The eight computer ships' updates, over as many ticks as the recorded race.
void BM_RaceComputerShips(benchmark::State& state)
{
    if (const char* problem = prepareRace()) {
        state.SkipWithError(problem);
        return;
    }
    const std::size_t ticks = racePoses().size();
    if (ticks == 0) {
        state.SkipWithError("the autopilot's race did not finish");
        return;
    }
    frame = 0;
    Simulation race;
    for (auto _ : state) {
        for (std::size_t tick = 0; tick < ticks; ++tick) {
            ++frame;
            for (Enemyship* enemy : enemies)
                enemy->update();
        }
    }
    pressedKeys.clear();
    state.counters["s_per_tick"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceComputerShips)->Unit(benchmark::kMillisecond);

}  // namespace
