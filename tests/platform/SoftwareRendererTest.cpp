// Which GL_RENDERER strings are a processor drawing: these decide the default
// texture filtering and the start-up advice, so a GPU must never match.
#include "platform/SoftwareRenderer.h"

#include <gtest/gtest.h>

TEST(SoftwareRendererTest, TellsProcessorRenderersFromGPUs)
{
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 / Software Rasterizer", true},
        {"SWR (LLVM 12.0.0, 256 bits)", true},
        {"Microsoft Basic Render Driver", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Answr Technologies)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSoftwareRenderer(c.renderer), c.software) << c.renderer;
}
