// The 2D overlay against a real GL context: a unit is a pixel of the window
// it is made for, counted from the bottom left, whatever projection the scene
// had; each style sets the state it draws in and leaves the state it promises,
// with the scene's matrices back as they were.
#include "engine/OverlayProjection.h"
#include "platform/GLEntryPoints.h"
#include "platform/Screenshot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
// The grey of the drawn box, and what half of it blended over black reads as.
constexpr float kGrey = 0.8f;
constexpr int kGreyLevel = 204;
constexpr int kHalfGreyLevel = 102;
constexpr int kLevelSlack = 2;

using Matrix = std::array<float, 16>;
using Style = OverlayProjection::Style;

Matrix matrix(GLenum which)
{
    Matrix m{};
    glGetFloatv(which, m.data());
    return m;
}

// A scene's state before an overlay: its own projection and view, lit,
// depth-tested, culled, unblended and untextured, the modelview current.
void setUpScene()
{
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(kWindowWidth) / kWindowHeight, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3.0f, -2.0f, -40.0f);
    glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

GLint matrixMode()
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    return mode;
}

// Which of the state the overlay touches is on.
struct Switches {
    bool lighting, depthTest, texturing, blending, culling;
};

Switches switches()
{
    return {glIsEnabled(GL_LIGHTING) == GL_TRUE, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE,
            glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, glIsEnabled(GL_BLEND) == GL_TRUE,
            glIsEnabled(GL_CULL_FACE) == GL_TRUE};
}

void expectSwitches(const Switches& actual, const Switches& expected, const std::string& when)
{
    EXPECT_EQ(actual.lighting, expected.lighting) << "lighting " << when;
    EXPECT_EQ(actual.depthTest, expected.depthTest) << "depth test " << when;
    EXPECT_EQ(actual.texturing, expected.texturing) << "texturing " << when;
    EXPECT_EQ(actual.blending, expected.blending) << "blending " << when;
    EXPECT_EQ(actual.culling, expected.culling) << "culling " << when;
}

const uint8_t* pixel(const Screenshot& shot, int x, int y)
{
    return &shot.pixels[std::size_t(4 * (y * shot.width + x))];
}

TEST(OverlayProjectionGLTest, EachStyleDrawsInItsOwnStateAndLeavesTheScenesMatricesAsTheyWere)
{
    struct Case {
        const char* name;
        Style style;
        Switches during;
        Switches after;
    };
    const Case cases[] = {
        {"letters", Style::kLetters, {false, false, true, false, true}, {true, false, false, false, true}},
        {"translucent", Style::kTranslucent, {false, false, false, true, false}, {true, true, false, false, false}},
    };
    for (const Case& c : cases) {
        setUpScene();
        const Matrix projection = matrix(GL_PROJECTION_MATRIX);
        const Matrix view = matrix(GL_MODELVIEW_MATRIX);
        {
            const OverlayProjection overlay(float(kWindowWidth), float(kWindowHeight), c.style);
            expectSwitches(switches(), c.during, std::string("while the ") + c.name + " overlay lives");
            EXPECT_EQ(matrixMode(), GL_MODELVIEW) << c.name;
            EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), (Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})) << c.name;
        }
        expectSwitches(switches(), c.after, std::string("after the ") + c.name + " overlay");
        EXPECT_EQ(matrixMode(), GL_MODELVIEW) << c.name;
        EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), projection) << c.name << ": the scene's projection";
        EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), view) << c.name << ": the scene's view";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
    }
}

// A box of half-transparent grey drawn over black in overlay units lands on
// the window's pixels the overlay's size maps it to, blended only when the
// style blends.
TEST(OverlayProjectionGLTest, AUnitIsAPixelOfTheWindowItIsMadeForFromTheBottomLeft)
{
    struct Box {
        int left, bottom, right, top;
    };
    struct Case {
        const char* name;
        float width, height;  // the overlay's
        Style style;
        Box drawn;            // in overlay units
        Box lit;              // the window pixels it covers
        int level;            // their grey
    };
    const Case cases[] = {
        {"the window's own size", 640.0f, 480.0f, Style::kTranslucent, {100, 50, 140, 70}, {100, 50, 140, 70},
         kHalfGreyLevel},
        {"a window twice as large", 1280.0f, 960.0f, Style::kTranslucent, {200, 100, 280, 140}, {100, 50, 140, 70},
         kHalfGreyLevel},
        {"unblended letters' overlay", 640.0f, 480.0f, Style::kLetters, {500, 300, 520, 440}, {500, 300, 520, 440},
         kGreyLevel},
    };
    for (const Case& c : cases) {
        setUpScene();
        {
            const OverlayProjection overlay(c.width, c.height, c.style);
            glDisable(GL_TEXTURE_2D);
            glColor4f(kGrey, kGrey, kGrey, 0.5f);
            glRectf(float(c.drawn.left), float(c.drawn.bottom), float(c.drawn.right), float(c.drawn.top));
        }
        const Screenshot shot = Screenshot::readBackBuffer(kWindowWidth, kWindowHeight);
        int wrong = 0;
        for (int y = 0; y < kWindowHeight; ++y) {
            for (int x = 0; x < kWindowWidth; ++x) {
                const bool inside = x >= c.lit.left && x < c.lit.right && y >= c.lit.bottom && y < c.lit.top;
                const int expected = inside ? c.level : 0;
                if (std::abs(int(pixel(shot, x, y)[0]) - expected) > kLevelSlack)
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << c.name << ": pixels not as the box maps onto the window";
    }
}

}  // namespace
