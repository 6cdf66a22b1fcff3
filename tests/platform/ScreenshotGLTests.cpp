/*
 * Clears the back buffer to red, reads it into a Screenshot, writes that as a PNG and checks
 * pixels and file header; a second test covers writes that must fail. The reading test needs a
 * current OpenGL context with a back buffer of at least 64 by 32.
 */
#include "platform/Screenshot.h"

#include "platform/GLEntryPoints.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

uint32_t bigEndian32(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

TEST(ScreenshotGLTest, ReadsTheBackBufferAndWritesAPngOfItsSize)
{
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Affects later clears only; the red pixels stay.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    const Screenshot shot = Screenshot::readBackBuffer(64, 32);
    ASSERT_EQ(shot.pixels.size(), 64u * 32u * 4u);
    EXPECT_EQ((std::vector<uint8_t>(shot.pixels.begin(), shot.pixels.begin() + 4)),
              (std::vector<uint8_t>{255, 0, 0, 255}));

    const TempDirectory directory;
    ASSERT_TRUE(shot.writePng(directory.file("shot.png")));
    const std::string written = directory.read("shot.png");
    const std::vector<unsigned char> bytes(written.begin(), written.end());
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    // A PNG has an 8-byte signature, then the first chunk's length and type, 4 bytes each, so the
    // width starts at byte 16 and the height at 20.
    EXPECT_EQ(bigEndian32(bytes, 16), 64u);
    EXPECT_EQ(bigEndian32(bytes, 20), 32u);
}

TEST(ScreenshotGLTest, ReportsAFileThatCannotBeWritten)
{
    const Screenshot shot{2, 2, std::vector<uint8_t>(16, 0)};
    EXPECT_FALSE(shot.writePng("/nonexistent-directory/shot.png"));
    const TempDirectory directory;
    // Four RGBA pixels need 16 bytes; with 3 the write is refused.
    EXPECT_FALSE((Screenshot{2, 2, std::vector<uint8_t>(3, 0)}.writePng(directory.file("never.png"))));
}

}  // namespace
