/*
 * Both factories go through the private constructor, which clamps each of the four components, so
 * a red of 1.5 is stored as 1.0 and -0.2 as 0.0.
 */
#include "platform/Color.h"

#include <algorithm>

namespace {
constexpr float kStandardGreyLevel = 0.5f;
constexpr float kOpaque = 1.0f;

float clampUnit(float component)
{
    return std::clamp(component, 0.0f, 1.0f);
}
}  // namespace

Color::Color(float red, float green, float blue, float alpha)
    : red_(clampUnit(red)), green_(clampUnit(green)), blue_(clampUnit(blue)), alpha_(clampUnit(alpha))
{
}

Color Color::fromCalibrated(float red, float green, float blue, float alpha)
{
    return Color(red, green, blue, alpha);
}

Color Color::standardGrey()
{
    return Color(kStandardGreyLevel, kStandardGreyLevel, kStandardGreyLevel, kOpaque);
}
