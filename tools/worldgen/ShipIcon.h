#pragma once

#include "worldgen/Image.h"

// The game's icon: a ship seen from ahead, above and to one side, its paint
// under the race's Gooch warm-to-cool tones and outlined in black as the
// Gooch-shaded meshes are, on a transparent background. Drawn in software
// (no GL) from the ship's mesh, so the same pixels come out every time.
class ShipIcon {
public:
    // Pixels a side: the freedesktop icon theme's largest usual size.
    static constexpr int kSize = 256;
    // The ship the icon shows: ship 0, the one a race starts with.
    static constexpr int kShip = 0;

    // Ship `shipIndex` drawn `size` pixels square, RGBA with alpha 0 around it.
    static Image draw(int shipIndex = kShip, int size = kSize);
};
