/*
 * Copies the back buffer into memory as tightly packed RGBA rows and hands them to the PNG writer,
 * which flips them.
 */
#include "platform/Screenshot.h"

#include "platform/GLEntryPoints.h"
#include "platform/PngWriter.h"

namespace {
constexpr int kBytesPerPixel = 4;
}  // namespace

Screenshot Screenshot::readBackBuffer(int32_t width, int32_t height)
{
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<std::size_t>(width) * height * kBytesPerPixel);
    // Rows must follow each other without padding, since the buffer is sized for exactly width ×
    // height pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot.pixels.data());
    return shot;
}

bool Screenshot::writePng(const std::string& path) const
{
    // The signs are tested first because a negative size would turn huge in the unsigned product.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * height * kBytesPerPixel)
        return false;
    // OpenGL's rows run bottom to top, PNG's top to bottom.
    return PngWriter::write(path, uint32_t(width), uint32_t(height), PngWriter::Layout::kRgba, pixels.data(), true);
}
