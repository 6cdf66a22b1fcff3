#pragma once

#include "math/Vector3D.h"

#include <array>
#include <cmath>

// The numbers the race code fixes, written down here independently of the
// generator, so that the tests hold the generated world against the race and
// not against the generator's own idea of it.
struct RaceFacts {
    static constexpr int kTrackCount = 3;
    static constexpr int kEnemySlots = 8;
    static constexpr int kWindmillCount = 25;
    static constexpr float kPathLift = 2.0f;        // every racing-line lookup adds this to y
    static constexpr float kPlayerHover = 3.0f;     // the player ship floats this high over the road
    static constexpr float kPlayerTopSpeed = 2.04f; // units per tick at full throttle
    static constexpr float kSkyHalfSize = 5000.0f;
    static constexpr float kFarPlane = 7000.0f;
    static constexpr float kHeliRadius = 500.0f;
    static constexpr float kHeliHeight = -80.0f;
    static constexpr int kLapJump = 100;            // a drop of the player's index by more is a lap
    static constexpr int kMaxPathPoints = 32767;    // the player's index is a signed 16-bit value

    static constexpr std::array<float, kTrackCount> kGateYaw = {164.0546f, -173.86096f, 105.0f};
    static constexpr std::array<float, kTrackCount> kTrackSpeed = {0.145f, 0.17f, 0.18f};

    // The race's windmill table (a, b, c); hubs at (1.5a, 1.5c + 85, -1.5b).
    static constexpr float kWindmillTable[kWindmillCount][3] = {
        {68.502f, -923.014f, -130.28f},  {102.859f, -899.373f, -117.237f}, {56.24f, -805.739f, -131.904f},
        {167.1f, -857.708f, -150.897f},  {155.398f, -802.085f, -151.293f}, {62.149f, -721.107f, -122.801f},
        {62.437f, -641.109f, -128.943f}, {181.315f, -725.356f, -167.962f}, {108.57f, -686.128f, -107.943f},
        {542.156f, -753.384f, -123.046f}, {552.482f, -652.523f, -95.064f}, {514.945f, -597.446f, -131.542f},
        {549.169f, -552.062f, -116.412f}, {624.026f, -521.153f, -99.351f}, {698.174f, -451.679f, -90.849f},
        {755.584f, -319.238f, -91.21f},  {605.767f, -440.547f, -85.202f}, {548.891f, -428.56f, -119.859f},
        {659.958f, -326.107f, -115.107f}, {566.877f, -302.234f, -90.317f}, {720.198f, -172.379f, -128.918f},
        {684.24f, -245.388f, -85.025f},  {606.08f, -219.6f, -91.572f},    {647.133f, -129.266f, -95.581f},
        {538.926f, -121.416f, -106.298f}};

    static Vector3D windmillHub(int row)
    {
        const float* t = kWindmillTable[row];
        return {1.5f * t[0], 1.5f * t[2] + 85.0f, -1.5f * t[1]};
    }

    // The direction a node with this yaw (degrees) looks along: (-sin, 0, -cos).
    static Vector3D gateAxis(int track)
    {
        const float yaw = kGateYaw[std::size_t(track)] * 3.14159265f / 180.0f;
        return {-std::sin(yaw), 0.0f, -std::cos(yaw)};
    }

    struct Ship {
        const char* name;
        Vector3D fire;
        bool twin;
        Vector3D fire2;
    };
    static constexpr std::array<Ship, 5> kShips = {{
        {"ekiben", {0.0f, 0.0f, 1.8f}, false, {}},
        {"f2", {0.37f, 0.0f, 0.9f}, true, {-0.39f, 0.0f, 0.9f}},
        {"f14", {0.28f, -0.15f, 0.9f}, true, {-0.28f, -0.15f, 0.9f}},
        {"hoverbug", {0.28f, 0.1f, 1.4f}, true, {-0.28f, 0.1f, 1.4f}},
        {"speeder", {0.0f, 0.0f, 1.1f}, false, {}},
    }};

    static constexpr Vector3D kRearRotorOffset{0.78f, 8.66f, 13.16f};
    static constexpr Vector3D kMainRotorOffset{0.0f, 7.48f, -2.64f};
};
