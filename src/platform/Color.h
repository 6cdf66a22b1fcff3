#pragma once

// An RGBA colour, each component 0..1. This platform has no colour
// calibration of its own, so calibrated components are taken as they are.
class Color {
public:
    // A colour from calibrated red, green, blue and alpha.
    static Color fromCalibrated(float red, float green, float blue, float alpha);
    // The standard grey: (0.5, 0.5, 0.5, 1.0), the colour of untinted meshes.
    static Color standardGrey();

    // Red in calibrated RGB.
    float calibratedRed() const { return red_; }
    // Green in calibrated RGB.
    float calibratedGreen() const { return green_; }
    // Blue in calibrated RGB.
    float calibratedBlue() const { return blue_; }
    // Opacity.
    float alpha() const { return alpha_; }

private:
    Color(float red, float green, float blue, float alpha);

    float red_;
    float green_;
    float blue_;
    float alpha_;
};
