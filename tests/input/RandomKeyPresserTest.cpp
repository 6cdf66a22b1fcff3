/*
 * Drives the random key presser through thousands of simulated ticks and checks its effect on the
 * global key list and preferences. Each round calls update and then keysReadByTick, so releases
 * waiting for a tick take effect as they would in the running program. Fixed seeds make the runs
 * repeatable, provided that the globals are reset first.
 */
#include "input/RandomKeyPresser.h"

#include "input/Keyboard.h"
#include "platform/MessageSlot.h"
#include "platform/Preferences.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class RandomKeyPresserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pressedKeys.clear();
        globalPrefs = {};
    }
    void TearDown() override
    {
        pressedKeys.clear();
        globalPrefs = {};
        tmpMsg.reset();
    }
};

TEST_F(RandomKeyPresserTest, PressesEveryHandledKeyButEscapeWithoutCountingAsTheKeyboard)
{
    const auto& keys = RandomKeyPresser::keys();
    // Escape makes handleKey exit the process, so one such press would end the whole test run.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), int32_t(SDLK_ESCAPE)), 0);
    for (const int32_t key : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_KP8, SDLK_KP4, SDLK_KP6, SDLK_SPACE,
                              SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F8})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 1) << key;

    const uint64_t keyboardPresses = drivingKeyPresses();
    RandomKeyPresser presser(7);
    bool renderingModeChanged = false;
    for (int tick = 0; tick < 20000; ++tick) {
        presser.update();
        keysReadByTick();
        // Remembers any change seen on the way, since the mode cycles and may be back at 0 when
        // the loop ends.
        renderingModeChanged = renderingModeChanged || globalPrefs.renderingMode != 0;
        for (const std::string& held : pressedKeys)
            ASSERT_TRUE(held == "63232" || held == "63233" || held == "63234" || held == "63235" || held == "32")
                << held;
    }
    EXPECT_EQ(drivingKeyPresses(), keyboardPresses);
    // About one change in 20 ticks.
    EXPECT_GT(presser.changes(), 800u);
    // 20000 ticks at one change in 20 give about 1000 changes, so the bounds leave 200 on either
    // side.
    EXPECT_LT(presser.changes(), 1200u);
    EXPECT_TRUE(renderingModeChanged) << "the function keys are pressed too";
}

TEST_F(RandomKeyPresserTest, TheSameSeedPressesTheSameKeys)
{
    // What is held and which rendering mode is on after every tick of a run.
    const auto run = [](uint32_t seed) {
        // Keys, waiting releases and preferences left by one run would leak into the next, and two
        // runs with the same seed could then differ.
        pressedKeys.clear();
        keysReadByTick();
        globalPrefs = {};
        RandomKeyPresser presser(seed);
        std::vector<std::string> trace;
        for (int tick = 0; tick < 2000; ++tick) {
            presser.update();
            keysReadByTick();
            // The mode goes into the trace beside the held keys, so presses of F6 count in the
            // comparison as well as driving keys.
            std::string state = std::to_string(globalPrefs.renderingMode);
            for (const std::string& key : pressedKeys)
                state += " " + key;
            trace.push_back(state);
        }
        return trace;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

}  // namespace
