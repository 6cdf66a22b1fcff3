#pragma once

#include "frontend/FrontEndMenu.h"
#include "frontend/FrontEndOverlay.h"
#include "frontend/OptionsEditor.h"
#include "frontend/QualityChooser.h"
#include "game/RaceSetup.h"

class RaceRecorder;
class RecordsStore;
class ReplayLibrary;
class ReplayPlayer;
class ReplayRecorder;
class Simulation;
class GhostShip;
class Gamepad;
class SettingsStore;

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The front end around the race: it owns the menu's flow and its drawing,
// builds each race into the scene (an attract race the computer drives behind
// the title, the player's race on the chosen track and ship), freezes a
// paused race and shows the results once the player has finished. The race
// itself is the same simulation as ever; only whole races are swapped.
class FrontEnd {
public:
    // A watched race runs this many ticks for each one while Tab is held,
    // and this many while Backspace is held.
    static constexpr int32_t kFastTicks = 4;
    static constexpr int32_t kFasterTicks = 16;

    // Front end for a window of the given size; `simulationType` is the
    // simulation the info dictionary names; `playerAutopilot` lets the computer
    // drive the player's races too; `restartTicks` is called whenever the
    // update ticks must be counted afresh (a new race, the end of a pause).
    FrontEnd(int windowWidth, int windowHeight, std::string simulationType, bool playerAutopilot,
             std::function<void()> restartTicks);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Shows the player's records from `records` and counts each player race
    // afresh with `recorder`; both outlive the front end.
    void keepRecords(const RecordsStore& records, RaceRecorder& recorder);
    // Lets the options screen change and save `settings`, and remap
    // `gamepad`'s buttons; both outlive the front end.
    void keepSettings(SettingsStore& settings, Gamepad& gamepad);
    // Keeps every race the player finishes in `replays`, drives a ghost from
    // its best ones and plays them from the Records screen; it outlives the front end.
    void keepReplays(ReplayLibrary& replays);
    // Before start(), once the window names its renderer (GL_RENDERER): keeps
    // the preset, or measures one on the attract races, as
    // QualityChooser::planFor says; `presetOnCommandLine` when --quality chose one.
    void chooseQuality(const std::string& renderer, bool presetOnCommandLine);
    // A pass of the loop has shown its frame, `seconds` after the last one:
    // timed while a preset is measured on the race behind the menus.
    void frameShown(double seconds);
    // Builds the first attract race behind the title.
    void start();
    // A gamepad's Start: pauses a running race, resumes a paused one.
    void pauseOrResume();
    // One key event; true when the front end used it, false when it belongs to
    // the race (the driving and function keys during a race).
    bool handleKey(int32_t key, bool down);
    // The gamepad works the menus rather than driving: on every screen but a
    // race driven on screen.
    bool gamepadOnTheMenus() const;
    // A gamepad's move or menu button, as the key it stands for (an arrow,
    // Return or Escape). While a key option waits for a key, only Escape
    // comes from the pad: it keeps the old key.
    void gamepadKey(int32_t key);
    // Update ticks run: false while the race is paused.
    bool ticksRun() const;
    // At the start of a loop pass, before its ticks: shows the results of a
    // race finished a while ago, or starts the next attract race. Never
    // between ticks, which count on the race they started with.
    void beforeTicks();
    // Before every update tick: a watched replay holds its keys.
    void beforeTick() const;
    // After every update tick, before the keys it read are let go: records
    // the player's race (kept once finished) and checks a watched one.
    void tickRead();
    // After every update tick: notices the finish of the race on screen.
    void afterTick();
    // A race from the Records screen is being watched: it counts for no record.
    bool watching() const { return watched_ != nullptr; }
    // Update ticks for every one the clock asks for: 1, or while a watched
    // race is fast-forwarded kFastTicks or kFasterTicks.
    int32_t tickFactor() const;
    // Draws the screen over the rendered scene.
    void draw();
    // The same, the ship screen's model turned as it is `seconds` after the start.
    void draw(double seconds);

    // The menu's state, for the tests.
    const FrontEndMenu& menu() const { return menu_; }
    // The results screen's facts once the player's race has been finished, for the tests.
    const std::optional<RaceResults>& results() const { return facts_.results; }
    // The Records screen's lines: one per record, the highlighted one marked,
    // then how the last one watched went, if one was.
    std::vector<std::string> recordLines() const;
    // The lines over a watched replay: "REPLAY", its driver, the keys that
    // speed it up and, once its last recorded tick has run, how it went;
    // none while no replay is watched.
    std::vector<std::string> replayLines() const;

private:
    void act(FrontEndMenu::Action action);
    void changeOption(FrontEndMenu::Action action);
    bool bindKey(int32_t key);
    void startAttractRace();
    void rebuildAttractRace();
    void forgetMeasuredQuality();
    void drawWith(RenderQuality quality);
    void keepMeasuredQuality(RenderQuality quality);
    void startPlayerRace();
    void watchReplay();
    void stopWatching(bool toTheEnd);
    bool fastForwardKey(int32_t key, bool down);
    void showGhost();
    static Simulation* currentRace();
    void buildRace(int track, int model, bool driveByComputer, const RaceSetup& setup);
    RaceSetup chosenSetup() const;
    // The player has a record on some track already.
    void settleDrivingAssist();
    bool playerHasRecords() const;
    void showTheDisplayOnlyWhileRacing();
    void makeTheDisplayReadable() const;
    static std::string fireHint();
    void nameTheWindow();
    void letTheScreenBeHeard() const;
    static std::string windowCaption(FrontEndMenu::Screen screen);
    RaceResults resultsOfTheRace() const;
    void followTheField();
    void showTheField(RaceResults& results) const;
    static FieldLine fieldLine(const FinishingRow& row);
    static std::string computerShipName(int slot);
    std::vector<std::string> bestOfTheRaceLines() const;
    static std::string setupLine(const RaceSetup& setup);
    static std::string assistLine(const RaceSetup& setup);
    static std::optional<FrontEndMenu::Key> menuKey(int32_t key);

    int windowWidth_;
    int windowHeight_;
    std::string simulationType_;
    bool playerAutopilot_;
    std::function<void()> restartTicks_;
    float cameraFov_ = 0.0f;
    FrontEndMenu menu_;
    FrontEndFacts facts_;
    std::unique_ptr<FrontEndOverlay> overlay_;
    std::optional<int32_t> finishedAtTick_;
    FinishingOrder finishingOrder_;  // the race on screen's field, for its results
    std::optional<std::size_t> displayHiddenAt_;  // where the race's display stood among the scene's objects
    std::string caption_;  // the window's title as last set
    const RecordsStore* records_ = nullptr;
    RaceRecorder* recorder_ = nullptr;
    std::unique_ptr<OptionsEditor> options_;
    std::optional<KeyBindings::Action> binding_;  // the action whose key the next press binds
    SettingsStore* settings_ = nullptr;
    ReplayLibrary* replays_ = nullptr;
    std::unique_ptr<ReplayRecorder> recording_;  // the player's race on screen, until it is finished
    std::unique_ptr<ReplayPlayer> watched_;      // the replay on screen, from the Records screen
    std::unique_ptr<GhostShip> ghost_;           // the best race's ship in the race on screen
    std::string recordsMessage_;                 // why the last record could not be watched
    std::unique_ptr<QualityChooser> qualityChooser_;  // only while a software renderer's preset is measured
    std::string renderer_;                            // GL_RENDERER, once chooseQuality() is told it
    std::string watchedDriver_;                  // who drove the watched race
    bool fast_ = false;                          // Tab held while watching
    bool faster_ = false;                        // Backspace held while watching
};
