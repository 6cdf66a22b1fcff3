#pragma once

#include "worldgen/Vec3.h"

#include <array>

// The numbers the race itself fixes: where it puts the windmill tops, the
// gate, the helicopter and its rotors, the exhaust fires, and how fast ships
// move. The world is built to fit them.
struct RaceConstants {
    static constexpr int kWindmillCount = 25;
    // The race's windmill table (a, b, c); a hub stands at (1.5a, 1.5c + 85, -1.5b).
    static constexpr double kWindmillTable[kWindmillCount][3] = {
        {68.502, -923.014, -130.28},  {102.859, -899.373, -117.237}, {56.24, -805.739, -131.904},
        {167.1, -857.708, -150.897},  {155.398, -802.085, -151.293}, {62.149, -721.107, -122.801},
        {62.437, -641.109, -128.943}, {181.315, -725.356, -167.962}, {108.57, -686.128, -107.943},
        {542.156, -753.384, -123.046}, {552.482, -652.523, -95.064}, {514.945, -597.446, -131.542},
        {549.169, -552.062, -116.412}, {624.026, -521.153, -99.351}, {698.174, -451.679, -90.849},
        {755.584, -319.238, -91.21},  {605.767, -440.547, -85.202}, {548.891, -428.56, -119.859},
        {659.958, -326.107, -115.107}, {566.877, -302.234, -90.317}, {720.198, -172.379, -128.918},
        {684.24, -245.388, -85.025},  {606.08, -219.6, -91.572},    {647.133, -129.266, -95.581},
        {538.926, -121.416, -106.298}};
    static constexpr double kWindmillScale = 1.5;
    static constexpr double kWindmillHubLift = 85.0;  // hub above 1.5c: the tower's height

    // The hub of windmill `row` in world coordinates.
    static Vec3 windmillHub(int row)
    {
        const double* t = kWindmillTable[row];
        return {kWindmillScale * t[0], kWindmillScale * t[2] + kWindmillHubLift, -kWindmillScale * t[1]};
    }

    static constexpr int kTrackCount = 3;
    // Yaw of the gate at track-path point 1, degrees, per track.
    static constexpr double kGateYawDegrees[kTrackCount] = {164.0546, -173.86096, 105.0};
    // The lift every racing-line lookup adds: computer ships float this high.
    static constexpr double kPathLift = 2.0;
    // The player ship hovers this high above the road.
    static constexpr double kPlayerHover = 3.0;
    // Per-track slowdown of the computer ships (subtracted from their step).
    static constexpr double kEnemyTrackSpeed[kTrackCount] = {0.145, 0.17, 0.18};
    // The player's full-throttle speed on a straight, units per tick.
    static constexpr double kPlayerTopSpeed = 2.04;

    // The helicopter's circle: centre the origin, this radius and height.
    static constexpr double kHeliRadius = 500.0;
    static constexpr double kHeliHeight = -80.0;
    // Rotor hubs relative to the helicopter.
    static constexpr Vec3 kRearRotorOffset{0.78, 8.66, 13.16};
    static constexpr Vec3 kMainRotorOffset{0.0, 7.48, -2.64};

    static constexpr int kShipCount = 5;
    // Exhaust fires relative to each ship model; a second fire only where `twin`.
    struct ShipFires {
        const char* name;
        Vec3 fire;
        bool twin;
        Vec3 fire2;
    };
    static constexpr ShipFires kShips[kShipCount] = {
        {"ekiben", {0.0, 0.0, 1.8}, false, {}},
        {"f2", {0.37, 0.0, 0.9}, true, {-0.39, 0.0, 0.9}},
        {"f14", {0.28, -0.15, 0.9}, true, {-0.28, -0.15, 0.9}},
        {"hoverbug", {0.28, 0.1, 1.4}, true, {-0.28, 0.1, 1.4}},
        {"speeder", {0.0, 0.0, 1.1}, false, {}},
    };

    // The sky cube's half size and the camera's far plane.
    static constexpr double kSkyHalfSize = 5000.0;
    static constexpr double kFarPlane = 7000.0;
};
