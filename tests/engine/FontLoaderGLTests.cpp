// The game's font opened for drawing, against a real GL context: every kind
// of face the texts use comes from the resource Arial.ttf at the size asked
// for (the extruded one at its depth too), and a font that cannot be found,
// read or sized is fatal in the same words whichever face is opened.
#include "engine/FontLoader.h"
#include "support/TempResourceDirectory.h"
#include "support/UnusableFonts.h"

#include <FTGL/ftgl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kFatalExitStatus = 1;
constexpr const char* kTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kTolerance = 1e-3f;

// The ink box of `text` in `face`.
struct Ink {
    float height, depth;
};

Ink inkOf(FTFont& face, const std::string& text)
{
    float llx, lly, llz, urx, ury, urz;
    face.BBox(text.c_str(), llx, lly, llz, urx, ury, urz);
    return {ury - lly, std::fabs(urz - llz)};
}

class FontLoaderGLTest : public ::testing::Test {
protected:
    TempResourceDirectory resources;
};

TEST_F(FontLoaderGLTest, EveryFaceIsTheResourceFontAtItsSize)
{
    std::filesystem::copy_file(kTestFont, resources.path() / "Arial.ttf");
    const FontLoader fonts;
    EXPECT_EQ(std::filesystem::path(fonts.path()), resources.path() / "Arial.ttf");

    struct Case {
        const char* name;
        std::function<std::unique_ptr<FTFont>(unsigned)> open;
        float depth;  // of the letters, face-size units
    };
    const Case cases[] = {
        {"texture", [&](unsigned pixels) { return std::unique_ptr<FTFont>(fonts.textureFace(pixels)); }, 0.0f},
        {"outline", [&](unsigned pixels) { return std::unique_ptr<FTFont>(fonts.outlineFace(pixels)); }, 0.0f},
        {"extruded", [&](unsigned pixels) { return std::unique_ptr<FTFont>(fonts.extrudedFace(pixels, 30.0f)); },
         30.0f},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<FTFont> small = c.open(26);
        const std::unique_ptr<FTFont> large = c.open(144);
        EXPECT_EQ(small->Error(), 0) << c.name;
        EXPECT_EQ(small->FaceSize(), 26u) << c.name;
        EXPECT_EQ(large->FaceSize(), 144u) << c.name;
        // A capital's height grows with the face, about 0.73 of it in this font.
        const Ink smallInk = inkOf(*small, "H"), largeInk = inkOf(*large, "H");
        EXPECT_NEAR(largeInk.height / smallInk.height, 144.0f / 26.0f, 0.3f) << c.name;
        EXPECT_NEAR(largeInk.depth, c.depth, kTolerance) << c.name;
    }
}

TEST_F(FontLoaderGLTest, AnUnusableFontIsFatalInTheSameWordsForEveryFace)
{
    struct Face {
        const char* name;
        std::function<void()> open;
    };
    const Face faces[] = {
        {"texture", [] { FontLoader().textureFace(64); }},
        {"outline", [] { FontLoader().outlineFace(64); }},
        {"extruded", [] { FontLoader().extrudedFace(144, 30.0f); }},
    };
    for (const UnusableFonts::Case& c : UnusableFonts::cases()) {
        UnusableFonts::install(c, resources);
        for (const Face& face : faces)
            EXPECT_EXIT(face.open(), ::testing::ExitedWithCode(kFatalExitStatus), c.message)
                << c.name << ", " << face.name << " face";
    }
}

}  // namespace
