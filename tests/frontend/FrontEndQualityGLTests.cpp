// The front end measuring a software renderer's preset on the race behind
// the title, with a fake renderer name and fixed frame times: the preset
// each attract race is built with, the same race rebuilt under the next one,
// the choice kept in settings.json, the player's races never timed, and a
// graphics card dropping a preset measured elsewhere.
#include "frontend/FrontEnd.h"

#include "engine/RenderQuality.h"
#include "game/Simulation.h"
#include "support/FrontEndWorldTest.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
constexpr const char* kGraphicsCard = "NVIDIA GeForce GTX 1060/PCIe/SSE2";
// Frames far too slow for any preset above low to hold 30 a second.
// A power of two's fraction, so that the frames add up to two seconds exactly.
constexpr double kSlowFrameSeconds = 0.125;

class FrontEndQualityGLTest : public FrontEndWorldTest {
protected:
    void TearDown() override
    {
        FrontEndWorldTest::TearDown();
        renderQuality = RenderQuality::kHigh;
        glEnable(GL_MULTISAMPLE);
    }
    // Loop passes of one tick, each frame shown `seconds` after the last.
    void show(int frames, double seconds)
    {
        for (int pass = 0; pass < frames; ++pass) {
            tick();
            frontEnd_->frameShown(seconds);
        }
    }
    static const Simulation* race() { return dynamic_cast<const Simulation*>(scene->simulator()); }
    nlohmann::json saved() const { return nlohmann::json::parse(directory_.read("settings.json")); }
    // Enough slow frames to warm up and overrun one preset's time.
    static constexpr int kFramesToGiveUpAPreset =
        QualityChooser::kWarmUpFrames +
        int(QualityChooser::kMeasuredFrames / QualityChooser::kHeldFramesPerSecond / kSlowFrameSeconds) + 1;
};

TEST_F(FrontEndQualityGLTest, SlowFramesRebuildTheSameAttractRaceAtLowAndKeepTheChoice)
{
    FrontEnd& frontEnd = made(false, [] {});
    frontEnd.chooseQuality(kLlvmpipe, false);
    EXPECT_EQ(renderQuality, RenderQuality::kMedium) << "the tests' window has no samples: high cannot show";
    frontEnd.start();
    const Simulation* measured = race();
    ASSERT_NE(measured, nullptr);
    const uint32_t seed = measured->seed();
    const int track = trackNum;
    const int model = shipNum;

    show(kFramesToGiveUpAPreset - 1, kSlowFrameSeconds);
    EXPECT_EQ(race(), measured) << "not given up yet";
    EXPECT_FALSE(std::filesystem::exists(directory_.file("settings.json")));
    show(1, kSlowFrameSeconds);
    EXPECT_EQ(renderQuality, RenderQuality::kLow);
    ASSERT_NE(race(), measured) << "rebuilt at low";
    EXPECT_EQ(race()->seed(), seed) << "the same attract race";
    EXPECT_EQ(trackNum, track);
    EXPECT_EQ(shipNum, model);
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(saved()["quality"], "low");
    EXPECT_EQ(saved()["quality_chosen_automatically"], true);
    EXPECT_EQ(saved()["quality_renderer"], kLlvmpipe);

    const Simulation* chosen = race();
    show(kFramesToGiveUpAPreset, kSlowFrameSeconds);
    EXPECT_EQ(race(), chosen) << "measured once";
}

TEST_F(FrontEndQualityGLTest, ThePlayersRaceIsNeverTimed)
{
    FrontEnd& frontEnd = made(false, [] {});
    frontEnd.chooseQuality(kLlvmpipe, false);
    frontEnd.start();
    show(QualityChooser::kWarmUpFrames + 5, kSlowFrameSeconds);
    // Race → the first track and ship.
    for (const int32_t key : {SDLK_RETURN, SDLK_RETURN, SDLK_RETURN})
        press(key);
    ASSERT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kRacing);
    const Simulation* players = race();
    show(10 * kFramesToGiveUpAPreset, kSlowFrameSeconds);
    EXPECT_EQ(race(), players) << "a player's race is never rebuilt under them";
    EXPECT_EQ(renderQuality, RenderQuality::kMedium);
    // The race settles the newcomer's driving assist in the settings, never a preset.
    if (std::filesystem::exists(directory_.file("settings.json"))) {
        EXPECT_EQ(directory_.read("settings.json").find("quality"), std::string::npos)
            << directory_.read("settings.json");
    }
}

// A fast machine keeps the fullest preset it was measuring, without a rebuild.
TEST_F(FrontEndQualityGLTest, FramesThatHoldKeepThePresetDrawn)
{
    FrontEnd& frontEnd = made(false, [] {});
    frontEnd.chooseQuality(kLlvmpipe, false);
    frontEnd.start();
    const Simulation* measured = race();
    show(QualityChooser::kWarmUpFrames + QualityChooser::kMeasuredFrames, 1 / 60.0);
    EXPECT_EQ(race(), measured);
    EXPECT_EQ(renderQuality, RenderQuality::kMedium);
    EXPECT_EQ(saved()["quality"], "medium");
    EXPECT_EQ(saved()["quality_chosen_automatically"], true);
}

struct KeptCase {
    const char* name;
    const char* file;
    bool presetOnCommandLine;
};

TEST_F(FrontEndQualityGLTest, AChosenPresetIsNeitherMeasuredNorWritten)
{
    const std::string measuredHere =
        std::string(R"({"quality": "medium", "quality_chosen_automatically": true, "quality_renderer": ")") +
        kLlvmpipe + R"("})";
    const std::vector<KeptCase> cases = {
        {"the player's own", R"({"quality": "medium"})", false},
        {"measured on this renderer before", measuredHere.c_str(), false},
        {"--quality", "{}", true},
    };
    for (const KeptCase& c : cases) {
        frontEnd_.reset();
        scene->setSimulator(nullptr);
        directory_.write("settings.json", c.file);
        renderQuality = RenderQuality::kMedium;
        FrontEnd& frontEnd = made(false, [] {});
        frontEnd.chooseQuality(kLlvmpipe, c.presetOnCommandLine);
        frontEnd.start();
        const Simulation* first = race();
        show(3 * kFramesToGiveUpAPreset, kSlowFrameSeconds);
        EXPECT_EQ(race(), first) << c.name;
        EXPECT_EQ(renderQuality, RenderQuality::kMedium) << c.name;
        EXPECT_EQ(directory_.read("settings.json"), c.file) << c.name;
    }
}

TEST_F(FrontEndQualityGLTest, AGraphicsCardDropsAPresetMeasuredOnASoftwareRenderer)
{
    directory_.write("settings.json",
                     std::string(R"({"vsync": false, "quality": "low", "quality_chosen_automatically": true, )") +
                         R"("quality_renderer": ")" + kLlvmpipe + R"("})");
    renderQuality = RenderQuality::kLow;
    FrontEnd& frontEnd = made(false, [] {});
    frontEnd.chooseQuality(kGraphicsCard, false);
    EXPECT_EQ(renderQuality, RenderQuality::kHigh);
    for (const char* member : {"quality", "quality_chosen_automatically", "quality_renderer"})
        EXPECT_FALSE(saved().contains(member)) << member;
    EXPECT_EQ(saved()["vsync"], false) << "the rest of the file stays";
    frontEnd.start();
    show(kFramesToGiveUpAPreset, kSlowFrameSeconds);
    EXPECT_EQ(renderQuality, RenderQuality::kHigh) << "a graphics card is never measured";
}

}  // namespace
