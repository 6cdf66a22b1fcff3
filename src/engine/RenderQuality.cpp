/*
 * Maps presets to and from their names through one table, and answers which rendering features a
 * preset pays for. Each feature test is a pure function of the preset passed in and does not read
 * the global renderQuality.
 */
#include "engine/RenderQuality.h"

#include <array>

namespace {

struct Preset {
    RenderQuality quality;
    const char* name;
};
constexpr std::array<Preset, 3> kPresets = {{
    {RenderQuality::kHigh, "high"},
    {RenderQuality::kMedium, "medium"},
    {RenderQuality::kLow, "low"},
}};
static_assert(kPresets.size() == std::size_t(kRenderQualityCount), "every preset has its name");

}  // namespace

RenderQuality renderQuality = RenderQuality::kHigh;

std::optional<RenderQuality> renderQualityNamed(std::string_view name)
{
    // The match is exact and case-sensitive: "low" gives kLow, "Low" gives nothing.
    for (const Preset& preset : kPresets)
        if (name == preset.name)
            return preset.quality;
    return std::nullopt;
}

const char* renderQualityName(RenderQuality quality)
{
    for (const Preset& preset : kPresets)
        if (preset.quality == quality)
            return preset.name;
    // Reached only for a value outside the table; the first entry, "high", then stands in, so the
    // result is never null.
    return kPresets.front().name;
}

bool usesMultisampling(RenderQuality quality)
{
    return quality == RenderQuality::kHigh;
}

bool usesShadows(RenderQuality quality)
{
    return quality != RenderQuality::kLow;
}

bool usesFilteredShadows(RenderQuality quality)
{
    return quality == RenderQuality::kHigh;
}

bool usesPixelTones(RenderQuality quality)
{
    return quality != RenderQuality::kLow;
}

bool usesOutlines(RenderQuality quality)
{
    return quality != RenderQuality::kLow;
}

bool flushesMidFrame(RenderQuality quality)
{
    return quality == RenderQuality::kMedium;
}

bool keepsOldColoursUnderTheBackground(RenderQuality quality)
{
    return usesMultisampling(quality);
}
