#pragma once

// Writes one warning line to standard error, prefixed "hoverline: "; a line
// end is added.
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
