#include "frontend/FrontEnd.h"

#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "engine/SimulationRegistry.h"
#include "frontend/FrontEndSound.h"
#include "game/Enemyship.h"
#include "game/HUD.h"
#include "game/PathFile.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/RaceNames.h"
#include "game/Simulation.h"
#include "input/KeyNames.h"
#include "input/Keyboard.h"
#include "platform/Formatted.h"
#include "platform/GLEntryPoints.h"
#include "platform/Log.h"
#include "platform/NormalQuit.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"
#include "profile/PlayerName.h"
#include "profile/RaceRecorder.h"
#include "profile/RecordsStore.h"
#include "profile/SettingsStore.h"
#include "replay/GhostShip.h"
#include "replay/ReplayLibrary.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The finished race stays on screen this long before its results show (2 s),
// and a finished attract race this long before the next one starts (5 s).
constexpr int32_t kResultsAfterTicks = 120;
constexpr int32_t kNextAttractAfterTicks = 300;
constexpr const char* kGameName = "Hoverline";
// Marks the highlighted record on the Records screen.
constexpr const char* kHighlightMark = "> ";
// While a replay is watched its own keys drive, so its fast keys take
// nothing from a driving key bound to them.
constexpr SDLKey kFastKey = SDLK_TAB;
constexpr SDLKey kFasterKey = SDLK_BACKSPACE;
constexpr const char* kReplayHeading = "REPLAY";
constexpr const char* kNotStandard = "not a standard race";
// A record whose latest best came from a race with a driving assist.
constexpr const char* kAssistedMark = " (assisted)";

// "Hard" for a records' "hard"; a word the game does not know stands as it is.
std::string titleOf(const std::string& difficulty)
{
    const std::optional<Difficulty> level = RaceSetup::difficultyFromWord(difficulty);
    return level ? RaceSetup::difficultyTitle(*level) : difficulty;
}
constexpr const char* kReplayKeys = "Hold Tab: 4x   Hold Backspace: 16x   Escape: back";

template <typename Names>
int indexOf(const std::string& name, const Names& names)
{
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : int(found - names.begin());
}

// Length of a closed racing line, world units.
double lapLength(const PathFile& path)
{
    const std::vector<Vector3D>& points = path.points();
    double length = 0.0;
    for (uint16_t k = 0; k < path.count(); ++k) {
        const Vector3D a = points[k], b = points[(k + 1) % path.count()];
        length += std::hypot(double(b.x - a.x), double(b.y - a.y), double(b.z - a.z));
    }
    return length;
}

}  // namespace

FrontEnd::FrontEnd(int windowWidth, int windowHeight, std::string simulationType, bool playerAutopilot,
                   std::function<void()> restartTicks)
    : windowWidth_(windowWidth),
      windowHeight_(windowHeight),
      simulationType_(std::move(simulationType)),
      playerAutopilot_(playerAutopilot),
      restartTicks_(std::move(restartTicks))
{
}

// The race on screen draws the ghost, which goes with the front end.
FrontEnd::~FrontEnd()
{
    if (ghost_)
        scene->setSimulator(nullptr);
    FrontEndSound::silence();
    HUD::countDownInRisingTones(false);
}

void FrontEnd::keepRecords(const RecordsStore& records, RaceRecorder& recorder)
{
    records_ = &records;
    recorder_ = &recorder;
}

void FrontEnd::keepSettings(SettingsStore& settings, Gamepad& gamepad)
{
    settings_ = &settings;
    options_ = std::make_unique<OptionsEditor>(settings, &gamepad, [this] { return playerHasRecords(); });
}

void FrontEnd::keepReplays(ReplayLibrary& replays)
{
    replays_ = &replays;
}

void FrontEnd::pauseOrResume()
{
    if (watched_)
        return;
    if (menu_.screen() == FrontEndMenu::Screen::kRacing || menu_.screen() == FrontEndMenu::Screen::kPaused)
        act(menu_.press(FrontEndMenu::Key::kEscape));
}

void FrontEnd::chooseQuality(const std::string& renderer, bool presetOnCommandLine)
{
    renderer_ = renderer;
    const Settings settings = settings_ ? settings_->settings() : Settings{};
    switch (QualityChooser::planFor(settings, presetOnCommandLine, renderer)) {
    case QualityChooser::Plan::kKeep:
        return;
    case QualityChooser::Plan::kForget:
        forgetMeasuredQuality();
        return;
    case QualityChooser::Plan::kMeasure:
        break;
    }
    // A window opened without multisampling (for a preset measured on another
    // renderer) cannot show "high": the measuring starts below it.
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    const RenderQuality fullest = sampleBuffers > 0 ? RenderQuality::kHigh : RenderQuality::kMedium;
    qualityChooser_ = std::make_unique<QualityChooser>(fullest);
    drawWith(qualityChooser_->drawing());
}

// A preset measured on another renderer says nothing of a graphics card,
// which draws the full picture; multisampling follows from the next start.
void FrontEnd::forgetMeasuredQuality()
{
    Settings settings = settings_->settings();
    settings.quality.reset();
    settings.qualityChosenAutomatically = false;
    settings.qualityRenderer.reset();
    settings_->change(settings);
    settings_->save();
    drawWith(RenderQuality::kHigh);
}

// The preset the next race is built with: its shaders, shadow maps and
// outlines follow renderQuality when made. The window's samples stay as
// opened; a preset without multisampling switches it off in place.
void FrontEnd::drawWith(RenderQuality quality)
{
    renderQuality = quality;
    if (usesMultisampling(quality))
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
}

void FrontEnd::frameShown(double seconds)
{
    if (!qualityChooser_ || menu_.playerRaceOnScreen() || watched_)
        return;
    qualityChooser_->frameDrawn(seconds);
    const std::optional<RenderQuality> chosen = qualityChooser_->chosen();
    if (chosen)
        keepMeasuredQuality(*chosen);
    if (qualityChooser_->drawing() != renderQuality) {
        drawWith(qualityChooser_->drawing());
        rebuildAttractRace();
    }
    if (chosen)
        qualityChooser_.reset();
}

// The same track, ship and seed again under the new preset: the menus' flow
// and the random numbers the next races draw stay as they were.
void FrontEnd::rebuildAttractRace()
{
    const Simulation* race = currentRace();
    if (!race)
        return;
    raceSeed = race->seed();
    buildRace(trackNum, shipNum, true, RaceSetup{});
    raceSeed.reset();
}

void FrontEnd::keepMeasuredQuality(RenderQuality quality)
{
    std::string rates;
    for (int preset = 0; preset < kRenderQualityCount; ++preset)
        if (const auto rate = qualityChooser_->framesPerSecond(RenderQuality(preset)))
            rates += formatted(", %s drew %.1f", renderQualityName(RenderQuality(preset)), *rate);
    logWarning("graphics quality %s chosen for this machine (%.0f frames a second wanted%s)",
               renderQualityName(quality), QualityChooser::kHeldFramesPerSecond, rates.c_str());
    if (!settings_)
        return;
    Settings settings = settings_->settings();
    settings.quality = quality;
    settings.qualityChosenAutomatically = true;
    settings.qualityRenderer = renderer_;
    settings_->change(settings);
    settings_->save();
}

void FrontEnd::start()
{
    cameraFov_ = scene->camera()->fov();
    HUD::countDownInRisingTones(true);
    overlay_ = std::make_unique<FrontEndOverlay>(windowWidth_, windowHeight_);
    for (int track = 0; track < FrontEndMenu::kTracks; ++track) {
        const auto bytes = ResourceDirectory::readBytes(ResourceDirectory::pathForResource(Simulation::trackName(track), "path"));
        const auto path = bytes ? PathFile::fromBytes(*bytes) : std::nullopt;
        facts_.lapLengths[std::size_t(track)] = path ? lapLength(*path) : 0.0;
    }
    startAttractRace();
}

bool FrontEnd::handleKey(int32_t key, bool down)
{
    if (binding_ && down)
        return bindKey(key);
    if (records_)
        menu_.setRecordCount(int(records_->records().size()));
    // Escape leaves a watched race; the driving keys reach it, but its own
    // keys replace them every tick.
    if (watched_ && key == SDLK_ESCAPE) {
        if (down)
            stopWatching(false);
        return true;
    }
    if (watched_ && fastForwardKey(key, down))
        return true;
    // Escape is the front end's everywhere: it never quits from inside a race.
    if (key == SDLK_ESCAPE) {
        if (down)
            act(menu_.press(FrontEndMenu::Key::kEscape));
        return true;
    }
    if (menu_.screen() == FrontEndMenu::Screen::kRacing || !down)
        return false;
    if (const auto menuKeyPressed = menuKey(key))
        act(menu_.press(*menuKeyPressed));
    // The debug keys work on every screen; nothing else reaches the race
    // behind a menu (a driving key would take the attract race's ship).
    return key < SDLK_F1 || key > SDLK_F15;
}

// Held, not toggled: letting go is back to real time at once.
bool FrontEnd::fastForwardKey(int32_t key, bool down)
{
    if (key == kFastKey)
        fast_ = down;
    else if (key == kFasterKey)
        faster_ = down;
    else
        return false;
    return true;
}

int32_t FrontEnd::tickFactor() const
{
    if (!watched_)
        return 1;
    return faster_ ? kFasterTicks : fast_ ? kFastTicks : 1;
}

bool FrontEnd::gamepadOnTheMenus() const
{
    return menu_.screen() != FrontEndMenu::Screen::kRacing || watched_ != nullptr;
}

void FrontEnd::gamepadKey(int32_t key)
{
    if (binding_ && key != SDLK_ESCAPE)
        return;
    handleKey(key, true);
    handleKey(key, false);
}

bool FrontEnd::ticksRun() const
{
    return menu_.screen() != FrontEndMenu::Screen::kPaused;
}

void FrontEnd::beforeTick() const
{
    if (watched_)
        watched_->beforeTick(frame + 1);
}

void FrontEnd::tickRead()
{
    const Simulation* race = currentRace();
    if (!race)
        return;
    if (watched_)
        watched_->afterTick(frame, *race);
    if (!recording_)
        return;
    recording_->afterTick(*race);
    if (!race->isFinished())
        return;
    if (replays_)
        replays_->keep(recording_->finished(*race));
    recording_.reset();
}

Simulation* FrontEnd::currentRace()
{
    return dynamic_cast<Simulation*>(scene->simulator());
}

void FrontEnd::afterTick()
{
    followTheField();
    const Simulation* race = currentRace();
    if (finishedAtTick_ || !race || !race->isFinished())
        return;
    finishedAtTick_ = frame;
    finishingOrder_.playerFinished(race->placing());
}

// Where every computer ship is after the tick, for the results' table.
void FrontEnd::followTheField()
{
    std::vector<ShipProgress> field;
    for (const Enemyship* enemy : enemies)
        field.push_back({enemy->round(), enemy->nearestTrackpoint(), !enemy->enabled()});
    finishingOrder_.observe(field, WallClock::now());
}

void FrontEnd::beforeTicks()
{
    // A watched race ends a while after its last recorded tick, as a race
    // shows its finish before the results.
    if (watched_ && frame >= watched_->replay().ticks() + kResultsAfterTicks) {
        stopWatching(true);
        return;
    }
    if (!finishedAtTick_)
        return;
    const int32_t since = frame - *finishedAtTick_;
    if (menu_.screen() == FrontEndMenu::Screen::kRacing && since >= kResultsAfterTicks) {
        facts_.results = resultsOfTheRace();
        menu_.raceFinished();
        showTheDisplayOnlyWhileRacing();
    } else if (!menu_.playerRaceOnScreen() && since >= kNextAttractAfterTicks) {
        startAttractRace();
    }
}

void FrontEnd::draw()
{
    draw(SDL_GetTicks() / 1000.0);
}

void FrontEnd::draw(double seconds)
{
    nameTheWindow();
    letTheScreenBeHeard();
    if (options_ && menu_.screen() == FrontEndMenu::Screen::kOptions)
        facts_.optionLines = options_->lines();
    if (binding_)
        facts_.optionMessage = "Press the key to use, or Escape to keep the old one";
    if (menu_.screen() == FrontEndMenu::Screen::kRecords)
        facts_.recordLines = recordLines();
    facts_.replayLines = replayLines();
    // The ships behind the player finish while the results are shown.
    if (menu_.screen() == FrontEndMenu::Screen::kResults && facts_.results)
        showTheField(*facts_.results);
    overlay_->draw(menu_, facts_, seconds);
}

// The music of the screen shown and, over a race, its ship's engine.
void FrontEnd::letTheScreenBeHeard() const
{
    const Vector3D v = ship ? ship->velocity() : Vector3D{0.0f, 0.0f, 0.0f};
    FrontEndSound::play(menu_.screen(), trackNum, std::hypot(v.x, v.y, v.z));
}

// The window's title says where the player is, as a desktop's task list shows it.
void FrontEnd::nameTheWindow()
{
    const std::string caption = watched_ ? std::string(kGameName) + ": replay" : windowCaption(menu_.screen());
    if (caption == caption_)
        return;
    caption_ = caption;
    SDL_WM_SetCaption(caption.c_str(), kGameName);
}

std::string FrontEnd::windowCaption(FrontEndMenu::Screen screen)
{
    switch (screen) {
    case FrontEndMenu::Screen::kTitle:
        return kGameName;
    case FrontEndMenu::Screen::kTrackChoice:
        return std::string(kGameName) + ": track";
    case FrontEndMenu::Screen::kShipChoice:
        return std::string(kGameName) + ": ship";
    case FrontEndMenu::Screen::kRecords:
        return std::string(kGameName) + ": records";
    case FrontEndMenu::Screen::kOptions:
        return std::string(kGameName) + ": options";
    case FrontEndMenu::Screen::kRacing:
        return std::string(kGameName) + ": racing";
    case FrontEndMenu::Screen::kPaused:
        return std::string(kGameName) + ": paused";
    case FrontEndMenu::Screen::kResults:
        return std::string(kGameName) + ": results";
    }
    return kGameName;
}

void FrontEnd::act(FrontEndMenu::Action action)
{
    switch (action) {
    case FrontEndMenu::Action::kStartRace:
    case FrontEndMenu::Action::kRestartRace:
        startPlayerRace();
        break;
    case FrontEndMenu::Action::kResumeRace:
        // The paused time is not made up for with a burst of ticks.
        restartTicks_();
        break;
    case FrontEndMenu::Action::kShowAttract:
        startAttractRace();
        break;
    case FrontEndMenu::Action::kOptionDown:
    case FrontEndMenu::Action::kOptionUp:
    case FrontEndMenu::Action::kOptionChoose:
        changeOption(action);
        break;
    case FrontEndMenu::Action::kWatchReplay:
        watchReplay();
        break;
    case FrontEndMenu::Action::kQuitGame:
        quitNormally();
    case FrontEndMenu::Action::kNone:
        break;
    }
    showTheDisplayOnlyWhileRacing();
}

void FrontEnd::changeOption(FrontEndMenu::Action action)
{
    if (!options_)
        return;
    facts_.optionMessage.clear();
    const int option = menu_.selectedItem();
    if (action == FrontEndMenu::Action::kOptionChoose)
        binding_ = options_->choose(option);
    else
        options_->step(option, action == FrontEndMenu::Action::kOptionUp ? 1 : -1);
}

// The key pressed while a key option waits for one; Escape keeps the old key.
bool FrontEnd::bindKey(int32_t key)
{
    const KeyBindings::Action action = *binding_;
    binding_.reset();
    facts_.optionMessage.clear();
    if (key != SDLK_ESCAPE)
        facts_.optionMessage = options_->bind(action, key).value_or("");
    return true;
}

// A random track and ship, the computer driving.
void FrontEnd::startAttractRace()
{
    buildRace(std::rand() % FrontEndMenu::kTracks, std::rand() % FrontEndMenu::kShips, true, RaceSetup{});
}

void FrontEnd::startPlayerRace()
{
    facts_.results.reset();
    settleDrivingAssist();
    buildRace(menu_.track(), menu_.ship(), playerAutopilot_, chosenSetup());
    if (const Simulation* race = currentRace())
        recording_ = std::make_unique<ReplayRecorder>(*race, playerAutopilot_);
    showGhost();
}

// The player's race as the setup screen and the options chose it.
RaceSetup FrontEnd::chosenSetup() const
{
    RaceSetup setup;
    if (settings_) {
        setup.difficulty = settings_->settings().difficulty.value_or(Difficulty::kNormal);
        setup.assist = settings_->settings().drivingAssistFor(playerHasRecords());
    }
    setup.laps = menu_.laps();
    setup.computerShips = menu_.computerShips();
    return setup;
}

// The default assist follows the records, and the first race makes some:
// a newcomer's assist is kept from their first race on, as if chosen, so
// that it does not switch itself off after one race.
void FrontEnd::settleDrivingAssist()
{
    if (!settings_ || settings_->settings().drivingAssist)
        return;
    Settings settings = settings_->settings();
    settings.drivingAssist = settings.drivingAssistFor(playerHasRecords());
    settings_->change(settings);
    settings_->save();
}

bool FrontEnd::playerHasRecords() const
{
    return records_ && !records_->records().empty();
}

// The best race on this track with this ship drives along, unless the
// player switched the ghost off.
void FrontEnd::showGhost()
{
    Simulation* race = currentRace();
    if (!replays_ || !race || (settings_ && !settings_->settings().ghost.value_or(true)))
        return;
    std::optional<Replay> best = replays_->best(menu_.track(), menu_.ship(), raceSetup.difficulty);
    if (!best)
        return;
    ghost_ = std::make_unique<GhostShip>(Simulation::shipModel(menu_.ship()), std::move(best->poses),
                                         Replay::kPoseEveryTicks);
    race->showGhost(*ghost_);
}

// The highlighted record's best race, from its own seed and keys.
void FrontEnd::watchReplay()
{
    recordsMessage_.clear();
    const std::vector<TrackRecord>& records = records_ ? records_->records() : std::vector<TrackRecord>{};
    const std::size_t index = std::size_t(menu_.selectedItem());
    const int track = index < records.size() ? indexOf(records[index].track, kTrackNames) : -1;
    const int model = index < records.size() ? indexOf(records[index].ship, kShipModels) : -1;
    const Difficulty difficulty = index < records.size()
                                      ? RaceSetup::difficultyFromWord(records[index].difficulty).value_or(Difficulty::kNormal)
                                      : Difficulty::kNormal;
    std::optional<Replay> replay =
        replays_ && track >= 0 && model >= 0 ? replays_->best(track, model, difficulty) : std::nullopt;
    if (!replay) {
        recordsMessage_ = "No replay of this record's race is kept";
        menu_.watchingEnded();
        return;
    }
    raceSeed = replay->seed;
    buildRace(track, model, false, replay->setup);
    raceSeed.reset();
    // Only the player's own races are kept as the records' races.
    watchedDriver_ = playerName();
    watched_ = std::make_unique<ReplayPlayer>(std::move(*replay));
}

// What the watched race is, who drove it and the keys that speed it up; once
// its last recorded tick has run, how it went.
std::vector<std::string> FrontEnd::replayLines() const
{
    const Simulation* race = currentRace();
    if (!watched_ || !race)
        return {};
    std::vector<std::string> lines{kReplayHeading, "Driver: " + watchedDriver_, kReplayKeys};
    if (watched_->over(frame))
        lines.push_back(watched_->spokenVerdict(*race));
    return lines;
}

// A race watched to its end says whether it ran as recorded.
void FrontEnd::stopWatching(bool toTheEnd)
{
    const Simulation* race = currentRace();
    if (toTheEnd && race)
        recordsMessage_ = watched_->spokenVerdict(*race);
    watched_.reset();
    fast_ = faster_ = false;
    menu_.watchingEnded();
    startAttractRace();
}

// Every race starts as the first one of a process does: nothing left of the
// last race in the race globals, tick 0, no keys held, the countdown from "3",
// the camera's own field of view.
void FrontEnd::buildRace(int track, int model, bool driveByComputer, const RaceSetup& setup)
{
    recording_.reset();
    watched_.reset();
    scene->setSimulator(nullptr);
    // Only once the race that drew it is gone.
    ghost_.reset();
    // The race just gone has reset them; so that no race, the first one
    // included, can ever start from another's leftovers.
    resetRaceGlobals();
    frame = 0;
    pressedKeys.clear();
    keysReadByTick();
    HUD::restartCountdown();
    trackNum = track;
    shipNum = model;
    autopilot = driveByComputer;
    raceSetup = setup;
    scene->camera()->setFov(cameraFov_);
    scene->setSimulator(SimulationRegistry::construct(simulationType_));
    scene->reshape(ReshapeSize{windowWidth_, windowHeight_});
    displayHiddenAt_.reset();
    makeTheDisplayReadable();
    showTheDisplayOnlyWhileRacing();
    finishedAtTick_.reset();
    finishingOrder_ = FinishingOrder{raceSetup.laps};
    if (recorder_)
        recorder_->startNewRace();
    if (qualityChooser_)
        qualityChooser_->raceBuilt();
    restartTicks_();
}

// The display shows only on the race itself. Behind the menus the race shows
// its world and ships alone: its lap table, countdown and messages would only
// compete with the menu's text, and over a paused or finished race they would
// lie under the menu's lines. It goes back where it stood among the scene's
// objects, which draw in order.
void FrontEnd::showTheDisplayOnlyWhileRacing()
{
    if (!hud)
        return;
    std::vector<SceneNode*> objects = scene->objects();
    const auto found = std::find(objects.begin(), objects.end(), hud);
    const bool shown = found != objects.end();
    const bool wanted = menu_.screen() == FrontEndMenu::Screen::kRacing;
    if (shown && !wanted) {
        displayHiddenAt_ = std::size_t(found - objects.begin());
        objects.erase(found);
    } else if (!shown && wanted && displayHiddenAt_) {
        objects.insert(objects.begin() + std::ptrdiff_t(std::min(*displayHiddenAt_, objects.size())), hud);
    } else {
        return;
    }
    scene->setObjects(objects);
}

// The display's lines were placed for a 1280×1024 window; in a smaller one
// they would run into each other, so the whole 2D layout shrinks just enough
// for its longest texts to stay apart, the fire key's name beside the
// power-up line among them. The camera's own field of view is the
// narrowest a race uses, so the finishing line is never larger than measured.
void FrontEnd::makeTheDisplayReadable() const
{
    if (!hud)
        return;
    hud->setFireHint(fireHint());
    const HUDModel::LayoutExtents extents = hud->layoutExtents(cameraFov_);
    hud->setLayoutScale(HUDModel::readableLayoutScale(float(windowWidth_), float(windowHeight_), extents));
}

// The key that fires, named as the player reads it.
std::string FrontEnd::fireHint()
{
    const std::vector<int32_t> keys = keyBindings().keysFor(KeyBindings::Action::kFire);
    const std::string name = keys.empty() ? std::string() : KeyNames::readableNameOf(keys.front());
    return name.empty() ? std::string() : name + ": fire";
}

RaceResults FrontEnd::resultsOfTheRace() const
{
    RaceResults results;
    if (!ship)
        return results;
    results.placing = ship->lapClock().finishPlacing();
    results.lapTimes = ship->lapClock().lapSeconds(std::size_t(raceSetup.laps));
    for (const double lap : results.lapTimes)
        results.raceSeconds += lap;
    if (!results.lapTimes.empty())
        results.bestLap = *std::min_element(results.lapTimes.begin(), results.lapTimes.end());
    results.assistLine = assistLine(raceSetup);
    results.recordLines = bestOfTheRaceLines();
    showTheField(results);
    return results;
}

// The race's field first to last, the player at the race's own placing.
void FrontEnd::showTheField(RaceResults& results) const
{
    if (!ship || ship->lapClock().startTicks().empty())
        return;
    results.racers = finishingOrder_.racersAtTheFinish();
    results.order = finishingOrder_.rows(WallTime{ship->lapClock().startSeconds()}, results.raceSeconds);
    results.field.clear();
    for (const FinishingRow& row : results.order)
        results.field.push_back(fieldLine(row));
}

FieldLine FrontEnd::fieldLine(const FinishingRow& row)
{
    FieldLine line;
    line.place = row.place > 0 ? formatted("%d.", row.place) : "-";
    line.player = row.ship == FinishingRow::kPlayer;
    line.eliminated = row.eliminated;
    line.ship = line.player ? std::string("You, ") + Simulation::shipModel(shipNum) : computerShipName(row.ship);
    if (row.raceSeconds)
        line.result = formatted("%.2f s", *row.raceSeconds);
    else
        line.result = (row.eliminated ? "eliminated, " : "") + countOf(row.laps, "lap");
    return line;
}

// The computer ships race two of each model: "f2 #1" and "f2 #2".
std::string FrontEnd::computerShipName(int slot)
{
    if (slot < 0 || slot >= int(enemies.size()))
        return "?";
    const std::string& model = enemies[std::size_t(slot)]->name();
    int number = 1;
    for (int other = 0; other < slot; ++other)
        number += enemies[std::size_t(other)]->name() == model;
    return model + formatted(" #%d", number);
}

// Every track and ship the player has finished a race on, one line each,
// the highlighted one marked, then how the last one watched went.
std::vector<std::string> FrontEnd::recordLines() const
{
    std::vector<std::string> lines;
    if (!records_)
        return lines;
    for (const TrackRecord& r : records_->records()) {
        const char* mark = int(lines.size()) == menu_.selectedItem() ? kHighlightMark : "";
        const char* track = FrontEndMenu::trackTitle(indexOf(r.track, kTrackNames));
        const std::string against = r.difficulty == RaceSetup::difficultyWord(Difficulty::kNormal)
                                        ? std::string()
                                        : std::string(" on ") + titleOf(r.difficulty);
        lines.push_back(mark + formatted("%s with the %s%s: lap %.2f s, race %.2f s, best place %d, ", track,
                                         r.ship.c_str(), against.c_str(), r.bestLapSeconds, r.bestRaceSeconds,
                                         r.bestPlacing) +
                        countOf(static_cast<long long>(r.races), "race") + (r.assisted ? kAssistedMark : ""));
    }
    if (!lines.empty() && !recordsMessage_.empty())
        lines.push_back(recordsMessage_);
    return lines;
}

// "Hard, 5 laps, 3 computer ships": what the race was set up as.
std::string FrontEnd::setupLine(const RaceSetup& setup)
{
    return std::string(RaceSetup::difficultyTitle(setup.difficulty)) + ", " + countOf(setup.laps, "lap") + ", " +
           countOf(setup.computerShips, "computer ship");
}

std::string FrontEnd::assistLine(const RaceSetup& setup)
{
    if (setup.assist == DrivingAssist::kOff)
        return std::string();
    return std::string("Driving assist: ") + RaceSetup::assistTitle(setup.assist);
}

// What the race was set up as, unless the standard race; then the player's
// bests on its track with its ship against its field, and whether this race
// set one of them. Other laps or fields keep no records.
std::vector<std::string> FrontEnd::bestOfTheRaceLines() const
{
    std::vector<std::string> lines;
    // The assist has a line of its own.
    RaceSetup unassisted = raceSetup;
    unassisted.assist = DrivingAssist::kOff;
    if (!unassisted.isDefault())
        lines.push_back(setupLine(raceSetup));
    if (!raceSetup.isStandard()) {
        lines.emplace_back(kNotStandard);
        return lines;
    }
    if (!records_ || !recorder_)
        return lines;
    const auto best = records_->recordFor(Simulation::trackName(trackNum), Simulation::shipModel(shipNum),
                                          RaceSetup::difficultyWord(raceSetup.difficulty));
    if (!best)
        return lines;
    lines.push_back(formatted("Your best here: lap %.2f s, race %.2f s, place %d", best->bestLapSeconds,
                              best->bestRaceSeconds, best->bestPlacing));
    if (recorder_->setRecord().value_or(false))
        lines.push_back("New record!");
    return lines;
}

std::optional<FrontEndMenu::Key> FrontEnd::menuKey(int32_t key)
{
    switch (key) {
    case SDLK_UP:
        return FrontEndMenu::Key::kUp;
    case SDLK_DOWN:
        return FrontEndMenu::Key::kDown;
    case SDLK_LEFT:
        return FrontEndMenu::Key::kLeft;
    case SDLK_RIGHT:
        return FrontEndMenu::Key::kRight;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return FrontEndMenu::Key::kReturn;
    default:
        return std::nullopt;
    }
}
