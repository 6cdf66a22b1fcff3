// The front end's races on the world the build generates: the player's race
// shows the heads-up display in the layout that keeps its lines apart in the
// window at hand, the attract race behind the title does not show it.
#include "frontend/FrontEnd.h"

#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "engine/SimulationRegistry.h"
#include "game/HUD.h"
#include "game/RaceGlobals.h"
#include "game/Simulation.h"
#include "platform/ResourceDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr const char* kSimulationType = "Simulation";

bool displayShown()
{
    const std::vector<SceneNode*> objects = scene->objects();
    return hud && std::find(objects.begin(), objects.end(), hud) != objects.end();
}

void press(FrontEnd& frontEnd, int32_t key)
{
    frontEnd.handleKey(key, true);
    frontEnd.handleKey(key, false);
}

class FrontEndDisplayGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDirectory_ = ResourceDirectory::directory();
        ResourceDirectory::setDirectory(HOVERLINE_WORLD_DIR);
        SimulationRegistry::registerType<Simulation>(kSimulationType);
    }
    void TearDown() override
    {
        scene->setSimulator(nullptr);
        scene->setObjects({});
        scene->reshape({kWindowWidth, kWindowHeight});
        frame = 0;
        ResourceDirectory::setDirectory(previousDirectory_);
    }

    std::string previousDirectory_;
};

// The window the display was made for keeps the display's own layout; a
// smaller one gets the readable scale of the display's own texts.
TEST_F(FrontEndDisplayGLTest, ThePlayersRaceShowsTheDisplayInItsReadableLayout)
{
    struct Case {
        int width, height;
        bool shrinks;
    };
    for (const Case c : {Case{kWindowWidth, kWindowHeight, true}, Case{1280, 1024, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        FrontEnd frontEnd(c.width, c.height, kSimulationType, false, [] {});
        frontEnd.start();
        ASSERT_NE(hud, nullptr);
        EXPECT_FALSE(displayShown()) << "the attract race behind the title";

        for (int choice = 0; choice < 3; ++choice)  // "Race", the track, the ship
            press(frontEnd, SDLK_RETURN);
        ASSERT_EQ(frontEnd.menu().screen(), FrontEndMenu::Screen::kRacing);
        ASSERT_TRUE(displayShown());
        const float readable = HUDModel::readableLayoutScale(float(c.width), float(c.height),
                                                             hud->layoutExtents(scene->camera()->fov()));
        EXPECT_EQ(hud->layoutScale(), readable);
        if (c.shrinks) {
            EXPECT_LT(readable, 1.0f);
        } else {
            EXPECT_EQ(readable, 1.0f);
        }
        scene->setSimulator(nullptr);
    }
}

}  // namespace
