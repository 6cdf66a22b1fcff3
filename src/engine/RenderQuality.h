#pragma once

#include <optional>
#include <string_view>

// How much of the picture's work a machine can afford. "high" is the game's
// full picture; "medium" and "low" give up the costliest parts of it, chosen
// by what they cost a software renderer (see bench/README.md).
enum class RenderQuality { kHigh, kMedium, kLow };
// Presets there are, numbered from kHigh in the order above.
constexpr int kRenderQualityCount = 3;

// The preset that draws frames; set once at start-up, before the window opens
// and the shaders are built.
extern RenderQuality renderQuality;

// The preset named "high", "medium" or "low", or nothing for any other name.
std::optional<RenderQuality> renderQualityNamed(std::string_view name);
// The preset's name as the command line and the settings file spell it.
const char* renderQualityName(RenderQuality quality);

// 4x multisampled window: smooth edges, and half of a software renderer's frame.
bool usesMultisampling(RenderQuality quality);
// The shadow maps are generated and looked up by the Gooch shading.
bool usesShadows(RenderQuality quality);
// Shadow maps are filtered between their texels before the lit/shadowed
// threshold; without it a lookup is one texel, a few edge pixels differ.
bool usesFilteredShadows(RenderQuality quality);
// The Gooch tone is worked out for every pixel rather than for every vertex.
bool usesPixelTones(RenderQuality quality);
// The black outlines: their second pass over the meshes' geometry is a
// software renderer's costliest work once the pixels are cheap.
bool usesOutlines(RenderQuality quality);
// Each Gooch node's shaded meshes are flushed before its outlines are set
// up, so that a software renderer's threads fill their pixels while its one
// binning thread transforms the outlines' geometry: no pixel changes. Worth
// it at medium only (see bench/README.md): high has no time to spare on the
// binning thread, and low no outlines to overlap.
bool flushesMidFrame(RenderQuality quality);
// The colour clear may be left out under a background that covers every
// pixel: only where nothing is blended before the background is drawn. The
// smoothed outlines without multisampling blend their edges with what lies
// beneath, the cleared black where they stand out against the sky, so only
// the multisampled picture (opaque outlines) may keep the old colours.
bool keepsOldColoursUnderTheBackground(RenderQuality quality);
