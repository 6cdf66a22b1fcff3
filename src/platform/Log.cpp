/*
 * Writes a warning in three steps, prefix, formatted text and line end, so callers pass no line
 * end.
 */
#include "platform/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {
constexpr const char* kLogPrefix = "hoverline: ";
}

void logWarning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::fputs(kLogPrefix, stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
}
