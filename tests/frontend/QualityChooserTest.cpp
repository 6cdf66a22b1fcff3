// The preset a machine holds 30 frames a second with, from renderer names
// and fixed frame times: when to measure at all, and what the frames choose.
#include "frontend/QualityChooser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Plan = QualityChooser::Plan;

// Checks the two halves of choosing a graphics preset: planFor() decides from the settings, the
// command line and the renderer's name whether to measure at all, and a QualityChooser then picks
// a preset from frame times. The chooser is fed through frameDrawn() and names the preset to draw
// in drawing(); it begins with the fullest and moves down when one is too slow, until chosen() has
// a value. Warm-up frames come first and are not timed, and raceBuilt() starts them again. The
// times are made-up numbers, so no test waits or draws.
constexpr const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
// A second software renderer, for the cases where the stored name differs from the one running
// now.
constexpr const char* kSoftpipe = "softpipe";
constexpr const char* kGraphicsCard = "NVIDIA GeForce GTX 1060/PCIe/SSE2";

// With only a quality given, the settings are those of a player's own pick: not automatic, and no
// renderer named.
Settings withQuality(std::optional<RenderQuality> quality, bool automatic = false,
                     std::optional<std::string> renderer = std::nullopt)
{
    Settings settings;
    settings.quality = quality;
    settings.qualityChosenAutomatically = automatic;
    settings.qualityRenderer = std::move(renderer);
    return settings;
}

// One start of the game: what the settings file holds, whether the command line names a preset,
// the renderer found and the plan that must follow.
struct PlanCase {
    const char* name;
    Settings settings;
    bool presetOnCommandLine;
    const char* renderer;
    Plan expected;
};

TEST(QualityChooserTest, MeasuresOnlyASoftwareRendererNoPresetWasChosenFor)
{
    // A preset on the command line or a player's own pick is kept on either kind of renderer. A
    // measured preset is kept only on the renderer it was measured on: another software renderer,
    // or no name in the file, measures again, and a graphics card forgets it.
    const std::vector<PlanCase> cases = {
        {"nothing chosen, software renderer", {}, false, kLlvmpipe, Plan::kMeasure},
        {"nothing chosen, graphics card: high", {}, false, kGraphicsCard, Plan::kKeep},
        {"--quality given", {}, true, kLlvmpipe, Plan::kKeep},
        {"--quality over a measured one from elsewhere", withQuality(RenderQuality::kLow, true, kSoftpipe), true,
         kLlvmpipe, Plan::kKeep},
        {"the player's own pick", withQuality(RenderQuality::kHigh), false, kLlvmpipe, Plan::kKeep},
        {"the player's own pick, marked by an older renderer field",
         withQuality(RenderQuality::kMedium, false, kSoftpipe), false, kLlvmpipe, Plan::kKeep},
        {"measured here before", withQuality(RenderQuality::kLow, true, kLlvmpipe), false, kLlvmpipe, Plan::kKeep},
        {"measured on another renderer", withQuality(RenderQuality::kLow, true, kSoftpipe), false, kLlvmpipe,
         Plan::kMeasure},
        {"measured on a renderer the file does not name", withQuality(RenderQuality::kLow, true), false, kLlvmpipe,
         Plan::kMeasure},
        {"measured on a software renderer, now a graphics card",
         withQuality(RenderQuality::kLow, true, kLlvmpipe), false, kGraphicsCard, Plan::kForget},
        {"the player's pick on a graphics card", withQuality(RenderQuality::kLow), false, kGraphicsCard,
         Plan::kKeep},
    };
    for (const PlanCase& c : cases)
        EXPECT_EQ(QualityChooser::planFor(c.settings, c.presetOnCommandLine, c.renderer), c.expected) << c.name;
}

// Feeds frames of the given length for each preset the chooser draws until it
// chooses (or far longer than any choice takes); answers the choice and the
// presets drawn while measuring, in order (low, chosen untimed, is not among them).
struct Choice {
    // Empty if the frames ran out before the chooser decided.
    std::optional<RenderQuality> chosen;
    std::vector<RenderQuality> drawn;
};
Choice measureAll(QualityChooser& chooser, const std::map<RenderQuality, double>& frameSeconds)
{
    // Ends the loop for a chooser that never decides, so the test fails instead of hanging.
    constexpr int kEnoughFrames = 1000;
    Choice result;
    for (int frame = 0; frame < kEnoughFrames && !chooser.chosen(); ++frame) {
        // Read before the frame is reported, because that report may move the chooser on to the
        // next preset.
        const RenderQuality drawing = chooser.drawing();
        if (result.drawn.empty() || result.drawn.back() != drawing)
            result.drawn.push_back(drawing);
        // at() throws for a preset missing from the map, so a test that lists only some presets
        // also checks that no other is drawn.
        chooser.frameDrawn(frameSeconds.at(drawing));
    }
    result.chosen = chooser.chosen();
    return result;
}

// Times are seconds per frame: 1 / 40.0 is a preset that draws 40 frames a second.
struct TimingCase {
    const char* name;
    double highSeconds;    // per frame
    double mediumSeconds;  // per frame
    RenderQuality expected;
    std::vector<RenderQuality> drawn;
};

TEST(QualityChooserTest, ChoosesTheFullestPresetThatHoldsThirtyFramesASecond)
{
    using Q = RenderQuality;
    // The limit of 30 a second is about 0.0333 s a frame. At 31 a frame takes 0.0323 s and the
    // preset holds; at 29 it takes 0.0345 s and the next one down is tried. High is kept even
    // where medium would be faster.
    const std::vector<TimingCase> cases = {
        {"high holds 40", 1 / 40.0, 1 / 80.0, Q::kHigh, {Q::kHigh}},
        {"high holds 31", 1 / 31.0, 1 / 80.0, Q::kHigh, {Q::kHigh}},
        {"high draws 29, medium 40", 1 / 29.0, 1 / 40.0, Q::kMedium, {Q::kHigh, Q::kMedium}},
        {"high draws 5, medium 31", 1 / 5.0, 1 / 31.0, Q::kMedium, {Q::kHigh, Q::kMedium}},
        {"none holds: low", 1 / 5.0, 1 / 20.0, Q::kLow, {Q::kHigh, Q::kMedium}},
        {"medium just short of 30: low", 1 / 10.0, 1 / 29.0, Q::kLow, {Q::kHigh, Q::kMedium}},
    };
    for (const TimingCase& c : cases) {
        QualityChooser chooser;
        // Low gets a full second a frame, which must not matter: it is chosen without being timed.
        const Choice result =
            measureAll(chooser, {{Q::kHigh, c.highSeconds}, {Q::kMedium, c.mediumSeconds}, {Q::kLow, 1.0}});
        EXPECT_EQ(result.chosen, c.expected) << c.name;
        EXPECT_EQ(result.drawn, c.drawn) << c.name;
    }
}

TEST(QualityChooserTest, KeepsTheRatesItMeasuredAndNeverTimesLow)
{
    QualityChooser chooser;
    measureAll(chooser, {{RenderQuality::kHigh, 0.2}, {RenderQuality::kMedium, 0.05}, {RenderQuality::kLow, 0.01}});
    // Asserted, not just expected, since the lines below read the values and an empty optional has
    // none.
    ASSERT_TRUE(chooser.framesPerSecond(RenderQuality::kHigh));
    ASSERT_TRUE(chooser.framesPerSecond(RenderQuality::kMedium));
    // 0.2 s a frame is 5 a second and 0.05 s is 20. Both are under 30, so the choice falls to low.
    EXPECT_NEAR(*chooser.framesPerSecond(RenderQuality::kHigh), 5.0, 1e-9);
    EXPECT_NEAR(*chooser.framesPerSecond(RenderQuality::kMedium), 20.0, 1e-9);
    EXPECT_FALSE(chooser.framesPerSecond(RenderQuality::kLow)) << "low is where the choice ends, held or not";
    EXPECT_EQ(chooser.drawing(), RenderQuality::kLow);
}

// A slow preset is given up once its frames have overrun their two seconds,
// not after sixty slow frames.
TEST(QualityChooserTest, GivesUpASlowPresetOnceItsTimeIsOver)
{
    QualityChooser chooser;
    for (int frame = 0; frame < QualityChooser::kWarmUpFrames; ++frame)
        chooser.frameDrawn(1.0);
    // Four frames of 0.5 s add up to exactly 2 s, which is still allowed; the fifth makes 2.5 s
    // and ends the timing of high.
    for (int frame = 0; frame < 4; ++frame)
        chooser.frameDrawn(0.5);
    EXPECT_EQ(chooser.drawing(), RenderQuality::kHigh) << "2 s taken: not over yet";
    chooser.frameDrawn(0.5);
    EXPECT_EQ(chooser.drawing(), RenderQuality::kMedium);
    // Giving up high only moves on to medium, which has yet to be timed itself.
    EXPECT_FALSE(chooser.chosen());
}

TEST(QualityChooserTest, TheWarmUpAfterEveryRaceBuiltIsNotTimed)
{
    QualityChooser chooser;
    // A race's first frames compile the renderer's shaders: seconds each.
    for (int frame = 0; frame < QualityChooser::kWarmUpFrames; ++frame)
        chooser.frameDrawn(5.0);
    // Half of the frames a measurement needs, so high is still undecided when the new race comes.
    for (int frame = 0; frame < QualityChooser::kMeasuredFrames / 2; ++frame)
        chooser.frameDrawn(1 / 20.0);
    // A new race behind the title: its slow first frames, then fast ones.
    chooser.raceBuilt();
    for (int frame = 0; frame < QualityChooser::kWarmUpFrames; ++frame)
        chooser.frameDrawn(5.0);
    EXPECT_EQ(chooser.drawing(), RenderQuality::kHigh) << "the slow frames at 20 a second were forgotten";
    // A full measurement at 50 a second. With sixty frames to a measurement, thirty kept from
    // before at 0.05 s and thirty of these at 0.02 s would take 2.1 s, about 28.6 a second, and
    // high would be lost.
    for (int frame = 0; frame < QualityChooser::kMeasuredFrames; ++frame)
        chooser.frameDrawn(1 / 50.0);
    EXPECT_EQ(chooser.chosen(), RenderQuality::kHigh);
}

// A window opened without multisampling cannot show "high": measured from
// medium, high is never chosen however fast the frames.
TEST(QualityChooserTest, MeasuresFromTheFullestPresetTheWindowCanShow)
{
    // The argument is the fullest preset to try. The map below has no time for high, so drawing it
    // even once would throw.
    QualityChooser fromMedium(RenderQuality::kMedium);
    const Choice fast = measureAll(fromMedium, {{RenderQuality::kMedium, 0.001}, {RenderQuality::kLow, 0.001}});
    EXPECT_EQ(fast.chosen, RenderQuality::kMedium);
    EXPECT_EQ(fast.drawn, std::vector<RenderQuality>{RenderQuality::kMedium});

    // Chosen already on construction, with no frame drawn.
    const QualityChooser fromLow(RenderQuality::kLow);
    EXPECT_EQ(fromLow.chosen(), RenderQuality::kLow) << "nothing below low to measure against";
}

TEST(QualityChooserTest, AChosenPresetStaysWhateverFramesFollow)
{
    QualityChooser chooser;
    measureAll(chooser, {{RenderQuality::kHigh, 1 / 60.0}});
    ASSERT_EQ(chooser.chosen(), RenderQuality::kHigh);
    // Any of these frames would fail the limit if it were still timed.
    for (int frame = 0; frame < 1000; ++frame)
        chooser.frameDrawn(1.0);
    // A new race starts the warm-up again only while measuring; it must not reopen a finished
    // choice.
    chooser.raceBuilt();
    chooser.frameDrawn(1.0);
    EXPECT_EQ(chooser.chosen(), RenderQuality::kHigh);
    EXPECT_EQ(chooser.drawing(), RenderQuality::kHigh);
}

}  // namespace
