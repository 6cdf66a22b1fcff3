// The main of the OpenGL tests: one real window and context (under Xvfb on
// a headless machine), and the scene singleton built on it. Without a context
// every test would be meaningless, so a failed set-up fails the run outright
// instead of letting the tests report themselves skipped.
#include "engine/Scene.h"
#include "platform/DisplayShutdown.h"
#include "platform/Fatal.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr int kDepthBits = 24;

// The X server of Xvfb now and then refuses a connection for a moment
// (EAGAIN on its socket); a refused start is tried again before giving up.
constexpr int kWindowAttempts = 20;
constexpr Uint32 kRetryDelayMs = 100;

bool tryOpenWindow()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(kWindowWidth, kWindowHeight, 0, SDL_OPENGL) != nullptr)
        return true;
    SDL_Quit();
    return false;
}

bool openWindow()
{
    for (int attempt = 0; attempt < kWindowAttempts; ++attempt) {
        if (tryOpenWindow())
            return true;
        SDL_Delay(kRetryDelayMs);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // Listing the tests needs no window.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!openWindow()) {
        std::fprintf(stderr, "cannot open an OpenGL window: %s\n", SDL_GetError());
        return 1;
    }
    // A test that ends the process ends it as the windowed game does.
    setExitCleanup(shutDownDisplay);
    Scene::sharedScene();
    const int result = RUN_ALL_TESTS();
    SDL_Quit();
    return result;
}
