#pragma once

#include <cstdint>
#include <string_view>

// Reads a number the way the C library's atoi does: optional leading white
// space, an optional sign, decimal digits, anything after them ignored, 0 when
// there are no digits. Unlike atoi it is defined for every input: values past
// the 32-bit range clamp to its ends.
int32_t leadingInteger(std::string_view text);
