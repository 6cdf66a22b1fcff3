#include "platform/SoftwareRenderer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {

// Lower-case pieces of the GL_RENDERER strings of the renderers that draw
// with the processor.
constexpr std::array<std::string_view, 5> kSoftwareRendererNames = {
    "llvmpipe", "softpipe", "software rasterizer", "swr", "microsoft basic render driver"};

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// `word` stands on its own in `text`: no letter right before or after it
// ("SWR" is OpenSWR's name, but not a piece of "SWRAST" or "ANSWRITE").
bool containsWord(const std::string& text, std::string_view word)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]));
        const std::size_t end = at + word.size();
        const bool endsWord = end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end]));
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

}  // namespace

bool isSoftwareRenderer(std::string_view rendererName)
{
    const std::string lower = lowerCase(rendererName);
    return std::any_of(kSoftwareRendererNames.begin(), kSoftwareRendererNames.end(),
                       [&](std::string_view name) { return containsWord(lower, name); });
}
