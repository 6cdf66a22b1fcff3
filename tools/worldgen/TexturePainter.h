#pragma once

#include "worldgen/Image.h"

// The painted surfaces of the circuits and the particle sprites.
class TexturePainter {
public:
    // The road atlas of track `index`: asphalt with lane and edge markings and
    // kerbs under the walls, plain on the left half, with the chequered start
    // line at the top and bottom edge of the right half.
    static Image road(int index);
    // The wall texture of track `index`: the inner face on top, the cap below.
    static Image wall(int index);
    // A soft round flame for the exhaust: hot white core, orange rim, fading to nothing.
    static Image fireSprite();
    // A soft white flake.
    static Image snowSprite();
    // A round spark for the plasma bolt: white core in an electric blue glow.
    static Image plasmaSprite();
};
