/*
 * Formats in two passes: the first only measures the text, the second writes it into a buffer of
 * that size.
 */
#include "platform/Formatted.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string formatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    // A pass uses up its va_list, so measuring gets a copy.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    // One more byte holds the terminator; a failed measurement, below 0, leaves room for that
    // alone.
    std::vector<char> text(std::size_t(length > 0 ? length : 0) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    return text.data();
}

std::string countOf(long long count, const char* noun)
{
    return formatted("%lld %s%s", count, noun, count == 1 ? "" : "s");
}
