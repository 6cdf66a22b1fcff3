// The normal quit: the before-quit action runs first, then the shutdown message.
#include "platform/NormalQuit.h"

#include "platform/Fatal.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Each statement runs in a child process, so an installed action ends with it and cannot reach the
// next test. The patterns are anchored at both ends: they fix the order of the output and rule out
// any further text.
TEST(NormalQuitDeathTest, RunsTheBeforeQuitActionThenShutsDownNormally)
{
    EXPECT_EXIT(
        {
            setBeforeQuitAction([] { std::fputs("report written\n", stderr); });
            quitNormally();
        },
        ::testing::ExitedWithCode(1), "^report written\nshutting down normally$");
}

TEST(NormalQuitDeathTest, AnActionThatQuitsItselfRunsOnce)
{
    EXPECT_EXIT(
        {
            setBeforeQuitAction([] {
                std::fputs("once\n", stderr);
                // Quitting from inside the action must go straight on to the shutdown; running the
                // action again would recurse without end.
                quitNormally();
            });
            quitNormally();
        },
        ::testing::ExitedWithCode(1), "^once\nshutting down normally$");
}

TEST(NormalQuitDeathTest, AnErrorExitSkipsTheBeforeQuitAction)
{
    // Both kinds of exit end with status 1, so only the printed text tells them apart.
    EXPECT_EXIT(
        {
            setBeforeQuitAction([] { std::fputs("report written\n", stderr); });
            fatal("Error: something broke\n");
        },
        ::testing::ExitedWithCode(1), "^Error: something broke\n$");
}

TEST(NormalQuitDeathTest, AClearedActionLeavesTheBareQuit)
{
    EXPECT_EXIT(
        {
            setBeforeQuitAction([] { std::fputs("report written\n", stderr); });
            setBeforeQuitAction(nullptr);
            quitNormally();
        },
        ::testing::ExitedWithCode(1), "^shutting down normally$");
}

}  // namespace
