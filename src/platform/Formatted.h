#pragma once

#include <string>

// The printf-style `format` filled in with the arguments, as a string.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
