#include "platform/Screenshot.h"

#include "platform/GLEntryPoints.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {
constexpr int kBytesPerPixel = 4;
constexpr int kBitsPerChannel = 8;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports errors by longjmp; this keeps the writer's state in one place
// and always releases it.
class PngWriteState {
public:
    PngWriteState() : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr))
    {
        if (png_)
            info_ = png_create_info_struct(png_);
    }
    ~PngWriteState() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }
    PngWriteState(const PngWriteState&) = delete;
    PngWriteState& operator=(const PngWriteState&) = delete;

    bool valid() const { return png_ != nullptr && info_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_ = nullptr;
};

}  // namespace

Screenshot Screenshot::readBackBuffer(int32_t width, int32_t height)
{
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<std::size_t>(width) * height * kBytesPerPixel);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot.pixels.data());
    return shot;
}

bool Screenshot::writePng(const std::string& path) const
{
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * height * kBytesPerPixel)
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    PngWriteState state;
    if (!file || !state.valid())
        return false;
    if (setjmp(png_jmpbuf(state.png())))
        return false;
    png_init_io(state.png(), file.get());
    png_set_IHDR(state.png(), state.info(), width, height, kBitsPerChannel, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state.png(), state.info());
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
    // OpenGL's rows run bottom to top, PNG's top to bottom.
    for (int32_t row = height - 1; row >= 0; --row)
        png_write_row(state.png(), pixels.data() + row * rowBytes);
    png_write_end(state.png(), nullptr);
    return std::fflush(file.get()) == 0;
}
