#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What the meshes handed to OpenGL, per render pass, since the last reset.
// The meshes count unconditionally (a few integer adds per draw call); the
// run report resets the counts before each frame and reads them after it.
struct RenderStatistics {
    // The counts of one render pass.
    struct Pass {
        uint64_t drawCalls = 0;       // glDrawElements calls, display-list calls and glBegin..glEnd blocks
        uint64_t facesSubmitted = 0;  // faces those calls drew
        uint64_t facesTotal = 0;      // faces of every enabled mesh rendered, drawn or culled
    };

    // Number of render passes counted: kNormalPass, kShadowMapPass and kOutlinePass.
    static constexpr std::size_t kPassCount = 3;

    // Counts one draw call of `faces` faces in `pass`.
    void countDraw(int16_t pass, uint32_t faces);
    // Counts one enabled mesh of `faces` faces rendered in `pass`.
    void countMesh(int16_t pass, uint32_t faces);
    // The counts of `pass`; all zero for a value that is no render pass.
    Pass pass(int16_t pass) const;
    // The counts of all passes added up.
    Pass total() const;
    // Sets every count back to zero.
    void reset() { passes = {}; }

    std::array<Pass, kPassCount> passes{};  // indexed by the render pass value
};

// The counts of the process: what has been drawn since the last reset.
extern RenderStatistics renderStatistics;
