/*
 * Ends the process in a fixed order: message, flush, cleanup if one is installed, exit. fatal()
 * prints its own formatted text first and passes on an empty message, so both ways out share the
 * same ending.
 */
#include "platform/Fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kFatalExitStatus = 1;
ExitCleanup exitCleanup = nullptr;
}  // namespace

void fatal(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    exitWithMessage(kFatalExitStatus, "");
}

void exitWithMessage(int status, const char* message)
{
    std::fputs(message, stderr);
    std::fflush(stderr);
    if (exitCleanup != nullptr)
        exitCleanup();
    std::exit(status);
}

void setExitCleanup(ExitCleanup cleanup)
{
    exitCleanup = cleanup;
}
