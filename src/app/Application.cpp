#include "app/Application.h"

#include "engine/EngineGlobals.h"
#include "engine/GLErrors.h"
#include "engine/RenderQuality.h"
#include "engine/RenderStatistics.h"
#include "engine/ResourceLoaders.h"
#include "engine/Scene.h"
#include "engine/SimulationRegistry.h"
#include "frontend/QualityChooser.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/RaceRules.h"
#include "game/Simulation.h"
#include "input/Keyboard.h"
#include "platform/BuildInfo.h"
#include "platform/DisplayShutdown.h"
#include "platform/Fatal.h"
#include "platform/GLEntryPoints.h"
#include "platform/HangUpSignal.h"
#include "platform/InfoDictionary.h"
#include "platform/JsonObject.h"
#include "platform/Log.h"
#include "platform/MusicPlayer.h"
#include "platform/NormalQuit.h"
#include "platform/Preferences.h"
#include "platform/ResourceDirectory.h"
#include "platform/Screenshot.h"
#include "platform/SoftwareRenderer.h"
#include "platform/SoundPlayer.h"
#include "platform/WallClock.h"
#include "replay/ReplayCodec.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr Uint32 kSDLSubsystems = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO;
constexpr int kDepthBits = 24;
constexpr int kMultisampleSamples = 4;
constexpr std::size_t kInitialPressedKeysCapacity = 5;
constexpr const char* kSimulationKey = "SimulationClass";
constexpr const char* kResolutionName = "resolution";
constexpr const char* kResolutionType = "txt";
constexpr const char* kPictureExtension = ".png";
// --exit-at-finish keeps the finished race on screen this long (2 s) before
// quitting, so that the last frame shows the finishing text.
constexpr int32_t kFinishLingerTicks = 120;
// The run report's driver of a --replay race: the file's keys drove.
constexpr const char* kReplayDriver = "replay";

// An X server under load (Xvfb especially) can refuse a connection for a
// moment; a few short retries keep that from ending the game at start-up.
constexpr int kSDLStartAttempts = 10;
constexpr Uint32 kSDLRetryDelayMs = 100;

bool initialiseSDL()
{
    for (int attempt = 0; attempt < kSDLStartAttempts; ++attempt) {
        if (SDL_Init(kSDLSubsystems) >= 0)
            return true;
        SDL_Delay(kSDLRetryDelayMs);
    }
    return false;
}

}  // namespace

Application::Application(const CommandLineOptions& options)
    : options_(options),
      directories_(options.configDirectory, options.dataDirectory),
      settings_(directories_.settingsPath()),
      records_(directories_.recordsPath()),
      recorder_(records_),
      replays_(directories_.data()),
      gamepad_(settings_.settings().gamepad),
      events_(gamepad_),
      report_(options.reportPath ? std::make_unique<RunReport>(options) : nullptr),
      keyPresser_(options.randomKeysSeed ? std::make_unique<RandomKeyPresser>(*options.randomKeysSeed) : nullptr),
      timer_(clock_)
{
    if (directories_.config().empty() || directories_.data().empty())
        logWarning("HOME is not set: settings and records are neither read nor saved "
                   "(--config-dir and --data-dir name their directories)");
}

void Application::startUp()
{
    initialisePlatform();
    startSDL();
    setGLAttributes();
    pressedKeys.clear();
    pressedKeys.reserve(kInitialPressedKeysCapacity);
    openWindow();
    chooseTextureFiltering();
    createSceneAndSimulation();
    scene->reshape(ReshapeSize{window_.width, window_.height});
    startReport();
    // Loading time before this point does not count toward the update ticks.
    startticks_ = SDL_GetTicks();
}

void Application::initialisePlatform()
{
    trackNum = options_.trackNum;
    shipNum = options_.shipNum;
    // The front end's races draw their seeds from rand(), which --seed seeds.
    if (options_.seed && !options_.menu)
        raceSeed = *options_.seed;
    loadReplay();
    ResourceDirectory::locate(options_.resourceDirectory, BuildInfo::kInstalledResources);
    refuseUnusableResources();
    renderQuality = chosenQuality().value_or(RenderQuality::kHigh);
    useKeyBindings(settings_.settings().keys);
    applyDebugSettings();
    applyRaceSetup();
    // The front end pauses races and runs one after another: their lap times
    // count the ticks each race ran, not the time spent in a menu.
    // A recorded race's lap times are its ticks, however fast it was drawn.
    if (options_.fixedStep || options_.menu || options_.recordPath || options_.replayPath)
        WallClock::useSimulatedTime([] { return frame / kTicksPerSecond; });
}

// A directory that is none, or whose Info.txt cannot be read, is no game's
// resources: said at once, before a window opens, instead of a blank window
// that runs until killed. The bare race runs a directory without Info.txt as
// the scene alone, as it always has, and now says so.
void Application::refuseUnusableResources() const
{
    const std::string info = std::string(InfoDictionary::kResourceName) + "." + InfoDictionary::kResourceType;
    const std::optional<ResourceDirectory::Problem> problem = ResourceDirectory::problemWithout(info);
    if (!problem)
        return;
    const std::string& origin = ResourceDirectory::origin();
    const std::string namedBy = origin == ResourceDirectory::kDefaultOrigin
                                    ? std::string("the default; --resources or ") +
                                          ResourceDirectory::kEnvironmentVariable + " names another"
                                    : "named by " + origin;
    const char* directory = ResourceDirectory::directory().c_str();
    if (problem->onlyFileMissing && !options_.menu) {
        logWarning("the resource directory %s (%s) %s; running the scene without a simulation", directory,
                   namedBy.c_str(), problem->what.c_str());
        return;
    }
    fatal("Error: the resource directory %s (%s) %s\n", directory, namedBy.c_str(), problem->what.c_str());
}

void Application::applyDebugSettings() const
{
    // Only the starting values: the function keys flip them as ever. A
    // replay's keys include whatever the autopilot pressed.
    autopilot = options_.autopilot && !replayPlayer_;
    novice = options_.novice && !replayPlayer_;
    if (options_.renderingMode)
        globalPrefs.renderingMode = *options_.renderingMode;
    globalPrefs.disableVFC = options_.noCulling;
    globalPrefs.enableMotionBlur = options_.motionBlur;
}

// The command line refuses these beside --menu and --replay, whose races
// are set up elsewhere; without them the bare race is the standard one.
void Application::applyRaceSetup() const
{
    if (options_.difficulty)
        raceSetup.difficulty = *options_.difficulty;
    if (options_.assist)
        raceSetup.assist = *options_.assist;
}

void Application::startSDL()
{
    if (!initialiseSDL())
        fatal("Error: video initialization failed: %s\n", SDL_GetError());
    HangUpSignal::install();
    SoundPlayer::open();
    applySound();
    gamepad_.open();
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr)
        fatal("Error: video query failed: %s\n", SDL_GetError());
    desktop_ = Resolution{info->current_w, info->current_h};
    desktopBitsPerPixel_ = info->vfmt->BitsPerPixel;
}

void Application::applySound() const
{
    if (const auto volume = settings_.settings().effectsVolume)
        SoundPlayer::setEffectsVolume(*volume, SettingsStore::kLoudestVolume);
    // Only the front end plays music.
    if (options_.menu)
        MusicPlayer::setVolume(settings_.settings().musicVolume.value_or(SettingsStore::kDefaultMusicVolume),
                               SettingsStore::kLoudestVolume);
}

void Application::setGLAttributes() const
{
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (usesMultisampling(renderQuality)) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, kMultisampleSamples);
    }
    if (vsync())
        SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
}

// The command line's preset, else the settings file's; nothing when neither
// chooses one.
std::optional<RenderQuality> Application::chosenQuality() const
{
    if (options_.quality)
        return options_.quality;
    return settings_.settings().quality;
}

std::string Application::rendererName()
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer ? renderer : "";
}

// Anisotropic filtering as the options say; without a word from them, on
// except on a software renderer: llvmpipe's anisotropic lookups can keep one
// of its threads on a single tile of grazing wall for minutes, whatever the
// preset. In the front end, a player on a software renderer with no preset
// chosen also hears once that the title's race measures one; the bare race
// keeps its standard error as it always was.
void Application::chooseTextureFiltering() const
{
    const std::string renderer = rendererName();
    const bool software = isSoftwareRenderer(renderer);
    bool anisotropy = !software;
    if (options_.noAnisotropy || options_.anisotropy)
        anisotropy = options_.anisotropy && !options_.noAnisotropy;
    setAnisotropicFilteringEnabled(anisotropy);
    const bool measured =
        QualityChooser::planFor(settings_.settings(), options_.quality.has_value(), renderer) ==
        QualityChooser::Plan::kMeasure;
    if (software && measured && options_.menu)
        logWarning("%s draws with the processor: the race behind the title measures the fullest graphics quality "
                   "that holds %.0f frames a second (--quality or the Options screen chooses one)%s",
                   renderer.c_str(), QualityChooser::kHeldFramesPerSecond,
                   anisotropy ? "" : "; anisotropic filtering is off (--anisotropy turns it on)");
}

bool Application::vsync() const
{
    if (options_.vsyncGiven)
        return options_.disablevbl == 0;
    return settings_.settings().vsync.value_or(true);
}

bool Application::fullScreen() const
{
    return !options_.windowed && settings_.settings().fullScreen.value_or(true);
}

void Application::openWindow()
{
    const auto& size = settings_.settings().windowSize;
    window_ = size ? *size : resolutionFromResources();
    if (!setVideoMode()) {
        // The retry below overwrites SDL's words; the ones that count are the first refusal's.
        const std::string refusal = SDL_GetError();
        if (!(size && openAtTheDesktopSize(refusal)))
            fatal("Error: video mode set failed: %s\n", refusal.c_str());
    }
    SDL_WM_SetCaption("Hoverline", "Hoverline");
    SDL_ShowCursor(SDL_DISABLE);
}

// A window size from the settings that the driver refuses (too wide for its
// scanlines, say) gives way to the desktop's, with a word naming the setting
// once the desktop's has opened; a driver that opens no window at all (no
// GL, say) gets no word about the size. resolution.txt's size, and the
// desktop's, have no fallback.
bool Application::openAtTheDesktopSize(const std::string& refusal)
{
    if (window_.width == desktop_.width && window_.height == desktop_.height)
        return false;
    const Resolution refused = window_;
    window_ = desktop_;
    if (!setVideoMode())
        return false;
    logWarning("the video driver refuses the %dx%d window of window.width and window.height in %s (%s); "
               "using the desktop size %dx%d",
               refused.width, refused.height, directories_.settingsPath().c_str(), refusal.c_str(), desktop_.width,
               desktop_.height);
    return true;
}

bool Application::setVideoMode() const
{
    const Uint32 flags = SDL_OPENGL | (fullScreen() ? SDL_FULLSCREEN : 0);
    return SDL_SetVideoMode(window_.width, window_.height, desktopBitsPerPixel_, flags) != nullptr;
}

Resolution Application::resolutionFromResources() const
{
    const auto path = ResourceDirectory::pathForResource(kResolutionName, kResolutionType);
    const auto text = ResourceDirectory::readText(path);
    const Resolution window = resolutionFromText(text, desktop_);
    warnAboutResolutionFallback(path, text, window);
    return window;
}

// Without the file the desktop size is the plan; a file that is there but
// cannot be read or gives no size falls back to it too, but says so.
void Application::warnAboutResolutionFallback(const std::optional<std::string>& path,
                                              const std::optional<std::string>& text, Resolution window) const
{
    if (!path) {
        // Something by that name that is no file (a directory, say) is not the plan either.
        const auto entry = std::filesystem::path(ResourceDirectory::directory()) /
                           (std::string(kResolutionName) + "." + kResolutionType);
        std::error_code error;
        if (std::filesystem::exists(entry, error))
            logWarning("%s cannot be read; using the desktop size %dx%d", entry.c_str(), window.width,
                       window.height);
        return;
    }
    const Resolution asWritten = resolutionFromText(text, Resolution{0, 0});
    if (!text)
        logWarning("%s cannot be read; using the desktop size %dx%d", path->c_str(), window.width, window.height);
    else if (asWritten.width == 0 || asWritten.height == 0)
        logWarning("%s gives no window size (\"WIDTHxHEIGHT\" wanted); using %dx%d", path->c_str(), window.width,
                   window.height);
}

void Application::createSceneAndSimulation()
{
    Scene::sharedScene();
    if (options_.seed)
        std::srand(*options_.seed);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const auto typeName = InfoDictionary::fromResources().valueForKey(kSimulationKey);
    if (!typeName)
        return;
    if (options_.menu) {
        startFrontEnd(*typeName);
        return;
    }
    scene->setSimulator(SimulationRegistry::construct(*typeName));
    if (!scene->simulator())
        logWarning("no simulation type is registered as \"%s\"; running the scene without one",
                   typeName->c_str());
    startRecording();
}

// Everything of the race comes from the file: track, ship, seed and keys.
void Application::loadReplay()
{
    if (!options_.replayPath)
        return;
    std::string problem;
    std::optional<Replay> replay = ReplayCodec::readFile(*options_.replayPath, problem);
    if (!replay)
        fatal("Error: replay %s\n", problem.c_str());
    if (replay->gameVersion != BuildInfo::kVersion)
        logWarning("%s was recorded by Hoverline %s; this is %s, whose rules may differ",
                   options_.replayPath->c_str(), replay->gameVersion.c_str(), BuildInfo::kVersion);
    trackNum = replay->track;
    shipNum = replay->ship;
    raceSeed = replay->seed;
    raceSetup = replay->setup;
    replayPlayer_ = std::make_unique<ReplayPlayer>(std::move(*replay));
}

void Application::startRecording()
{
    if (!options_.recordPath || !race())
        return;
    replayRecorder_ = std::make_unique<ReplayRecorder>(*race(), options_.autopilot || options_.novice);
}

const Simulation* Application::race() const
{
    return scene ? dynamic_cast<const Simulation*>(scene->simulator()) : nullptr;
}

void Application::writeReplay() const
{
    if (!replayRecorder_ || !race())
        return;
    std::string problem;
    if (ReplayCodec::writeFile(*options_.recordPath, replayRecorder_->finished(*race()), problem))
        std::fprintf(stderr, "replay written to %s (%d ticks)\n", options_.recordPath->c_str(),
                     replayRecorder_->ticks());
    else
        logWarning("could not write the replay %s", problem.c_str());
}

void Application::startFrontEnd(const std::string& simulationType)
{
    frontEnd_ = std::make_unique<FrontEnd>(window_.width, window_.height, simulationType, options_.autopilot,
                                           [this] { restartTickCount(); });
    frontEnd_->keepRecords(records_, recorder_);
    frontEnd_->keepSettings(settings_, gamepad_);
    frontEnd_->keepReplays(replays_);
    frontEnd_->chooseQuality(rendererName(), options_.quality.has_value());
    events_.setKeyFilter([this](int32_t key, bool down) { return frontEnd_->handleKey(key, down); });
    gamepad_.setStartAction([this] { frontEnd_->pauseOrResume(); });
    gamepad_.setMenus([this] { return frontEnd_->gamepadOnTheMenus(); },
                      [this](int32_t key) { frontEnd_->gamepadKey(key); });
    frontEnd_->start();
}

// The catch-up counts ticks from startticks_: moving it makes the ticks run
// so far cover exactly the time until now, so that neither a new race nor
// the end of a pause is followed by a burst of ticks.
void Application::restartTickCount()
{
    startticks_ = SDL_GetTicks() - uint32_t(frame * FrameTimer::kMillisecondsPerTick);
}

void Application::startReport()
{
    if (report_) {
        report_->finishLoading(window_);
        report_->useRendering(renderQualityName(renderQuality), anisotropicFilteringEnabled());
    }
    if (report_ || replayRecorder_ || replayPlayer_)
        setBeforeQuitAction([this] { beforeQuit(); });
}

// A replay's verdict comes last, whichever quit ends the run (--frames,
// --exit-at-finish, Escape, the window closed), and gives the run its status.
void Application::beforeQuit() const
{
    writeReplay();
    if (report_)
        writeReport();
    if (replayPlayer_ && race())
        quitWithTheVerdict();
}

void Application::quitWithTheVerdict() const
{
    std::printf("%s\n", replayPlayer_->verdict(frame, *race()).c_str());
    std::fflush(stdout);
    quitNormallyWithStatus(replayPlayer_->status(frame, *race()));
}

void Application::run()
{
    for (;;)
        runOnePass();
}

void Application::runOnePass()
{
    if (frontEnd_)
        frontEnd_->beforeTicks();
    const bool ticksRun = !frontEnd_ || frontEnd_->ticksRun();
    if (options_.fixedStep) {
        if (ticksRun)
            runFixedStepTicks();
    } else {
        timer_.paceOrCount(globalPrefs.displayFPS);
        if (ticksRun)
            runTicks();
    }
    if (options_.tickTitle)
        countTicksInTheTitle();
    renderFrame();
    if (options_.screenshotDirectory)
        pictureMoment();
    if (frame >= tickLimit())
        quitAfterThisFrame();
    SDL_GL_SwapBuffers();
    timeTheFrame();
    pumpEvents();
}

// The whole pass counts, ticks included: what the player waits between frames.
void Application::timeTheFrame()
{
    const auto now = std::chrono::steady_clock::now();
    if (frontEnd_ && lastFrameShown_)
        frontEnd_->frameShown(std::chrono::duration<double>(now - *lastFrameShown_).count());
    lastFrameShown_ = now;
}

// A count is shown after its pass's ticks and before its pass pumps the
// events: once a script has seen the count change twice after sending an
// event, a tick has read that event.
void Application::countTicksInTheTitle()
{
    if (frame == titledTick_)
        return;
    titledTick_ = frame;
    const std::string title = "Hoverline tick " + std::to_string(frame);
    SDL_WM_SetCaption(title.c_str(), "Hoverline");
}

void Application::runFixedStepTicks()
{
    if (globalPrefs.displayFPS)
        timer_.countFrame();
    runTicksUpToTheLimit(options_.ticksPerFrame * tickFactor());
}

void Application::runTicks()
{
    const int32_t before = frame;
    timer_.catchUp(startticks_, [this] { runTick(); }, tickLimit());
    if (tickFactor() == 1)
        return;
    // A fast-forwarded pass runs the extra ticks at once; the clock then
    // counts from here, not owing them back.
    runTicksUpToTheLimit((frame - before) * (tickFactor() - 1));
    restartTickCount();
}

// Stopping at the limit keeps a --frames run ending on exactly its tick.
void Application::runTicksUpToTheLimit(int32_t ticks)
{
    for (int32_t tick = 0; tick < ticks && frame < tickLimit(); ++tick)
        runTick();
}

int32_t Application::tickFactor() const
{
    return frontEnd_ ? frontEnd_->tickFactor() : 1;
}

void Application::runTick()
{
    if (keyPresser_)
        keyPresser_->update();
    if (replayPlayer_)
        replayPlayer_->beforeTick(frame + 1);
    if (frontEnd_)
        frontEnd_->beforeTick();
    if (report_) {
        const auto start = RunReport::Clock::now();
        scene->update();
        report_->recordTick(RunReport::Clock::now() - start);
    } else {
        scene->update();
    }
    if (replayRecorder_ && race())
        replayRecorder_->afterTick(*race());
    if (replayPlayer_ && race())
        replayPlayer_->afterTick(frame, *race());
    if (frontEnd_)
        frontEnd_->tickRead();
    keysReadByTick();
    // A replay re-runs someone's keys: it is no race of the player's.
    const bool watching = replayPlayer_ || (frontEnd_ && frontEnd_->watching());
    if (const Simulator* simulator = scene->simulator(); simulator && !watching)
        recorder_.update(*simulator);
    if (frontEnd_)
        frontEnd_->afterTick();
    if (options_.exitAtFinish && !finishQuitTick_)
        noticeFinish();
}

void Application::noticeFinish()
{
    const Simulator* simulator = scene->simulator();
    if (simulator && simulator->isFinished())
        finishQuitTick_ = frame + kFinishLingerTicks;
}

int32_t Application::tickLimit() const
{
    const int32_t limit = std::min(options_.frameLimit.value_or(INT32_MAX), finishQuitTick_.value_or(INT32_MAX));
    return replayPlayer_ ? std::min(limit, replayPlayer_->replay().ticks()) : limit;
}

void Application::renderFrame()
{
    if (!report_) {
        renderScene();
        return;
    }
    renderStatistics.reset();
    const auto start = RunReport::Clock::now();
    const auto cpuStart = RunReport::processCpuTime();
    renderScene();
    // A software renderer, and a GPU too, draws long after the calls return;
    // waiting for the drawing makes the figure the frame's real cost.
    glFinish();
    report_->recordRender(RunReport::Clock::now() - start, RunReport::processCpuTime() - cpuStart, renderStatistics);
}

void Application::renderScene()
{
    scene->render();
    if (frontEnd_)
        frontEnd_->draw();
}

void Application::pictureMoment() const
{
    Simulator* simulator = scene->simulator();
    if (!simulator)
        return;
    const std::optional<std::string> moment = simulator->takeMoment();
    if (!moment)
        return;
    const std::filesystem::path directory(*options_.screenshotDirectory);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        logWarning("could not create the screenshot directory %s: %s", directory.c_str(), error.message().c_str());
        return;
    }
    writePicture((directory / (*moment + kPictureExtension)).string());
}

void Application::writePicture(const std::string& path) const
{
    const Screenshot shot = Screenshot::readBackBuffer(window_.width, window_.height);
    if (shot.writePng(path))
        std::fprintf(stderr, "screenshot written to %s\n", path.c_str());
    else
        logWarning("could not write the screenshot %s", path.c_str());
}

void Application::pumpEvents()
{
    events_.pump();
}

void Application::quitAfterThisFrame()
{
    if (options_.screenshotPath)
        writePicture(*options_.screenshotPath);
    SDL_GL_SwapBuffers();
    quitNormally();
}

void Application::writeReport() const
{
    JsonObject race;
    if (const Simulator* simulator = scene ? scene->simulator() : nullptr) {
        simulator->reportResults(race);
        recorder_.addTo(race);
        if (replayPlayer_)
            race.addString("driver", kReplayDriver);
    }
    // The front end may have measured another preset since the start.
    report_->useRendering(renderQualityName(renderQuality), anisotropicFilteringEnabled());
    if (report_->write(race, reportedGLErrorCount()))
        std::fprintf(stderr, "report written to %s\n", report_->path().c_str());
    else
        logWarning("could not write the run report %s", report_->path().c_str());
}

int SDL_main(int argc, char** argv)
{
    setExitCleanup(shutDownDisplay);
    const CommandLineOptions options = parseCommandLine(argc, argv);
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        std::exit(EXIT_SUCCESS);
    }
    if (options.version) {
        std::printf("hoverline %s\n", BuildInfo::kVersion);
        std::exit(EXIT_SUCCESS);
    }
    if (!options.errors.empty())
        fatal("%s", options.errors.front().c_str());
    Application application(options);
    application.startUp();
    application.run();
}
