#pragma once

#include <string_view>

// True when GL_RENDERER names a renderer that draws with the processor
// (Mesa's llvmpipe, softpipe and classic swrast, OpenSWR, Microsoft's basic
// renderer): one that anisotropic filtering and multisampling slow down most.
bool isSoftwareRenderer(std::string_view rendererName);
