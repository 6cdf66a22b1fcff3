#pragma once

// A shading node that draws some parts of a mesh with a cheaper program than
// others, chosen by where each part lies. While one is set as `nodeShading`,
// a mesh drawn in the normal pass with culling tells it each drawn part
// before drawing it, and that it is done after its last part.
class NodeShading {
public:
    virtual ~NodeShading() = default;

    // Chooses the program for the part of the mesh within the box from
    // `boxMin` to `boxMax` (the bounds of the part's faces, in the mesh's
    // coordinates), the mesh drawn with `modelview` (column-major).
    virtual void beforePart(const float modelview[16], const float boxMin[3], const float boxMax[3]) = 0;
    // The mesh's parts are drawn: whatever is drawn next gets the full program.
    virtual void afterParts() = 0;
};

// The shading node drawing its children now, or null.
extern NodeShading* nodeShading;
