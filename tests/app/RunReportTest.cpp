// The run report: what it echoes of the options, how it summarises the tick
// and render durations and the drawing counts, and writing it out.
#include "app/RunReport.h"

#include "engine/EngineGlobals.h"
#include "platform/BuildInfo.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// The program name goes in front because argv[0] is not an option. The vector holds borrowed
// pointers and is gone on return, so the strings must stay alive through the parse.
CommandLineOptions reportOptions(std::initializer_list<const char*> arguments)
{
    std::vector<const char*> argv = {"hoverline"};
    argv.insert(argv.end(), arguments);
    return parseCommandLine(int(argv.size()), argv.data());
}

// The order of the arguments is the order of the passes array, which the report names normal,
// shadow and outline. A braced triple reads as draw calls, faces submitted and faces in total; {}
// stands for a pass that drew nothing.
RenderStatistics drawing(RenderStatistics::Pass normal, RenderStatistics::Pass shadow, RenderStatistics::Pass outline)
{
    RenderStatistics statistics;
    statistics.passes = {normal, shadow, outline};
    return statistics;
}

// Ends the run at the present moment, so the values that depend on elapsed time differ from call
// to call. Tests therefore look for fragments or members instead of comparing the whole text.
std::string reportText(const RunReport& report, const JsonObject& race = {}, uint64_t glErrors = 0)
{
    return report.json(race, glErrors, RunReport::Clock::now()).text();
}

TEST(RunReportTest, EchoesTheOptionsAndTheOpenedWindow)
{
    RunReport report(reportOptions({"--report=r.json", "-t1", "-s4", "--seed=5", "--fixed-step", "--ticks-per-frame=3",
                                    "--windowed", "--rendering-mode=2", "--no-culling", "--no-anisotropy",
                                    "--autopilot", "--frames=60", "--quality=medium"}));
    // The options above name no window size; 160 by 120 gets into the echo through this call, so
    // it has to precede the text.
    report.finishLoading(Resolution{160, 120});
    // One unbroken block, so it fixes the order and the indentation of the members as well as
    // their values. motion_blur, random_keys_seed and exit_at_finish were not given and must show
    // false, null and false.
    EXPECT_NE(reportText(report).find("{\n"
                                      "  \"options\": {\n"
                                      "    \"version\": \"" + std::string(BuildInfo::kVersion) + "\",\n"
                                      "    \"track\": 1,\n"
                                      "    \"ship\": 4,\n"
                                      "    \"seed\": 5,\n"
                                      "    \"fixed_step\": true,\n"
                                      "    \"ticks_per_frame\": 3,\n"
                                      "    \"window\": {\n"
                                      "      \"width\": 160,\n"
                                      "      \"height\": 120\n"
                                      "    },\n"
                                      "    \"windowed\": true,\n"
                                      "    \"rendering_mode\": \"vertex_arrays\",\n"
                                      "    \"culling\": false,\n"
                                      "    \"motion_blur\": false,\n"
                                      "    \"quality\": \"medium\",\n"
                                      "    \"anisotropy\": false,\n"
                                      "    \"autopilot\": true,\n"
                                      "    \"random_keys_seed\": null,\n"
                                      "    \"frame_limit\": 60,\n"
                                      "    \"exit_at_finish\": false\n"
                                      "  },\n"),
              std::string::npos)
        << reportText(report);
}

TEST(RunReportTest, UnsetOptionsReadAsTheirDefaultsOrNull)
{
    RunReport report(reportOptions({"--report=r.json", "--motion-blur", "--exit-at-finish", "--rendering-mode=3"}));
    const std::string text = reportText(report);
    // The comma or newline after a value is part of the match: without it, 1 would also match 12.
    // exit_at_finish closes the options object, hence its newline.
    for (const char* member : {"\"seed\": null,", "\"frame_limit\": null,", "\"ticks_per_frame\": 1,",
                               "\"rendering_mode\": \"display_lists\",", "\"culling\": true,",
                               "\"motion_blur\": true,", "\"exit_at_finish\": true\n", "\"fixed_step\": false,"})
        EXPECT_NE(text.find(member), std::string::npos) << member << " in\n" << text;
    RunReport vbo(reportOptions({"--report=r.json"}));
    EXPECT_NE(reportText(vbo).find("\"rendering_mode\": \"vbo\","), std::string::npos);
    EXPECT_NE(reportText(vbo).find("\"quality\": \"high\",\n    \"anisotropy\": true,"), std::string::npos);
}

TEST(RunReportTest, EchoesThePictureTheRunDrewNotTheOptionsAlone)
{
    // The game settles the quality and the filtering once the renderer is
    // known (a settings file's preset, a software renderer's default).
    RunReport report(reportOptions({"--report=r.json"}));
    // Called after construction and with values unlike the defaults high and true, so a report
    // that still echoed the options would fail.
    report.useRendering("low", false);
    EXPECT_NE(reportText(report).find("\"quality\": \"low\",\n    \"anisotropy\": false,"), std::string::npos)
        << reportText(report);
}

TEST(RunReportTest, SummarisesTheDurationsAndTheDrawingPerRender)
{
    RunReport report(reportOptions({"--report=r.json"}));
    report.finishLoading(Resolution{160, 120});
    // Recorded out of order, so the percentiles need sorting: 1, 2, 3, 4. They are samples, not
    // interpolations: p50 is the second of four, 2, while the mean is 10 / 4 = 2.5, and p95 and
    // p99 land on 4.
    for (int ms : {4, 1, 3, 2})
        report.recordTick(milliseconds(ms));
    // The first duration feeds render_ms, the second render_cpu_ms. The two renders submitted 30 +
    // 10 + 0 and 10 + 0 + 40 faces, a mean of 45; the totals 50 and 80 give 65, and 45 / 65 is the
    // share 0.6923.
    report.recordRender(milliseconds(10), milliseconds(16), drawing({2, 30, 40}, {1, 10, 10}, {}));
    // An empty pass still counts in the divisor: the shadow pass made one draw call over two
    // renders, so its mean is 0.5.
    report.recordRender(milliseconds(20), milliseconds(36), drawing({2, 10, 40}, {}, {1, 40, 40}));
    JsonObject race;
    race.addInteger("place", 3);
    const std::string text = reportText(report, race, 2);

    EXPECT_EQ(report.ticks(), 4u);
    EXPECT_EQ(report.renders(), 2u);
    for (const char* part : {
             "  \"ticks\": 4,\n  \"renders\": 2,\n",
             "  \"render_ms\": {\n    \"mean\": 15,\n    \"p50\": 10,\n    \"p95\": 20,\n    \"p99\": 20,\n"
             "    \"max\": 20\n  },\n"
             "  \"render_cpu_ms\": {\n    \"mean\": 26,\n    \"p50\": 16,\n    \"p95\": 36,\n    \"p99\": 36,\n"
             "    \"max\": 36\n  },\n",
             "  \"update_ms\": {\n    \"mean\": 2.5,\n    \"p50\": 2,\n    \"p95\": 4,\n    \"p99\": 4,\n"
             "    \"max\": 4\n  },\n",
             "  \"mesh_draw_calls_mean\": 3,\n  \"faces_submitted_mean\": 45,\n  \"faces_total_mean\": 65,\n"
             "  \"faces_submitted_share\": 0.6923076923076923,\n",
             "    \"normal\": {\n      \"draw_calls_mean\": 2,\n      \"submitted_mean\": 20,\n"
             "      \"total_mean\": 40\n    },\n",
             "    \"shadow\": {\n      \"draw_calls_mean\": 0.5,\n      \"submitted_mean\": 5,\n"
             "      \"total_mean\": 5\n    },\n",
             "    \"outline\": {\n      \"draw_calls_mean\": 0.5,\n      \"submitted_mean\": 20,\n"
             "      \"total_mean\": 20\n    }\n",
             "  \"gl_errors\": 2,\n  \"race\": {\n    \"place\": 3\n  }\n}",
         })
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
}

TEST(RunReportTest, ListsTheSlowestRendersWithTheirTicks)
{
    RunReport report(reportOptions({"--report=r.json"}));
    const int wall[] = {5, 30, 10, 50, 20, 40, 1};
    for (int i = 0; i < 7; ++i) {
        // recordRender takes no tick argument; the tick listed comes from this global, so it is
        // set before the call. Sorted by wall time the renders are 50 ms at tick 30, 40 at 50, 30
        // at 10, 20 at 40 and 10 at 20; those of 5 and 1 ms fall outside the five kept.
        frame = 10 * i;
        report.recordRender(milliseconds(wall[i]), milliseconds(2 * wall[i]), RenderStatistics{});
    }
    // Back to zero, because the global outlives this test.
    frame = 0;
    const std::string text = reportText(report);
    EXPECT_NE(text.find("  \"slowest_renders\": {\n    \"tick\": [30, 50, 10, 40, 20],\n"
                        "    \"render_ms\": [50, 40, 30, 20, 10],\n    \"render_cpu_ms\": [100, 80, 60, 40, 20]\n  },"),
              std::string::npos)
        << text;
}

TEST(RunReportTest, ARunWithoutSamplesReportsNullsNotZeros)
{
    RunReport report(reportOptions({"--report=r.json"}));
    const std::string text = reportText(report);
    // With no samples a mean would divide by zero and a percentile would have nothing to pick, so
    // they read null, while the plain counts stay 0.
    for (const char* member : {"\"ticks\": 0,", "\"renders\": 0,", "\"mean\": null,", "\"p99\": null,",
                               "\"faces_submitted_mean\": null,", "\"faces_submitted_share\": null,",
                               "\"race\": {}"})
        EXPECT_NE(text.find(member), std::string::npos) << member << " in\n" << text;
}

TEST(RunReportTest, TheTimesAreMeasuredFromConstructionThroughLoadingToTheEnd)
{
    RunReport report(reportOptions({"--report=r.json"}));
    report.finishLoading(Resolution{1, 1});
    const auto loaded = RunReport::Clock::now();  // a moment after the loop's start
    for (int i = 0; i < 30; ++i)
        report.recordRender(milliseconds(1), milliseconds(2), RenderStatistics{});
    // The loop lasts three seconds plus the moment between finishLoading and loaded, so 30 renders
    // give at most 10 per second. Staying above 9.9 needs a loop shorter than about 3.03 s, which
    // leaves some 30 ms for that moment.
    const std::string text = report.json({}, 0, loaded + std::chrono::seconds(3)).text();
    // 30 renders over a little more than three seconds of loop.
    const std::size_t at = text.find("\"frames_per_second\": ");
    ASSERT_NE(at, std::string::npos);
    // 21 is the length of the quoted key with its colon and space; stod stops by itself after the
    // number. The key of load_seconds below takes 16.
    const double framesPerSecond = std::stod(text.substr(at + 21));
    EXPECT_GT(framesPerSecond, 9.9);
    EXPECT_LE(framesPerSecond, 10.0);
    const std::size_t load = text.find("\"load_seconds\": ");
    EXPECT_GE(std::stod(text.substr(load + 16)), 0.0);
    EXPECT_LT(std::stod(text.substr(load + 16)), 1.0);
}

TEST(RunReportTest, WritesTheIndentedReportAndSaysWhenItCannot)
{
    const TempDirectory directory;
    const std::string path = directory.file("r.json");
    RunReport report(reportOptions({("--report=" + path).c_str()}));
    EXPECT_EQ(report.path(), path);
    JsonObject race;
    race.addBool("finished", true);
    ASSERT_TRUE(report.write(race, 0));
    std::stringstream written;
    written << std::ifstream(path).rdbuf();
    EXPECT_EQ(written.str().rfind("{\n  \"options\": {\n", 0), 0u);
    EXPECT_NE(written.str().find("  \"race\": {\n    \"finished\": true\n  }\n}\n"), std::string::npos);

    // The directory missing/ does not exist in the fresh temporary directory, so the file cannot
    // be opened and write has to answer false.
    RunReport nowhere(reportOptions({("--report=" + directory.file("missing/r.json")).c_str()}));
    EXPECT_FALSE(nowhere.write({}, 0));
}


// The soak judges leaks by the heap in use, so it must count the large blocks
// the allocator maps on their own as well as the small ones, and fall when
// they are given back.
TEST(RunReportTest, TheHeapInUseCountsLargeAndSmallBlocksWhileTheyAreHeld)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps books the C library's cannot read";
#endif
    constexpr std::size_t kLargeBytes = 8 << 20;
    constexpr std::size_t kSmallBytes = 64;
    constexpr std::size_t kSmallBlocks = 32768;  // 2 MB in all
    const double before = RunReport::heapInUseKilobytes();
    auto large = std::make_unique<char[]>(kLargeBytes);
    std::vector<std::unique_ptr<char[]>> small;
    for (std::size_t block = 0; block < kSmallBlocks; ++block)
        small.push_back(std::make_unique<char[]>(kSmallBytes));
    const double held = RunReport::heapInUseKilobytes();
    // The blocks ask for 8192 + 2048 = 10240 KB. The allocator's overhead and the vector's own
    // pointers come on top, so this is a lower bound.
    EXPECT_GE(held - before, double(kLargeBytes + kSmallBytes * kSmallBlocks) / 1024.0);
    large.reset();
    small.clear();
    // clear destroys the small blocks but leaves the vector its capacity, so part of the growth
    // remains in use. The bound therefore asks for the large block's 8192 KB alone.
    EXPECT_LT(RunReport::heapInUseKilobytes(), held - double(kLargeBytes) / 1024.0);
}

TEST(RunReportTest, SamplesTheResidentSetAndTheHeapEveryHundredSecondsOfTicks)
{
    RunReport report(reportOptions({"--report=r.json"}));
    report.finishLoading({320, 240});
    // One tick past two full intervals must still give two samples; a sample taken on the very
    // first tick as well would make three.
    for (std::size_t tick = 0; tick < 2 * RunReport::kMemorySampleTicks + 1; ++tick)
        report.recordTick(milliseconds(1));
    // Parsing the text requires it to be well-formed JSON as a whole, not just to contain the
    // right fragments.
    const auto json = nlohmann::json::parse(reportText(report));
    const auto& memory = json.at("memory_kb");
    EXPECT_EQ(memory.at("samples").size(), 2u);
    EXPECT_EQ(memory.at("heap_in_use").at("samples").size(), 2u);
    for (const auto& sample : memory.at("heap_in_use").at("samples"))
        EXPECT_GT(sample.get<double>(), 0.0);
    EXPECT_GT(memory.at("heap_in_use").at("after_load").get<double>(), 0.0);
}

}  // namespace
