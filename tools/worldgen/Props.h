#pragma once

#include "octree/TriangleMesh.h"
#include "worldgen/Image.h"

// The small things of the race: the bonus box the ships fly through, and the
// thunder bomb and missile the weapons show.
class Props {
public:
    // A crate 2.4 units across centred on its origin, textured.
    static TriangleMesh bonusBox();
    static Image bonusBoxTexture();
    // A finned bomb about 1.6 units long.
    static TriangleMesh bomb();
    // A missile about 2.6 units long, nose towards -z like the ships it leaves.
    static TriangleMesh missile();

    static constexpr double kBonusBoxHalf = 1.2;
};
