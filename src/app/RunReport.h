#pragma once

#include "app/CommandLine.h"
#include "engine/RenderStatistics.h"
#include "platform/JsonObject.h"
#include "platform/Resolution.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The measurements of one run for --report=FILE.json: the options it ran
// with, the time to load, every update tick's and every render's duration,
// what the meshes drew per render pass, the GL errors and the race's results.
// Only made when a report is asked for, so that a run without one pays
// nothing for it.
class RunReport {
public:
    using Clock = std::chrono::steady_clock;
    // Ticks between two samples of the resident memory: 100 s of game time.
    static constexpr std::size_t kMemorySampleTicks = 6000;

    // Starts the load time now; `options` are echoed in the report.
    explicit RunReport(const CommandLineOptions& options);

    // Ends the load time and starts the loop's; `window` is the opened window's size.
    void finishLoading(Resolution window);
    // The picture the run drew: the quality preset's name and whether the
    // mesh textures were filtered with anisotropy.
    void useRendering(std::string quality, bool anisotropy);
    // Records one update tick's duration; every kMemorySampleTicks ticks it
    // also samples the resident memory and the heap in use.
    void recordTick(Clock::duration duration);
    // Records one render's wall-clock duration, the process's CPU time in it
    // (a software renderer's threads included) and what its meshes drew.
    void recordRender(Clock::duration duration, Clock::duration cpuTime, const RenderStatistics& drawing);

    // Update ticks recorded so far.
    std::size_t ticks() const { return tickMilliseconds_.size(); }
    // Renders recorded so far.
    std::size_t renders() const { return renderMilliseconds_.size(); }
    // The file the report is written to.
    const std::string& path() const { return path_; }

    // The report as of `end`, with `race` as the race's results and
    // `glErrors` as the count of GL errors the run printed.
    JsonObject json(const JsonObject& race, uint64_t glErrors, Clock::time_point end) const;
    // Writes the report as of now to path(), indented; false when the file
    // cannot be written.
    bool write(const JsonObject& race, uint64_t glErrors) const;

    // The process's resident memory now, in kilobytes (0 where it cannot be read).
    static double residentKilobytes();
    // The bytes the allocator has handed out and not had back, in kilobytes:
    // unlike the resident set it does not move when the allocator keeps or
    // returns free pages, so a leak shows in it alone.
    static double heapInUseKilobytes();
    // CPU time the whole process, every thread, has used so far.
    static Clock::duration processCpuTime();

private:
    JsonObject optionsJson() const;
    JsonObject memoryJson() const;
    // Update ticks in which each driving key was held.
    static JsonObject keyTicksJson();
    void addDrawing(JsonObject& json) const;
    JsonObject slowestRendersJson() const;
    double meanPerRender(uint64_t sum) const;

    CommandLineOptions options_;
    std::string path_;
    Resolution window_{};
    std::string quality_;
    bool anisotropy_;
    Clock::time_point start_;
    Clock::time_point loopStart_;
    std::vector<float> tickMilliseconds_;
    std::vector<float> renderMilliseconds_;
    std::vector<float> renderCpuMilliseconds_;
    std::vector<int32_t> renderTicks_;  // the race's tick count at each render
    double loadedKilobytes_ = 0.0;             // resident memory when the loop started
    double loadedHeapKilobytes_ = 0.0;         // heap in use when the loop started
    std::vector<double> memorySamples_;        // every kMemorySampleTicks ticks
    std::vector<double> heapSamples_;          // every kMemorySampleTicks ticks
    std::array<RenderStatistics::Pass, RenderStatistics::kPassCount> drawingSums_{};
};
