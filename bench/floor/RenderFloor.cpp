// The renderer's floor: what a frame costs that only clears the window and
// swaps it, in a window opened as the game opens its own (24-bit depth,
// double buffered, 4x multisampled when asked). A preset's frame time over
// this one says how far the game's picture is from what the renderer can do
// at all. Prints one JSON object in the run report's terms.
//
// Usage: hoverline_render_floor WIDTHxHEIGHT [--multisampling] [--frames=N]

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>

namespace {

constexpr int kDepthBits = 24;
constexpr int kMultisampleSamples = 4;
// As many frames as a race_figures.sh run draws.
constexpr int kDefaultFrames = 165;
// Frames drawn before the timing, while the driver generates its code.
constexpr int kWarmUpFrames = 10;

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

struct Request {
    int width = 0;
    int height = 0;
    bool multisampling = false;
    int frames = kDefaultFrames;
};

bool parse(int argc, char** argv, Request& request)
{
    if (argc < 2 || std::sscanf(argv[1], "%dx%d", &request.width, &request.height) != 2 || request.width <= 0 ||
        request.height <= 0)
        return false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--multisampling") == 0)
            request.multisampling = true;
        else if (std::strncmp(argv[i], "--frames=", 9) == 0 && std::atoi(argv[i] + 9) > 0)
            request.frames = std::atoi(argv[i] + 9);
        else
            return false;
    }
    return true;
}

double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

bool openWindow(const Request& request)
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0)
        return false;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (request.multisampling) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, kMultisampleSamples);
    }
    return SDL_SetVideoMode(request.width, request.height, 0, SDL_OPENGL) != nullptr;
}

// The render is timed as the game's report times it: from its first call to
// glFinish; the frame rate counts the swaps too.
void drawFrame(std::vector<double>* renderMs, std::vector<double>* renderCpuMs)
{
    const auto start = Clock::now();
    const double cpuStart = processCpuMilliseconds();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    if (renderMs) {
        renderMs->push_back(Milliseconds(Clock::now() - start).count());
        renderCpuMs->push_back(processCpuMilliseconds() - cpuStart);
    }
    SDL_GL_SwapBuffers();
}

}  // namespace

int main(int argc, char** argv)
{
    Request request;
    if (!parse(argc, argv, request)) {
        std::fprintf(stderr, "usage: %s WIDTHxHEIGHT [--multisampling] [--frames=N]\n", argv[0]);
        return 2;
    }
    if (!openWindow(request)) {
        std::fprintf(stderr, "%s: no OpenGL window: %s\n", argv[0], SDL_GetError());
        return 1;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < kWarmUpFrames; ++frame)
        drawFrame(nullptr, nullptr);
    std::vector<double> renderMs, renderCpuMs;
    const auto start = Clock::now();
    for (int frame = 0; frame < request.frames; ++frame)
        drawFrame(&renderMs, &renderCpuMs);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("{\"frames_per_second\": %.3f, \"render_ms\": {\"p50\": %.3f, \"max\": %.3f}, "
                "\"render_cpu_ms\": {\"p50\": %.3f}, \"multisampling\": %s}\n",
                request.frames / seconds, median(renderMs), *std::max_element(renderMs.begin(), renderMs.end()),
                median(renderCpuMs), request.multisampling ? "true" : "false");
    SDL_Quit();
    return 0;
}
