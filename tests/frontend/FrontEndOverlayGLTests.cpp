// The front end's screens drawn over a black window with the generated
// world's font, track maps and ship models, and read back: the chosen menu
// line is the highlighted one, the map and the model follow the choice, the
// results list the laps, and the race itself gets no veil.
#include "frontend/FrontEndOverlay.h"

#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "platform/GLEntryPoints.h"
#include "platform/ResourceDirectory.h"
#include "platform/Screenshot.h"
#include "support/TempResourceDirectory.h"
#include "support/UnusableFonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The exit status UnusableFontIsFatal expects when the overlay can't open its font.
constexpr int kFatalExitStatus = 1;
// The scene, the overlay and the read-back all take this size, and the pixel arithmetic below
// relies on them agreeing.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
// The highlight colour as read back, within rounding.
constexpr int kChosenRed = 255, kChosenGreen = 214, kChosenBlue = 64;
// Compared strictly on each channel: red 216 to 255, green 175 to 253 and blue 25 to 103 pass.
// Plain white fails on both green and blue, so ordinary white text isn't taken for the chosen
// line.
constexpr int kColourSlack = 40;
// A pixel any channel of which exceeds this is drawn.
constexpr int kDrawnLevel = 30;

void keepForAPerson(const Screenshot& shot, const std::string& name)
{
    // Without the variable nothing is written. No check depends on the pictures; they are there to
    // be looked at.
    if (const char* directory = std::getenv("HOVERLINE_SCREENSHOT_DIR"))
        shot.writePng((std::filesystem::path(directory) / (name + ".png")).string());
}

// Rows (from the bottom) holding pixels of the highlight colour, and how many.
struct Highlight {
    // Stays -1 when no pixel matches, which is why callers check the pixel count first.
    int lowest = -1;
    int highest = -1;
    int pixels = 0;
};

Highlight highlightIn(const Screenshot& shot)
{
    Highlight h;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            // Four bytes a pixel, rows from the bottom: at a width of 640, x 2 in row 1 starts at
            // byte 4 * 642 = 2568. The fourth byte is never looked at.
            const uint8_t* p = &shot.pixels[std::size_t(4 * (y * shot.width + x))];
            if (std::abs(p[0] - kChosenRed) < kColourSlack && std::abs(p[1] - kChosenGreen) < kColourSlack &&
                std::abs(p[2] - kChosenBlue) < kColourSlack) {
                // Rows are visited upwards, so the first match fixes the lowest row and the latest
                // match is the highest so far.
                h.lowest = h.lowest < 0 ? y : h.lowest;
                h.highest = y;
                ++h.pixels;
            }
        }
    }
    return h;
}

// Drawn pixels inside the rectangle x0..x1 × y0..y1 (from the bottom left).
int drawnIn(const Screenshot& shot, int x0, int y0, int x1, int y1)
{
    int count = 0;
    // The upper bounds are left out, so 0, 0, width, height covers the whole window. The rectangle
    // must lie inside the shot, as its coordinates index the pixels directly.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &shot.pixels[std::size_t(4 * (y * shot.width + x))];
            if (p[0] > kDrawnLevel || p[1] > kDrawnLevel || p[2] > kDrawnLevel)
                ++count;
        }
    return count;
}

// Pixels in which two pictures differ.
int differing(const Screenshot& a, const Screenshot& b)
{
    int count = 0;
    // Both shots must be of one size, since the first one's length bounds the loop. Colours are
    // compared exactly, with no slack, and the fourth byte is skipped.
    for (std::size_t i = 0; i < a.pixels.size(); i += 4)
        if (a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2])
            ++count;
    return count;
}

class FrontEndOverlayGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resource directory is shared by the whole process, so it is kept here and put back
        // in TearDown for the tests that follow.
        previousDirectory_ = ResourceDirectory::directory();
        // Has to come before the overlay is made, because its constructor already opens the font.
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        scene->reshape({kWindowWidth, kWindowHeight});
        overlay_ = std::make_unique<FrontEndOverlay>(kWindowWidth, kWindowHeight);
    }
    void TearDown() override
    {
        // gtest destroys the fixture's members only after TearDown, so without this the overlay
        // would outlive the test's resource directory.
        overlay_.reset();
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    // Clears to black first, so whatever is brighter in the shot was drawn by the overlay in this
    // call and nothing carries over from the last one. With `seconds` left at 0 two shots show the
    // same moment and differ only by menu or facts.
    Screenshot drawn(const FrontEndMenu& menu, const FrontEndFacts& facts = {}, double seconds = 0.0)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        overlay_->draw(menu, facts, seconds);
        return Screenshot::readBackBuffer(kWindowWidth, kWindowHeight);
    }

    std::unique_ptr<FrontEndOverlay> overlay_;
    std::string previousDirectory_;
};

// The screens' font is opened as the race's display opens it, and fails in
// the same words.
TEST_F(FrontEndOverlayGLTest, UnusableFontIsFatal)
{
    const TempResourceDirectory resources;
    for (const UnusableFonts::Case& c : UnusableFonts::cases()) {
        UnusableFonts::install(c, resources);
        // EXPECT_EXIT runs the constructor in a child process, so its exit doesn't end the tests,
        // and matches the message against what it wrote to stderr.
        EXPECT_EXIT(FrontEndOverlay(kWindowWidth, kWindowHeight), ::testing::ExitedWithCode(kFatalExitStatus),
                    c.message)
            << c.name;
    }
}

// Each menu's highlighted line steps down the window as the choice moves down.
TEST_F(FrontEndOverlayGLTest, TheChosenLineIsHighlightedOnTheTitlePauseAndOptionsMenus)
{
    struct Menu {
        const char* name;
        std::vector<FrontEndMenu::Key> keysToIt;
    };
    const Menu menus[] = {{"title", {}},
                          {"pause",
                           {FrontEndMenu::Key::kReturn, FrontEndMenu::Key::kReturn, FrontEndMenu::Key::kReturn,
                            FrontEndMenu::Key::kEscape}},
                          {"options", {FrontEndMenu::Key::kDown, FrontEndMenu::Key::kDown, FrontEndMenu::Key::kReturn}}};
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.name);
        FrontEndMenu menu;
        for (FrontEndMenu::Key key : m.keysToIt)
            menu.press(key);
        // One line for every option the menu lists.
        FrontEndFacts facts;
        for (std::size_t line = 0; line < menu.items().size(); ++line)
            facts.optionLines.push_back("Option " + std::to_string(line) + ": on");
        // Starts at the window's top edge, so the first item passes anywhere below row 470.
        int previousTop = kWindowHeight;
        for (std::size_t item = 0; item < menu.items().size(); ++item) {
            const Screenshot shot = drawn(menu, facts);
            keepForAPerson(shot, std::string("frontend-") + m.name + "-" + std::to_string(item));
            const Highlight h = highlightIn(shot);
            // Must stop the test here: with no pixels both rows are -1, and the two checks below
            // would pass on nothing.
            ASSERT_GT(h.pixels, 50) << "item " << item << " is highlighted";
            EXPECT_LT(h.highest - h.lowest, 70) << "one line only, item " << item;
            // Rows count from the bottom, so a line further down the window has a smaller number.
            EXPECT_LT(h.highest, previousTop - 10) << "below the line before, item " << item;
            previousTop = h.highest;
            // Pressed after the shot, to set up the next round. On the last item it changes
            // nothing.
            menu.press(FrontEndMenu::Key::kDown);
        }
    }
}

TEST_F(FrontEndOverlayGLTest, TheTrackChoiceShowsTheChosenTracksMap)
{
    FrontEndMenu menu;
    menu.press(FrontEndMenu::Key::kReturn);
    FrontEndFacts facts;
    // One length for each of the three tracks.
    facts.lapLengths = {3000.0, 4000.0, 5000.0};
    const Screenshot first = drawn(menu, facts);
    keepForAPerson(first, "frontend-track1");
    // The map fills a square in the middle of the window.
    const int side = 360 * kWindowHeight / 768;
    // The layout is given for a window 768 high and scaled in whole numbers: at 480 the side is
    // 225, the left edge 207 and the top edge row 374.
    const int left = (kWindowWidth - side) / 2, top = kWindowHeight - 170 * kWindowHeight / 768;
    // Five pixels are left off each edge, leaving 215 * 215 = 46225. At least 45563 of them must
    // be drawn, so next to no gaps are allowed.
    EXPECT_GT(drawnIn(first, left + 5, top - side + 5, left + side - 5, top - 5), side * side * 9 / 10)
        << "the map covers its square";
    menu.press(FrontEndMenu::Key::kRight);
    const Screenshot second = drawn(menu, facts);
    keepForAPerson(second, "frontend-track2");
    EXPECT_GT(differing(first, second), side * side / 4) << "another track, another map";
}

TEST_F(FrontEndOverlayGLTest, TheShipChoiceTurnsTheChosenModelOnItsPlinth)
{
    FrontEndMenu menu;
    menu.press(FrontEndMenu::Key::kReturn);
    menu.press(FrontEndMenu::Key::kReturn);
    const Screenshot ekiben = drawn(menu);
    keepForAPerson(ekiben, "frontend-ship-ekiben");
    // Same menu and same ship, two seconds on, so only the turning can make a difference.
    const Screenshot turned = drawn(menu, {}, 2.0);
    for (int k = 0; k < 3; ++k)
        menu.press(FrontEndMenu::Key::kRight);
    // Back at 0 seconds like the first shot, so the difference comes from the model and not from
    // its angle.
    const Screenshot hoverbug = drawn(menu);
    keepForAPerson(hoverbug, "frontend-ship-hoverbug");
    EXPECT_GT(differing(ekiben, turned), 500) << "the model turns with time";
    EXPECT_GT(differing(ekiben, hoverbug), 500) << "another model";
    // The middle half of the width by the middle third of the height is 320 * 160 = 51200 pixels,
    // of which more than 15360 must be drawn.
    const int middle = drawnIn(ekiben, kWindowWidth / 4, kWindowHeight / 3, 3 * kWindowWidth / 4, 2 * kWindowHeight / 3);
    EXPECT_GT(middle, kWindowWidth * kWindowHeight / 20) << "the plinth and model fill the middle";
}

TEST_F(FrontEndOverlayGLTest, ResultsListTheRaceAndTheRaceItselfIsLeftClear)
{
    FrontEndMenu menu;
    for (int k = 0; k < 3; ++k)
        menu.press(FrontEndMenu::Key::kReturn);
    const Screenshot racing = drawn(menu);
    EXPECT_EQ(drawnIn(racing, 0, 0, kWindowWidth, kWindowHeight), 0) << "nothing over a running race";

    // Needed to leave kRacing, where the overlay draws nothing whatever the facts hold.
    menu.raceFinished();
    FrontEndFacts facts;
    // The lap times agree with the rest: 32.5 + 31.25 + 31.0 = 94.75, and 31.0 is the shortest.
    facts.results = RaceResults{3, {32.5, 31.25, 31.0}, 94.75, 31.0, {}, 9, {}, {}};
    const Screenshot results = drawn(menu, facts);
    keepForAPerson(results, "frontend-results");
    FrontEndFacts twoLaps = facts;
    // Only the list of laps gets shorter; the other results stay as they were, so the difference
    // is down to the missing lap.
    twoLaps.results->lapTimes.pop_back();
    const Screenshot shorter = drawn(menu, twoLaps);
    EXPECT_GT(drawnIn(results, 0, kWindowHeight / 2, kWindowWidth, kWindowHeight), 2000) << "the heading and laps";
    EXPECT_GT(differing(results, shorter), 200) << "one line per lap";
    // Copied from the full results, not from the shortened ones, so the assist line is all that is
    // new.
    FrontEndFacts assisted = facts;
    assisted.results->assistLine = "Driving assist: brake and steering";
    const Screenshot withAssist = drawn(menu, assisted);
    keepForAPerson(withAssist, "frontend-results-assisted");
    EXPECT_GT(differing(results, withAssist), 200) << "a line for the driving assist";
}

}  // namespace
