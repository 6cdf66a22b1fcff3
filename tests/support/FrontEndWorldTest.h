#pragma once

#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "engine/SimulationRegistry.h"
#include "frontend/FrontEnd.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "platform/ResourceDirectory.h"
#include "platform/WallClock.h"
#include "profile/RaceRecorder.h"
#include "profile/RecordsStore.h"
#include "profile/SettingsStore.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A front end over the world the build generates, in a 640x480 window, with
// the player's records and settings in a directory of its own: the program's
// start-up as the tests need it, and everything it sets put back afterwards.
class FrontEndWorldTest : public ::testing::Test {
protected:
    static constexpr int kWorldWindowWidth = 640;
    static constexpr int kWorldWindowHeight = 480;

    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        // As the program's entry does.
        SimulationRegistry::registerType<Simulation>("Simulation");
        WallClock::useSimulatedTime([] { return frame / kSimulatedTicksPerSecond; });
        scene->reshape({kWorldWindowWidth, kWorldWindowHeight});
        frame = 0;
    }
    void TearDown() override
    {
        frontEnd_.reset();
        scene->setSimulator(nullptr);
        autopilot = false;
        frame = 0;
        trackNum = 0;
        shipNum = 0;
        pressedKeys.clear();
        keysReadByTick();
        WallClock::useSimulatedTime({});
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    // A front end keeping its records and settings in directory_, not yet
    // started, for a window of the fixture's size or the one given.
    FrontEnd& made(bool playerAutopilot, std::function<void()> tickCountRestarted,
                   int windowWidth = kWorldWindowWidth, int windowHeight = kWorldWindowHeight)
    {
        records_ = std::make_unique<RecordsStore>(directory_.file("records.json"));
        recorder_ = std::make_unique<RaceRecorder>(*records_);
        settings_ = std::make_unique<SettingsStore>(directory_.file("settings.json"));
        frontEnd_ = std::make_unique<FrontEnd>(windowWidth, windowHeight, "Simulation", playerAutopilot,
                                               std::move(tickCountRestarted));
        frontEnd_->keepRecords(*records_, *recorder_);
        frontEnd_->keepSettings(*settings_, gamepad_);
        return *frontEnd_;
    }

    // A key pressed and released, as the event pump hands them over.
    void press(int32_t key)
    {
        frontEnd_->handleKey(key, true);
        frontEnd_->handleKey(key, false);
    }
    // Loop passes of one tick each, in the main loop's order; stops at a
    // pass that runs no ticks (a menu over a paused race).
    void tick(int passes = 1)
    {
        for (int pass = 0; pass < passes; ++pass) {
            frontEnd_->beforeTicks();
            if (!frontEnd_->ticksRun())
                return;
            frontEnd_->beforeTick();
            scene->update();
            frontEnd_->tickRead();
            keysReadByTick();
            if (!frontEnd_->watching())
                recorder_->update(*scene->simulator());
            frontEnd_->afterTick();
        }
    }

    TempDirectory directory_;
    std::unique_ptr<RecordsStore> records_;
    std::unique_ptr<RaceRecorder> recorder_;
    std::unique_ptr<SettingsStore> settings_;
    Gamepad gamepad_;
    std::unique_ptr<FrontEnd> frontEnd_;

private:
    static constexpr double kSimulatedTicksPerSecond = 60.0;
    std::string previousDirectory_;
};
