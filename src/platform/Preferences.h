#pragma once

#include <cstdint>

// The run-time debug settings, flipped by the function keys and read by the
// mesh renderer, the post-processing pass, the display and the main loop.
// Every run starts from all-zero; nothing is saved.
struct prefs {
    int32_t renderingMode;  // mesh drawing: 0 VBO, 1 immediate, 2 vertex arrays, 3 display lists
    bool displayFPS;        // show the frame rate; the loop then counts instead of pacing
    bool enableMotionBlur;  // motion blur in the post-processing pass
    bool doWireframe;       // draw meshes as lines
    bool disableVFC;        // switch view-frustum culling off
    bool displayOctree;     // overlay the octree node boxes
    bool displayNormals;    // overlay the vertex normals
};

// The highest value of `renderingMode`.
constexpr int32_t kLastRenderingMode = 3;

// The debug settings of this run.
extern prefs globalPrefs;

// Loop passes counted in the last completed measuring window (0 until one closes).
extern float fps;
