#pragma once

#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "platform/GLEntryPoints.h"
#include "platform/Screenshot.h"
#include "support/GLQueries.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <ostream>

// Finding what was drawn in pictures read back from the frame buffer: the
// box of the pixels in which two pictures differ, whether two boxes keep
// apart, and an offscreen stand-in for a window of any size.
namespace PixelBoxes {

// A window rectangle [x0, x1) × [y0, y1), y up from the bottom row.
struct Rect {
    int x0, y0, x1, y1;
};

// The bounding box of the pixels found, and how many there were.
struct Extent {
    int minX = std::numeric_limits<int>::max(), minY = std::numeric_limits<int>::max(), maxX = -1, maxY = -1;
    int count = 0;

    void add(int x, int y)
    {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        ++count;
    }
    bool empty() const { return count == 0; }
};

inline std::ostream& operator<<(std::ostream& out, const Extent& e)
{
    if (e.empty())
        return out << "nothing";
    return out << e.count << " pixels in x " << e.minX << ".." << e.maxX << ", y " << e.minY << ".." << e.maxY;
}

inline const uint8_t* pixelAt(const Screenshot& shot, int x, int y)
{
    return &shot.pixels[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4];
}

inline bool differs(const Screenshot& a, const Screenshot& b, int x, int y)
{
    return !std::equal(pixelAt(a, x, y), pixelAt(a, x, y) + 3, pixelAt(b, x, y));
}

// The pixels inside `region` in which two frames differ.
inline Extent changedBetween(const Screenshot& before, const Screenshot& after, Rect region)
{
    Extent extent;
    for (int y = region.y0; y < region.y1; ++y)
        for (int x = region.x0; x < region.x1; ++x)
            if (differs(before, after, x, y))
                extent.add(x, y);
    return extent;
}

// The whole of a picture of `shot`'s size.
inline Rect wholeOf(const Screenshot& shot)
{
    return {0, 0, shot.width, shot.height};
}

// Whether two drawn boxes have more than `gap` whole pixels between them.
inline bool clearOfEachOther(const Extent& a, const Extent& b, int gap)
{
    return b.minX - a.maxX > gap || a.minX - b.maxX > gap || b.minY - a.maxY > gap || a.minY - b.maxY > gap;
}

// An offscreen stand-in for a window of another size: while it lives, drawing
// goes into its framebuffer object and the camera's viewport, projection and
// the globals `width` and `height` are its size; at its end they are the
// test window's `restoreWidth` × `restoreHeight` again.
class OffscreenWindow {
public:
    OffscreenWindow(int w, int h, int restoreWidth, int restoreHeight)
        : width_(w), height_(h), restoreWidth_(restoreWidth), restoreHeight_(restoreHeight)
    {
        glGenFramebuffersEXT(1, &framebuffer_);
        glGenRenderbuffersEXT(2, renderbuffers_.data());
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
        attach(renderbuffers_[0], GL_RGBA8, GL_COLOR_ATTACHMENT0_EXT);
        attach(renderbuffers_[1], GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT_EXT);
        complete_ = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
        scene->reshape({w, h});
    }
    ~OffscreenWindow()
    {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        GLQueries::entryPoint<PFNGLDELETERENDERBUFFERSEXTPROC>("glDeleteRenderbuffersEXT")(2, renderbuffers_.data());
        GLQueries::entryPoint<PFNGLDELETEFRAMEBUFFERSEXTPROC>("glDeleteFramebuffersEXT")(1, &framebuffer_);
        scene->reshape({restoreWidth_, restoreHeight_});
    }
    OffscreenWindow(const OffscreenWindow&) = delete;
    OffscreenWindow& operator=(const OffscreenWindow&) = delete;

    bool complete() const { return complete_; }
    // Draws into it again, after something bound another framebuffer (the
    // race's post-processing binds the window's when it is resized).
    void bind() const
    {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
        glViewport(0, 0, width_, height_);
    }
    int width() const { return width_; }
    int height() const { return height_; }

    // What has been drawn into it, read back.
    Screenshot readBack() const
    {
        Screenshot shot;
        shot.width = width_;
        shot.height = height_;
        shot.pixels.resize(std::size_t(width_) * std::size_t(height_) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, shot.pixels.data());
        return shot;
    }

private:
    void attach(GLuint renderbuffer, GLenum format, GLenum attachment) const
    {
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, format, width_, height_);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, renderbuffer);
    }

    int width_, height_;
    int restoreWidth_, restoreHeight_;
    GLuint framebuffer_ = 0;
    std::array<GLuint, 2> renderbuffers_{};
    bool complete_ = false;
};

}  // namespace PixelBoxes
