#pragma once

// Where a ship is and how it is turned at one tick, as a replay keeps it for
// the ghost: world units and degrees.
struct ShipPose {
    float x = 0.0f;      // world position
    float y = 0.0f;
    float z = 0.0f;
    float pitch = 0.0f;  // rotation about x, degrees
    float yaw = 0.0f;    // rotation about y, degrees
    float roll = 0.0f;   // rotation about z, degrees
};
