#include "platform/UtcText.h"

namespace {

// Room for any of the game's formats and a terminating zero.
constexpr std::size_t kLongestText = 64;

}  // namespace

std::string utcText(std::time_t when, const char* format)
{
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[kLongestText];
    const std::size_t length = std::strftime(text, sizeof text, format, &utc);
    return std::string(text, length);
}
