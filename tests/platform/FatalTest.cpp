// Ending the process: the message exactly as given, then the installed
// cleanup, then the exit status; with none installed nothing else is done.
#include "platform/Fatal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

void announceCleanup()
{
    std::fputs("[cleaned up]", stderr);
}

enum class Ending { kFatal, kExitWithMessage };

struct EndingCase {
    const char* what;
    ExitCleanup cleanup;
    bool clearedAgain;
    Ending ending;
    int status;  // for kExitWithMessage; fatal always ends with 1
    const char* expectedOutput;
};

[[noreturn]] void end(const EndingCase& c)
{
    setExitCleanup(c.cleanup);
    if (c.clearedAgain)
        setExitCleanup(nullptr);
    if (c.ending == Ending::kFatal)
        fatal("Error: %d of %s lost\n", 7, "10");
    exitWithMessage(c.status, kShutdownMessage);
}

TEST(FatalDeathTest, PrintsTheMessageThenRunsTheCleanupThenExits)
{
    const EndingCase cases[] = {
        {"fatal, no cleanup", nullptr, false, Ending::kFatal, 0, "^Error: 7 of 10 lost\n$"},
        {"fatal, cleanup", announceCleanup, false, Ending::kFatal, 0, "^Error: 7 of 10 lost\n\\[cleaned up\\]$"},
        {"a verdict, cleanup", announceCleanup, false, Ending::kExitWithMessage, 0,
         "^shutting down normally\\[cleaned up\\]$"},
        {"a verdict, cleanup cleared", announceCleanup, true, Ending::kExitWithMessage, 3,
         "^shutting down normally$"},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = c.ending == Ending::kFatal ? 1 : c.status;
        EXPECT_EXIT(end(c), ::testing::ExitedWithCode(status), c.expectedOutput);
    }
}

}  // namespace
