#include "BenchWindow.h"

#include "engine/Scene.h"
#include "platform/DisplayShutdown.h"
#include "platform/Fatal.h"

#include <SDL.h>

#include <cstdlib>

namespace {

constexpr int kDepthBits = 24;

const char* openBenchWindow()
{
    // Without an X display SDL 1.2 falls back to text-mode drivers that cannot
    // do OpenGL but do scribble over the terminal; such a run stops here.
    const char* display = std::getenv("DISPLAY");
    if ((display == nullptr || *display == '\0') && std::getenv("SDL_VIDEODRIVER") == nullptr)
        return "no display for an OpenGL context (run under xvfb-run)";
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0)
        return "SDL cannot start its video subsystem";
    // A loader's fatal() closes the window as the game's does.
    setExitCleanup(shutDownDisplay);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(kBenchWindowWidth, kBenchWindowHeight, 0, SDL_OPENGL) == nullptr) {
        SDL_Quit();
        return "SDL cannot open an OpenGL window";
    }
    Scene::sharedScene();
    return nullptr;
}

}  // namespace

const char* benchWindowProblem()
{
    static const char* const problem = openBenchWindow();
    return problem;
}
