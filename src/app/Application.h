#pragma once

#include "app/CommandLine.h"
#include "app/FrameTimer.h"
#include "app/RunReport.h"
#include "frontend/FrontEnd.h"
#include "input/EventPump.h"
#include "input/Gamepad.h"
#include "input/RandomKeyPresser.h"
#include "platform/DataDirectories.h"
#include "platform/Resolution.h"
#include "platform/TickClock.h"
#include "profile/RaceRecorder.h"
#include "profile/RecordsStore.h"
#include "profile/SettingsStore.h"
#include "replay/ReplayLibrary.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Simulation;

// The program's start-up and its one loop. The process leaves only through
// fatal(): normally (quitNormally(): Escape, the window's close request, the
// --frames limit, --exit-at-finish) or on an error; a --replay's normal quit
// prints its verdict and takes its status (quitNormallyWithStatus()).
class Application {
public:
    // Starts the load time of a --report run and reads the player's settings
    // and records (a damaged file is set aside and said so here).
    explicit Application(const CommandLineOptions& options);

    // Start-up, in order: platform services, SDL, window, scene, simulation,
    // reshape. The settings file's values apply where the command line sets none.
    void startUp();
    // The main loop; never returns.
    [[noreturn]] void run();

private:
    void initialisePlatform();
    void refuseUnusableResources() const;
    void applyDebugSettings() const;
    void applyRaceSetup() const;
    void startSDL();
    void setGLAttributes() const;
    void applySound() const;
    void openWindow();
    bool setVideoMode() const;
    bool openAtTheDesktopSize(const std::string& refusal);
    Resolution resolutionFromResources() const;
    void warnAboutResolutionFallback(const std::optional<std::string>& path,
                                     const std::optional<std::string>& text, Resolution window) const;
    void createSceneAndSimulation();
    void startFrontEnd(const std::string& simulationType);
    void restartTickCount();
    void startReport();  // and the replay written at the quit
    void runOnePass();
    void runFixedStepTicks();
    void runTicks();
    void runTicksUpToTheLimit(int32_t ticks);
    int32_t tickFactor() const;
    void runTick();
    void noticeFinish();
    void countTicksInTheTitle();
    bool fullScreen() const;
    bool vsync() const;
    std::optional<RenderQuality> chosenQuality() const;
    static std::string rendererName();
    void chooseTextureFiltering() const;
    int32_t tickLimit() const;
    void renderFrame();
    void renderScene();
    void pictureMoment() const;
    void writePicture(const std::string& path) const;
    void timeTheFrame();
    void pumpEvents();
    [[noreturn]] void quitAfterThisFrame();
    void writeReport() const;
    void loadReplay();
    void startRecording();
    void beforeQuit() const;
    [[noreturn]] void quitWithTheVerdict() const;
    void writeReplay() const;
    const Simulation* race() const;

    CommandLineOptions options_;
    DataDirectories directories_;
    SettingsStore settings_;
    RecordsStore records_;
    RaceRecorder recorder_;
    ReplayLibrary replays_;
    Gamepad gamepad_;
    EventPump events_;
    std::unique_ptr<RunReport> report_;  // only with --report
    std::unique_ptr<RandomKeyPresser> keyPresser_;  // only with --random-keys
    std::unique_ptr<FrontEnd> frontEnd_;            // only with --menu
    std::unique_ptr<ReplayRecorder> replayRecorder_;  // only with --record
    std::unique_ptr<ReplayPlayer> replayPlayer_;      // only with --replay
    std::optional<int32_t> finishQuitTick_;  // with --exit-at-finish, once the race is finished
    Resolution desktop_{};
    int desktopBitsPerPixel_ = 0;
    Resolution window_{};
    SDLTickClock clock_;
    FrameTimer timer_;
    uint32_t startticks_ = 0;
    int32_t titledTick_ = -1;  // with --tick-title, the tick count the title shows
    std::optional<std::chrono::steady_clock::time_point> lastFrameShown_;  // the front end's frames' times
};

// The program proper: reads the command line, starts everything and runs the
// loop. Never returns.
int SDL_main(int argc, char** argv);
