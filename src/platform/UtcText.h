#pragma once

#include <ctime>
#include <string>

// `when` in Coordinated Universal Time as strftime's `format` writes it (at
// most 63 characters): the player's files name and date things in UTC, so
// that moving between time zones never reorders them.
std::string utcText(std::time_t when, const char* format);
