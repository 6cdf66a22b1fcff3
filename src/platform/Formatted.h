#pragma once

#include <string>

// The printf-style `format` filled in with the arguments, as a string.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// `count` and the noun, plural unless the count is 1: "1 race", "12 races".
std::string countOf(long long count, const char* noun);
