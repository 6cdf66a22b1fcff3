#pragma once

#include "platform/CommandLine.h"
#include "platform/FrameTimer.h"
#include "platform/Resolution.h"
#include "platform/TickClock.h"

#include <cstdint>

// The program's start-up and its one loop. The process leaves only through
// fatal(): Escape, the window's close request, the --frames limit or an error.
class Application {
public:
    explicit Application(const CommandLineOptions& options);

    // Start-up, in order: platform services, SDL, window, scene, simulation,
    // reshape.
    void startUp();
    // The main loop; never returns.
    [[noreturn]] void run();

private:
    void initialisePlatform();
    void startSDL();
    void setGLAttributes() const;
    void openWindow();
    void createSceneAndSimulation();
    void runOnePass();
    void runTicks();
    void pumpEvents();
    void quitAtFrameLimit();

    CommandLineOptions options_;
    Resolution desktop_{};
    int desktopBitsPerPixel_ = 0;
    Resolution window_{};
    SDLTickClock clock_;
    FrameTimer timer_;
    uint32_t startticks_ = 0;
};

// The program proper: reads the command line, starts everything and runs the
// loop. Never returns.
int SDL_main(int argc, char** argv);
