/*
 * Gathers timings, memory samples and drawing counts during a run and turns them into one JSON
 * report. Construction starts the load clock and finishLoading switches to the loop clock, so it
 * has to come before the loop's first tick. recordTick and recordRender then only append to series
 * and sums; the means, percentiles and rankings are worked out when json() is called. The three
 * render series grow together, so one index means the same render in each.
 */
#include "app/RunReport.h"

#include "engine/EngineGlobals.h"
#include "input/Keyboard.h"
#include "platform/BuildInfo.h"
#include "platform/SampleStatistics.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <numeric>
#include <utility>

#include <malloc.h>
#include <time.h>

#include <unistd.h>

namespace {

// Storage reserved up front for the duration samples: half an hour of ticks
// at 60 a second, 432 KB a series, so a long run does not reallocate midway.
constexpr std::size_t kReservedSamples = 108000;
// What ratio gives when there is nothing to divide by. JSON itself has no NaN, so how it appears
// in the report is up to JsonObject.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
constexpr double kBytesPerKilobyte = 1024.0;
// Renders listed by their slowness in the report.
constexpr std::size_t kSlowestRendersShown = 5;
struct Percentile {
    const char* key;
    double percent;
};
constexpr Percentile kPercentiles[] = {{"p50", 50.0}, {"p95", 95.0}, {"p99", 99.0}};
// Indexed by the rendering mode's number, so the order here must follow the modes.
constexpr std::array<const char*, 4> kRenderingModeNames = {"vbo", "immediate", "vertex_arrays", "display_lists"};
// kPasses, kPassNames and drawingSums_ share one index: slot 1 is the shadow pass in all three. A
// reordering in one must be made in the others.
constexpr std::array<int16_t, RenderStatistics::kPassCount> kPasses = {kNormalPass, kShadowMapPass, kOutlinePass};
constexpr std::array<const char*, RenderStatistics::kPassCount> kPassNames = {"normal", "shadow", "outline"};

using Seconds = std::chrono::duration<double>;
using FloatMilliseconds = std::chrono::duration<float, std::milli>;

JsonObject durationsJson(const std::vector<float>& milliseconds)
{
    const SampleStatistics statistics(milliseconds);
    JsonObject json;
    json.addNumber("mean", statistics.mean());
    for (const Percentile& percentile : kPercentiles)
        json.addNumber(percentile.key, statistics.percentile(percentile.percent));
    return json.addNumber("max", statistics.max());
}

double ratio(double numerator, double denominator)
{
    // 600 ticks in 10 seconds give 60; a loop of zero length or a run without renders gives
    // kNoValue.
    return denominator > 0 ? numerator / denominator : kNoValue;
}

}  // namespace

// The quality and anisotropy taken from the options stand until useRendering replaces them.
// loopStart_ is copied from start_, which must therefore stay declared before it; until
// finishLoading runs, the load time reads as 0.
RunReport::RunReport(const CommandLineOptions& options)
    : options_(options),
      path_(options.reportPath.value_or("")),
      quality_(renderQualityName(options.quality.value_or(RenderQuality::kHigh))),
      anisotropy_(!options.noAnisotropy),
      start_(Clock::now()),
      loopStart_(start_)
{
    const auto reserved = std::min<std::size_t>(std::size_t(options.frameLimit.value_or(INT32_MAX)), kReservedSamples);
    tickMilliseconds_.reserve(reserved);
    renderMilliseconds_.reserve(reserved);
    renderCpuMilliseconds_.reserve(reserved);
    renderTicks_.reserve(reserved);
}

void RunReport::finishLoading(Resolution window)
{
    window_ = window;
    loadedKilobytes_ = residentKilobytes();
    loadedHeapKilobytes_ = heapInUseKilobytes();
    // Taken last, so that the memory readings above count as loading and not as part of the loop.
    loopStart_ = Clock::now();
}

void RunReport::useRendering(std::string quality, bool anisotropy)
{
    quality_ = std::move(quality);
    anisotropy_ = anisotropy;
}

// The second field of /proc/self/statm is the resident set in pages.
double RunReport::residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long long totalPages = 0, residentPages = 0;
    // The first field is read only to get to the second. With 4096-byte pages, 25600 resident
    // pages come to 102400 KB.
    if (!(statm >> totalPages >> residentPages))
        return 0.0;
    return double(residentPages) * double(sysconf(_SC_PAGESIZE)) / kBytesPerKilobyte;
}

// Small blocks from the arenas plus the large ones mapped on their own.
double RunReport::heapInUseKilobytes()
{
    // The fields of mallinfo2 are size_t, where those of the older mallinfo are int and wrap on
    // large heaps.
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / kBytesPerKilobyte;
}

void RunReport::recordTick(Clock::duration duration)
{
    tickMilliseconds_.push_back(FloatMilliseconds(duration).count());
    // Tested after the push, so the size is never 0 here and the first sample falls on tick 6000,
    // the second on tick 12000. Both series are sampled together and stay the same length.
    if (tickMilliseconds_.size() % kMemorySampleTicks == 0) {
        memorySamples_.push_back(residentKilobytes());
        heapSamples_.push_back(heapInUseKilobytes());
    }
}

RunReport::Clock::duration RunReport::processCpuTime()
{
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
        return Clock::duration::zero();
    // Clock's tick is not promised to be a nanosecond, so the sum needs an explicit cast. A single
    // reading counts from the start of the process; the cost of a render is the difference between
    // two.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(now.tv_sec) +
                                                       std::chrono::nanoseconds(now.tv_nsec));
}

void RunReport::recordRender(Clock::duration duration, Clock::duration cpuTime, const RenderStatistics& drawing)
{
    renderMilliseconds_.push_back(FloatMilliseconds(duration).count());
    renderCpuMilliseconds_.push_back(FloatMilliseconds(cpuTime).count());
    // The race's tick as it stands at this call, so a render has to be recorded before the next
    // update for slowestRendersJson to name the right moment.
    renderTicks_.push_back(frame);
    // Only running sums are kept for the drawing counts, so the report can give their means but no
    // percentiles.
    for (std::size_t i = 0; i < drawingSums_.size(); ++i) {
        const RenderStatistics::Pass counts = drawing.pass(kPasses[i]);
        drawingSums_[i].drawCalls += counts.drawCalls;
        drawingSums_[i].facesSubmitted += counts.facesSubmitted;
        drawingSums_[i].facesTotal += counts.facesTotal;
    }
}

JsonObject RunReport::json(const JsonObject& race, uint64_t glErrors, Clock::time_point end) const
{
    // The load and loop times meet at loopStart_, so they add up to wall_seconds: 2 s of loading
    // and 60 s of loop make 62.
    const double loopSeconds = Seconds(end - loopStart_).count();
    JsonObject json;
    json.addObject("options", optionsJson());
    json.addNumber("load_seconds", Seconds(loopStart_ - start_).count());
    json.addNumber("loop_seconds", loopSeconds);
    json.addNumber("wall_seconds", Seconds(end - start_).count());
    json.addObject("memory_kb", memoryJson());
    json.addInteger("ticks", int64_t(ticks()));
    json.addInteger("renders", int64_t(renders()));
    // The race's own tick count: the same as ticks, but for a front end that
    // runs one race after another.
    json.addInteger("frame", int64_t(frame));
    json.addNumber("ticks_per_second", ratio(double(ticks()), loopSeconds));
    json.addNumber("frames_per_second", ratio(double(renders()), loopSeconds));
    json.addObject("render_ms", durationsJson(renderMilliseconds_));
    // The CPU the renders took, every thread of the process counted: with a
    // software renderer this is the drawing itself, and it holds steadier
    // than the wall clock on a machine busy with something else.
    json.addObject("render_cpu_ms", durationsJson(renderCpuMilliseconds_));
    json.addObject("slowest_renders", slowestRendersJson());
    json.addObject("update_ms", durationsJson(tickMilliseconds_));
    json.addObject("key_ticks", keyTicksJson());
    // Adds its keys directly to this object, not in a nested one.
    addDrawing(json);
    json.addInteger("gl_errors", int64_t(glErrors));
    return json.addObject("race", race);
}

// Where a stall is: the slowest renders, slowest first, each with the race's
// tick at the time (the moment to look at with --frames and --screenshot).
JsonObject RunReport::slowestRendersJson() const
{
    // Sorts indices instead of durations, so that one index can fetch the tick, wall time and CPU
    // time of the same render. Renders of 4, 9 and 7 ms give the order 1, 2, 0.
    std::vector<std::size_t> order(renderMilliseconds_.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // partial_sort needs its middle within the range, so a run of three renders lists three, and
    // one without renders gives empty arrays.
    const std::size_t shown = std::min(order.size(), kSlowestRendersShown);
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(shown), order.end(),
                      [this](std::size_t a, std::size_t b) { return renderMilliseconds_[a] > renderMilliseconds_[b]; });
    // Written as three parallel arrays: entry 0 of each belongs to the slowest render.
    std::vector<double> ticks, wall, cpu;
    for (std::size_t i = 0; i < shown; ++i) {
        ticks.push_back(renderTicks_[order[i]]);
        wall.push_back(renderMilliseconds_[order[i]]);
        cpu.push_back(renderCpuMilliseconds_[order[i]]);
    }
    JsonObject json;
    json.addNumbers("tick", ticks).addNumbers("render_ms", wall);
    return json.addNumbers("render_cpu_ms", cpu);
}

JsonObject RunReport::keyTicksJson()
{
    // The counts are kept by the keyboard code, not by this object, and are read as they stand
    // when the report is built.
    const DrivingKeyTicks counts = drivingKeyTicks();
    JsonObject json;
    json.addInteger("up", int64_t(counts.up)).addInteger("left", int64_t(counts.left));
    return json.addInteger("right", int64_t(counts.right)).addInteger("space", int64_t(counts.space));
}

JsonObject RunReport::memoryJson() const
{
    JsonObject json;
    json.addNumber("after_load", loadedKilobytes_);
    // Measured while the report is being built, not at the `end` time passed to json().
    json.addNumber("end", residentKilobytes());
    json.addInteger("sample_every_ticks", int64_t(kMemorySampleTicks));
    JsonObject heap;
    heap.addNumber("after_load", loadedHeapKilobytes_).addNumber("end", heapInUseKilobytes());
    json.addObject("heap_in_use", heap.addNumbers("samples", heapSamples_));
    return json.addNumbers("samples", memorySamples_);
}

JsonObject RunReport::optionsJson() const
{
    // A run that did not choose a mode is reported as mode 0, "vbo".
    const int32_t mode = options_.renderingMode.value_or(0);
    JsonObject window;
    window.addInteger("width", window_.width).addInteger("height", window_.height);
    JsonObject json;
    json.addString("version", BuildInfo::kVersion);
    json.addInteger("track", options_.trackNum).addInteger("ship", options_.shipNum);
    // An unset option is written as null, so the key is there in every report and no seed can be
    // told from seed 0.
    if (options_.seed)
        json.addInteger("seed", *options_.seed);
    else
        json.addNull("seed");
    json.addBool("fixed_step", options_.fixedStep).addInteger("ticks_per_frame", options_.ticksPerFrame);
    json.addObject("window", window).addBool("windowed", options_.windowed);
    // at() throws for a mode outside 0 to 3 instead of reading past the names.
    json.addString("rendering_mode", kRenderingModeNames.at(std::size_t(mode)));
    json.addBool("culling", !options_.noCulling).addBool("motion_blur", options_.motionBlur);
    // quality_ and anisotropy_ are used here, not the options, because useRendering may have
    // changed them since the start.
    json.addString("quality", quality_);
    json.addBool("anisotropy", anisotropy_).addBool("autopilot", options_.autopilot);
    if (options_.randomKeysSeed)
        json.addInteger("random_keys_seed", *options_.randomKeysSeed);
    else
        json.addNull("random_keys_seed");
    if (options_.frameLimit)
        json.addInteger("frame_limit", *options_.frameLimit);
    else
        json.addNull("frame_limit");
    return json.addBool("exit_at_finish", options_.exitAtFinish);
}

void RunReport::addDrawing(JsonObject& json) const
{
    RenderStatistics::Pass all;
    JsonObject byPass;
    for (std::size_t i = 0; i < drawingSums_.size(); ++i) {
        const RenderStatistics::Pass& sums = drawingSums_[i];
        all.drawCalls += sums.drawCalls;
        all.facesSubmitted += sums.facesSubmitted;
        all.facesTotal += sums.facesTotal;
        JsonObject pass;
        // Divided by all renders, whether or not this pass drew anything in them: 1500 calls over
        // 600 renders give 2.5.
        pass.addNumber("draw_calls_mean", meanPerRender(sums.drawCalls));
        pass.addNumber("submitted_mean", meanPerRender(sums.facesSubmitted));
        pass.addNumber("total_mean", meanPerRender(sums.facesTotal));
        byPass.addObject(kPassNames[i], pass);
    }
    json.addNumber("mesh_draw_calls_mean", meanPerRender(all.drawCalls));
    json.addNumber("faces_submitted_mean", meanPerRender(all.facesSubmitted));
    json.addNumber("faces_total_mean", meanPerRender(all.facesTotal));
    // Taken from the totals, so larger passes weigh more: 300 of 1000 faces in one pass and 100 of
    // 200 in another give 400/1200, about 0.33, not the 0.4 that averaging 0.3 and 0.5 would.
    json.addNumber("faces_submitted_share", ratio(double(all.facesSubmitted), double(all.facesTotal)));
    json.addObject("faces_by_pass", byPass);
}

double RunReport::meanPerRender(uint64_t sum) const
{
    return ratio(double(sum), double(renders()));
}

bool RunReport::write(const JsonObject& race, uint64_t glErrors) const
{
    // A failed open is not checked here: the stream stays in its failed state, the output below
    // does nothing and good() returns false at the end.
    std::ofstream file(path_, std::ios::trunc);
    file << json(race, glErrors, Clock::now()).text() << '\n';
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in good().
    file.close();
    return file.good();
}
