#pragma once

#include "game/RaceNames.h"

#include <array>

// Where the race puts its fixed things (the windmills, the gate, the
// helicopter and its rotors, each ship's exhaust fires) and how fast its ships
// go. The world generator builds the world around these numbers in double
// precision, the race reads them as floats: each is written once, as the
// decimal whose float is the race's own value. Plain data, so that the
// generator can include it without the rest of the game.
struct RaceLayout {
    // A point or an offset, world units.
    struct Point {
        double x, y, z;
    };
    // Exhaust fires in a ship model's frame; the engines sit at +z, behind the nose.
    struct Exhaust {
        Point fire;
        bool twin;  // a second engine, with its own fire
        Point fire2;
    };

    static constexpr int kWindmillCount = 25;
    // The windmill park as surveyed (a, b, c): a hub stands at
    // (kWindmillScale a, kWindmillScale c + kWindmillHubLift, -kWindmillScale b).
    static constexpr double kWindmillTable[kWindmillCount][3] = {
        {68.502, -923.014, -130.28},   {102.859, -899.373, -117.237}, {56.24, -805.739, -131.904},
        {167.1, -857.708, -150.897},   {155.398, -802.085, -151.293}, {62.149, -721.107, -122.801},
        {62.437, -641.109, -128.943},  {181.315, -725.356, -167.962}, {108.57, -686.128, -107.943},
        {542.156, -753.384, -123.046}, {552.482, -652.523, -95.064},  {514.945, -597.446, -131.542},
        {549.169, -552.062, -116.412}, {624.026, -521.153, -99.351},  {698.174, -451.679, -90.849},
        {755.584, -319.238, -91.21},   {605.767, -440.547, -85.202},  {548.891, -428.56, -119.859},
        {659.958, -326.107, -115.107}, {566.877, -302.234, -90.317},  {720.198, -172.379, -128.918},
        {684.24, -245.388, -85.025},   {606.08, -219.6, -91.572},     {647.133, -129.266, -95.581},
        {538.926, -121.416, -106.298}};
    static constexpr double kWindmillScale = 1.5;
    static constexpr double kWindmillHubLift = 85.0;  // world units above the surveyed foot: the tower

    // The gate's yaw in degrees per track, so that it spans the road at track-path point 1.
    static constexpr std::array<double, kTrackCount> kGateYawDegrees = {164.0546, -173.86096, 105.0};
    // World units every racing-line lookup adds to y: ships on a line float this high over it.
    static constexpr double kPathLift = 2.0;
    // World units the player ship hovers above the road.
    static constexpr double kPlayerHover = 3.0;
    // Path indices per tick taken off every computer ship's step, per track:
    // the ships are slowest on the third.
    static constexpr std::array<double, kTrackCount> kEnemyTrackSpeed = {0.145, 0.17, 0.18};
    // The player's full-throttle speed on a straight, world units per tick.
    static constexpr double kPlayerTopSpeed = 2.04;

    // The helicopter's circle around the origin, kept free of terrain by the world.
    static constexpr double kHeliRadius = 500.0;  // world units
    static constexpr double kHeliHeight = -80.0;  // world units
    // Rotor hubs in the helicopter's frame.
    static constexpr Point kRearRotorOffset{0.78, 8.66, 13.16};
    static constexpr Point kMainRotorOffset{0.0, 7.48, -2.64};

    // Each ship model's exhaust fires, in the order of kShipModels.
    static constexpr std::array<Exhaust, kShipModelCount> kExhausts = {{
        {{0.0, 0.0, 1.8}, false, {}},
        {{0.37, 0.0, 0.9}, true, {-0.39, 0.0, 0.9}},
        {{0.28, -0.15, 0.9}, true, {-0.28, -0.15, 0.9}},
        {{0.28, 0.1, 1.4}, true, {-0.28, 0.1, 1.4}},
        {{0.0, 0.0, 1.1}, false, {}},
    }};
};
