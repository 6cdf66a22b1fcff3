// SIGHUP, the terminal closed: a normal quit at the next event pump, with the
// before-quit action (the report, the replay), unless ignored from the start.
#include "input/EventPump.h"
#include "input/Gamepad.h"
#include "platform/HangUpSignal.h"
#include "platform/NormalQuit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPumpedOn = 3;  // the exit status of a pump that did not quit

// Sets the handling of SIGHUP as the game would find it, installs the
// game's, raises SIGHUP and pumps once.
[[noreturn]] void hangUpWith(void (*handlingAtStart)(int))
{
    std::signal(SIGHUP, handlingAtStart);
    setBeforeQuitAction([] { std::fputs("report written\n", stderr); });
    HangUpSignal::install();
    std::raise(SIGHUP);
    Gamepad gamepad;
    EventPump(gamepad).pump();
    std::fputs("still running\n", stderr);
    std::_Exit(kPumpedOn);
}

TEST(HangUpSignalDeathTest, IsANormalQuitAtTheNextPump)
{
    EXPECT_EXIT(hangUpWith(SIG_DFL), ::testing::ExitedWithCode(1), "^report written\nshutting down normally$");
}

TEST(HangUpSignalDeathTest, IgnoredAtStartItStaysIgnored)
{
    EXPECT_EXIT(hangUpWith(SIG_IGN), ::testing::ExitedWithCode(kPumpedOn), "^still running\n$");
}

}  // namespace
