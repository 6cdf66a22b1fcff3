// The heads-up display against a real GL context: its fonts and their fatal
// errors, the message slot it creates, the lap times and finishing placing it
// keeps, the racers it counts, where its lines land in the window, the
// finishing line at its depth, the readable layout of smaller and larger
// windows, and the countdown's depths and sounds frame by frame. Texts are read through the display's own formatting (checked without
// a window in HUDModelTest); here the pixels show where they are drawn.
#include "effects/FireParticlesystem.h"
#include "engine/EngineGlobals.h"
#include "engine/Scene.h"
#include "game/Enemyship.h"
#include "game/HUD.h"
#include "game/Playership.h"
#include "game/RaceGlobals.h"
#include "octree/OctreeBuilder.h"
#include "platform/GLEntryPoints.h"
#include "platform/MessageSlot.h"
#include "platform/Preferences.h"
#include "platform/Screenshot.h"
#include "platform/SoundPlayer.h"
#include "platform/WallClock.h"
#include "support/GLQueries.h"
#include "support/PixelBoxes.h"
#include "support/PngFixtures.h"
#include "support/TempResourceDirectory.h"
#include "support/UnusableFonts.h"

#include <FTGL/ftgl.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr int kFatalExitStatus = 1;
constexpr const char* kTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The camera's default vertical field of view, degrees.
constexpr double kFovDegrees = 45.0;
// Eye-space depth of the finishing line, world units.
constexpr double kFinishDepth = 1000.0;
// Extruded text as the display sets it up.
constexpr unsigned kExtrudedFaceSize = 144;
constexpr unsigned kFontResolutionDpi = 72;
constexpr float kExtrusionDepth = 30.0f;
// Update ticks each countdown entry is shown for, and the whole countdown.
constexpr int kTicksPerEntry = 60;
constexpr int kWholeCountdownTicks = 4 * kTicksPerEntry;

// A pixel counts as drawn when a channel exceeds this over the black clear
// colour: the grey 2D letters are far brighter, the 3D letters, lit by the
// ambient light alone, only just.
constexpr int kDrawnLevel = 8;
// Whole-pixel slack for rasterisation and glyph overshoot.
constexpr int kPixelTolerance = 3;
// A line's first lit column lies right of its anchor by the first glyph's
// side bearing, a few pixels at the 64-pixel face.
constexpr int kMaxSideBearing = 8;
constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------ pixels

using PixelBoxes::changedBetween;
using PixelBoxes::clearOfEachOther;
using PixelBoxes::Extent;
using PixelBoxes::pixelAt;
using PixelBoxes::Rect;

// The pixels begin at the anchor column `x`, after the first glyph's bearing.
bool startsAt(const Extent& e, int x)
{
    return e.minX >= x && e.minX <= x + kMaxSideBearing;
}

bool drawn(const Screenshot& shot, int x, int y)
{
    const uint8_t* p = pixelAt(shot, x, y);
    return p[0] > kDrawnLevel || p[1] > kDrawnLevel || p[2] > kDrawnLevel;
}

// The drawn pixels of `shot` inside `region`.
Extent drawnIn(const Screenshot& shot, Rect region)
{
    Extent extent;
    for (int y = region.y0; y < region.y1; ++y)
        for (int x = region.x0; x < region.x1; ++x)
            if (drawn(shot, x, y))
                extent.add(x, y);
    return extent;
}

constexpr Rect kWholeWindow = {0, 0, kWindowWidth, kWindowHeight};
// Halves split where no line of the 640×480 layout crosses: the lap table
// (x from 20) stays left of x = 320 and the position (x from 330) right of it;
// the speed and power-up lines (baseline 20) stay below y = 200 and the lap
// table (lowest baseline 220) above it.
constexpr Rect kLeftTop = {0, 200, 320, kWindowHeight};
constexpr Rect kRightTop = {320, 200, kWindowWidth, kWindowHeight};
constexpr Rect kBottom = {0, 0, kWindowWidth, 200};
// Between the speed line and the position, right of the short lap labels:
// only the 3D text reaches here while the race has not started.
constexpr Rect kMiddle = {100, 100, kWindowWidth, 395};

// Writes `shot` as name.png into $HOVERLINE_SCREENSHOT_DIR when that is set,
// for a person to look at; otherwise does nothing.
void keepForAPerson(const Screenshot& shot, const std::string& name)
{
    if (const char* directory = std::getenv("HOVERLINE_SCREENSHOT_DIR"))
        shot.writePng((std::filesystem::path(directory) / (name + ".png")).string());
}

// ------------------------------------------------------------ sounds

// A WAV of silence, 8 kHz mono 8-bit, `samples` long.
std::vector<uint8_t> silentWav(uint32_t samples)
{
    std::vector<uint8_t> bytes;
    auto text = [&](const char* s) { bytes.insert(bytes.end(), s, s + 4); };
    auto le32 = [&](uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(v >> shift));
    };
    auto le16 = [&](uint16_t v) { bytes.push_back(uint8_t(v)), bytes.push_back(uint8_t(v >> 8)); };
    constexpr uint32_t kRate = 8000;
    text("RIFF"), le32(36 + samples), text("WAVE"), text("fmt "), le32(16);
    le16(1), le16(1), le32(kRate), le32(kRate), le16(1), le16(8);
    text("data"), le32(samples);
    bytes.insert(bytes.end(), samples, uint8_t(128));
    return bytes;
}

// The sounds the display plays, each over a second long (so it still plays
// when looked for) and of its own length (so the mixer's chunk tells it).
const std::vector<std::string> kSoundNames = {"two", "one", "go", "crowd", "three"};

// Tells which sounds SoundPlayer started, by asking the mixer what its
// channels play. Each look stops them all, so the next look sees only new ones.
class SoundWatch {
public:
    // Opens the player on `directory`, which holds the WAVs of kSoundNames.
    explicit SoundWatch(const std::filesystem::path& directory)
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        SoundPlayer::open();
        for (const std::string& name : kSoundNames) {
            Mix_Chunk* chunk = Mix_LoadWAV((directory / (name + ".wav")).c_str());
            if (chunk) {
                names_[chunk->alen] = name;
                Mix_FreeChunk(chunk);
            }
        }
        Mix_HaltChannel(-1);
    }
    ~SoundWatch() { Mix_HaltChannel(-1); }
    SoundWatch(const SoundWatch&) = delete;
    SoundWatch& operator=(const SoundWatch&) = delete;

    // Every sound name was loaded by the player.
    bool ready() const { return names_.size() == kSoundNames.size(); }

    // The sounds started since the last call, space-separated in channel order.
    std::string takeStarted()
    {
        std::string started;
        const int channels = Mix_AllocateChannels(-1);
        for (int channel = 0; channel < channels; ++channel) {
            if (!Mix_Playing(channel))
                continue;
            const auto found = names_.find(Mix_GetChunk(channel)->alen);
            started += (started.empty() ? "" : " ") + (found == names_.end() ? "?" : found->second);
        }
        Mix_HaltChannel(-1);
        return started;
    }

private:
    std::map<Uint32, std::string> names_;
};

// ------------------------------------------------------------ meshes

// One triangle: the display never looks at a ship's shape.
TriangleMesh triangle()
{
    TriangleMesh mesh;
    mesh.vertices = {{{-0.5f, 0, 1}, {0, 1, 0}, {0, 0}}, {{0.5f, 0, 1}, {0, 1, 0}, {0, 0}},
                     {{0, 0, -1}, {0, 1, 0}, {0, 0}}};
    mesh.faces = {{0, 1, 2}};
    return mesh;
}

// ------------------------------------------------------------ fixture

class HUDGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(kTestFont, resources.path() / "Arial.ttf");
        resources.write("hoverbug.octree", buildOctree(triangle()));
        resources.write("hoverbug_collision.octree", buildOctree(triangle()));
        resources.write("enemy.octree", buildOctree(triangle()));
        for (std::size_t i = 0; i < kSoundNames.size(); ++i)
            resources.write(kSoundNames[i] + ".wav", silentWav(uint32_t(8000 + 800 * i)));
        writeFireSprite();

        WallClock::useSimulatedTime([this] { return clockSeconds; });
        scene->setObjects({});
        scene->camera()->setFov(float(kFovDegrees));
        scene->reshape({kWindowWidth, kWindowHeight});
        glClearColor(0, 0, 0, 0);

        player = std::make_unique<Playership>("hoverbug");
        ship = player.get();
        enemies.clear();
        fire = nullptr;
        globalPrefs.displayFPS = false;
    }

    void TearDown() override
    {
        ship = nullptr;
        enemies.clear();
        fire = nullptr;
        tmpMsg.reset();
        globalPrefs.displayFPS = false;
        fps = 0.0f;
        WallClock::useSimulatedTime({});
    }

    void writeFireSprite()
    {
        constexpr uint32_t kSpriteSize = 4;
        resources.writePng("fire_sprite", PngFixtures::makeImage(PngFixtures::Layout::kRgb8, kSpriteSize, kSpriteSize,
                                                                 [](uint32_t, uint32_t, uint32_t) { return uint8_t(200); }));
    }

    // One frame of the display alone over a black window, read back.
    static Screenshot drawFrame(HUD& display)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        display.render();
        return Screenshot::readBackBuffer(kWindowWidth, kWindowHeight);
    }

    // The countdown runs once per process; tests of the 2D lines let it run
    // out first so that its big 3D numbers do not cover them. One frame drawn
    // after the countdown's last tick ends it.
    static void runCountdownOut(HUD& display)
    {
        const int32_t before = frame;
        frame = kWholeCountdownTicks + 1;
        drawFrame(display);
        frame = before;
        ASSERT_LT(HUD::countdownState().index, 0);
    }

    // Sets the player's round and reports it, as the ship does.
    void advanceTo(HUD& display, int16_t round, double atSeconds)
    {
        clockSeconds = atSeconds;
        player->setRound(round);
        display.advanceRound();
    }

    // The three lap rows the display draws now.
    std::array<std::string, 3> lapRows(const HUD& display) const
    {
        const WallTime now = WallClock::now();
        return {HUDModel::lapText(1, player->round(), display.dateArray(), now),
                HUDModel::lapText(2, player->round(), display.dateArray(), now),
                HUDModel::lapText(3, player->round(), display.dateArray(), now)};
    }

    TempResourceDirectory resources;
    double clockSeconds = 1000.0;
    std::unique_ptr<Playership> player;
};

// ------------------------------------------------------------ set-up

TEST_F(HUDGLTest, CreatesTheMessageSlotWithAnOldText)
{
    tmpMsg.reset();
    postMessage("lost");  // no slot yet: nothing happens
    EXPECT_EQ(tmpMsg, nullptr);

    const HUD display;
    ASSERT_NE(tmpMsg, nullptr);
    EXPECT_EQ(tmpMsg->text, "MUAHHAHAA");
    EXPECT_EQ(tmpMsg->postedAt.seconds, WallClock::distantPast().seconds);
    EXPECT_TRUE(display.dateArray().empty());
    EXPECT_EQ(display.countdown(), (std::array<std::string, 4>{"GO!", "1", "2", "3"}));
    EXPECT_EQ(display.enemyCount(), 0);
    EXPECT_EQ(display.endsieg(), 0);

    clockSeconds = 1234.5;
    postMessage("Wrong Way!");
    EXPECT_EQ(tmpMsg->text, "Wrong Way!");
    EXPECT_EQ(tmpMsg->postedAt.seconds, 1234.5);
}

TEST_F(HUDGLTest, UnusableFontIsFatal)
{
    for (const UnusableFonts::Case& c : UnusableFonts::cases()) {
        UnusableFonts::install(c, resources);
        EXPECT_EXIT(HUD(), ::testing::ExitedWithCode(kFatalExitStatus), c.message) << c.name;
    }
}

// ------------------------------------------------------------ standing

TEST_F(HUDGLTest, LapTableFollowsAdvanceRoundOnTheSimulatedClock)
{
    HUD display;
    using Rows = std::array<std::string, 3>;
    EXPECT_EQ(lapRows(display), (Rows{"1:", "2:", "3:"})) << "r = 0";

    advanceTo(display, 1, 1003.0);
    advanceTo(display, 2, 1033.5);
    clockSeconds = 1040.26;
    EXPECT_EQ(lapRows(display), (Rows{"1: 30.5", "2: 6.8", "3:"})) << "r = 2";

    advanceTo(display, 3, 1064.0);
    advanceTo(display, 4, 1095.2);
    clockSeconds = 1300.0;
    EXPECT_EQ(lapRows(display), (Rows{"1: 30.5", "2: 30.5", "3: 31.2"})) << "r = 4, long after";
    const std::vector<double> expected = {1003.0, 1033.5, 1064.0, 1095.2};
    ASSERT_EQ(display.dateArray().size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(display.dateArray()[k].seconds, expected[k]) << "entry " << k;
}

TEST_F(HUDGLTest, AdvanceRoundStoresThePlacingAndCheersOnlyAtTheFinish)
{
    SoundWatch sounds(resources.path());
    ASSERT_TRUE(sounds.ready());
    HUD display;
    struct Step {
        int16_t round;
        int16_t placing;
        std::size_t times;
        int16_t endsieg;
        const char* sound;
    };
    const Step steps[] = {
        {1, 9, 1, 0, ""}, {2, 5, 2, 0, ""}, {3, 4, 3, 0, ""}, {4, 3, 4, 3, "crowd"},
    };
    for (const Step& s : steps) {
        player->setPlacing(s.placing);
        advanceTo(display, s.round, 1000.0 + 30.0 * s.round);
        EXPECT_EQ(display.dateArray().size(), s.times) << "round " << s.round;
        EXPECT_EQ(display.dateArray().back().seconds, 1000.0 + 30.0 * s.round) << "round " << s.round;
        EXPECT_EQ(display.endsieg(), s.endsieg) << "round " << s.round;
        EXPECT_EQ(sounds.takeStarted(), s.sound) << "round " << s.round;
    }
    // The placing at the crossing stays, whatever happens afterwards.
    player->setPlacing(7);
    display.update();
    drawFrame(display);
    EXPECT_EQ(display.endsieg(), 3);
}

TEST_F(HUDGLTest, EnemyCountIsTheEnabledEnemiesPlusThePlayer)
{
    const Enemyship model("enemy");
    std::vector<std::unique_ptr<Enemyship>> fleet;
    for (int i = 0; i < 8; ++i)
        fleet.push_back(std::make_unique<Enemyship>(model));
    struct Case {
        int enemies;
        int disabled;
        int16_t count;
    };
    const Case cases[] = {{0, 0, 1}, {4, 1, 4}, {4, 0, 5}, {8, 0, 9}, {8, 3, 6}, {8, 8, 1}};
    HUD display;
    player->setPlacing(2);
    for (const Case& c : cases) {
        enemies.clear();
        for (int i = 0; i < c.enemies; ++i) {
            fleet[std::size_t(i)]->setEnabled(i >= c.disabled);
            enemies.push_back(fleet[std::size_t(i)].get());
        }
        display.update();
        EXPECT_EQ(display.enemyCount(), c.count) << c.enemies << " enemies, " << c.disabled << " disabled";
        if (c.enemies == 4 && c.disabled == 1) {
            EXPECT_EQ(HUDModel::positionText(player->placing(), display.enemyCount()), "Pos 2 of 4");
        }
    }
}

// ------------------------------------------------------------ where the 2D lines land

TEST_F(HUDGLTest, BeforeTheStartOnlyTheLapTableAndPositionShow)
{
    HUD display;
    runCountdownOut(display);
    display.update();
    const Screenshot shot = drawFrame(display);

    const Extent table = drawnIn(shot, kLeftTop);
    const Extent position = drawnIn(shot, kRightTop);
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(startsAt(table, 20)) << "lap table: " << table;
    EXPECT_GE(table.minY, 220 - 20) << "lowest row, descenders allowed: " << table;
    EXPECT_GE(table.maxY, 410 + 30) << "the header's capitals: " << table;
    ASSERT_FALSE(position.empty());
    EXPECT_TRUE(startsAt(position, 330)) << "position: " << position;
    EXPECT_NEAR(position.minY, 410, kPixelTolerance) << "position has no descenders: " << position;

    EXPECT_TRUE(drawnIn(shot, kBottom).empty()) << "no speed, no power-up: " << drawnIn(shot, kBottom);
    EXPECT_TRUE(drawnIn(shot, kMiddle).empty()) << "no message, no countdown: " << drawnIn(shot, kMiddle);
}

TEST_F(HUDGLTest, EachOptionalLineLandsAtItsPlace)
{
    HUD display;
    runCountdownOut(display);
    FireParticlesystem exhaust(0);
    exhaust.setSize(2.04f);
    fire = &exhaust;
    struct Case {
        const char* name;
        std::function<void()> change;
        Rect looked;   // where changes are looked for
        Rect within;   // where every change must lie
        int startX;    // the line's left end, or −1 for a centred line
    };
    const Case cases[] = {
        // Racing also starts lap 1's clock in the table, so only the bottom is looked at.
        {"speed, bottom right, once racing", [&] { advanceTo(display, 1, clockSeconds); }, kBottom,
         {268, 0, kWindowWidth, 100}, 270},
        {"power-up, bottom left",
         [&] {
             player->setHasPowerup(true);
             player->setPowerupType(kMines);
         },
         kWholeWindow, {18, 0, kWindowWidth, 100}, 20},
        {"frame rate, top centre",
         [&] {
             globalPrefs.displayFPS = true;
             fps = 60.0f;
         },
         kWholeWindow, {218, 395, kWindowWidth, kWindowHeight}, 220},
        {"message, window centre", [&] { postMessage("Wrong Way!"); }, kWholeWindow,
         {0, 170, kWindowWidth, 310}, -1},
    };
    for (const Case& c : cases) {
        player->setRound(0);
        player->setHasPowerup(false);
        globalPrefs.displayFPS = false;
        tmpMsg->postedAt = WallClock::distantPast();
        const Screenshot before = drawFrame(display);
        c.change();
        const Screenshot after = drawFrame(display);

        const Extent changed = changedBetween(before, after, c.looked);
        ASSERT_FALSE(changed.empty()) << c.name;
        EXPECT_GE(changed.minX, c.within.x0) << c.name << ": " << changed;
        EXPECT_GE(changed.minY, c.within.y0) << c.name << ": " << changed;
        EXPECT_LT(changed.maxX, c.within.x1) << c.name << ": " << changed;
        EXPECT_LT(changed.maxY, c.within.y1) << c.name << ": " << changed;
        if (c.startX < 0) {
            EXPECT_NEAR((changed.minX + changed.maxX) / 2, kWindowWidth / 2, 2 * kPixelTolerance) << c.name;
        } else {
            EXPECT_TRUE(startsAt(changed, c.startX)) << c.name << ": " << changed;
        }
    }
    EXPECT_TRUE(drawnIn(drawFrame(display), {0, 0, 260, 200}).empty()) << "the speed alone: nothing bottom left";
}

TEST_F(HUDGLTest, AllLinesTogetherDuringTheSecondLap)
{
    HUD display;
    runCountdownOut(display);
    FireParticlesystem exhaust(0);
    exhaust.setSize(1.5f);
    fire = &exhaust;
    advanceTo(display, 1, 1000.0);
    advanceTo(display, 2, 1031.4);
    player->setPlacing(3);
    player->setHasPowerup(true);
    player->setPowerupType(kMissile);
    globalPrefs.displayFPS = true;
    fps = 59.5f;
    enemies.clear();
    display.update();
    clockSeconds = 1040.0;
    postMessage("Wrong Way!");

    const Screenshot shot = drawFrame(display);
    keepForAPerson(shot, "hud-second-lap");
    // Right of the lap rows and between the top and bottom lines only the message lies.
    constexpr Rect kMessageOnly = {260, 190, 400, 300};
    for (const Rect part : {kLeftTop, kRightTop, kBottom, kMessageOnly})
        EXPECT_FALSE(drawnIn(shot, part).empty()) << "x " << part.x0 << ", y " << part.y0;
    const Extent all = drawnIn(shot, kWholeWindow);
    EXPECT_LT(all.count, kWindowWidth * kWindowHeight / 3) << "text, not a filled window: " << all;
}

TEST_F(HUDGLTest, PowerupOutsideTheSevenTypesDrawsNothing)
{
    HUD display;
    runCountdownOut(display);
    const Screenshot none = drawFrame(display);
    player->setHasPowerup(true);
    for (const WeaponType type : {WeaponType(7), WeaponType(-1)}) {
        player->setPowerupType(type);
        EXPECT_TRUE(changedBetween(none, drawFrame(display), kWholeWindow).empty()) << "type " << type;
    }
    player->setPowerupType(kSpeedup);
    EXPECT_FALSE(drawnIn(drawFrame(display), kBottom).empty()) << "a known type does draw";
}

TEST_F(HUDGLTest, MessageShowsForLessThanOneSecondOfWallClock)
{
    HUD display;
    runCountdownOut(display);
    const Screenshot empty = drawFrame(display);
    EXPECT_TRUE(drawnIn(empty, kMiddle).empty()) << "the slot's first text never shows";

    clockSeconds = 2000.0;
    postMessage("Wrong Way!");
    struct Case {
        double now;
        bool shown;
    };
    for (const Case c : {Case{2000.0, true}, Case{2000.99, true}, Case{2001.0, false}, Case{2005.0, false}}) {
        clockSeconds = c.now;
        const Extent message = changedBetween(empty, drawFrame(display), kWholeWindow);
        EXPECT_EQ(!message.empty(), c.shown) << c.now - 2000.0 << " s after posting: " << message;
    }
}

// ------------------------------------------------------------ the readable layout

// The game's own font (Arial.ttf links to it when installed), narrower than
// the fixture's DejaVu Sans.
constexpr const char* kGameFont = "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf";
// A line of the 64-pixel face, capitals to descenders, is less tall than this.
constexpr int kLineHeight = 80;

// An offscreen window of another size, the test window's size restored after it.
class OffscreenWindow : public PixelBoxes::OffscreenWindow {
public:
    OffscreenWindow(int w, int h) : PixelBoxes::OffscreenWindow(w, h, kWindowWidth, kWindowHeight) {}

    // One frame of the display alone over black, read back.
    Screenshot draw(HUD& display) const
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        display.render();
        return readBack();
    }
};

// The drawn pixels of `shot` split at the window's middle row and at column
// `splitX`: below the middle, and above it left and right of the column.
struct Split {
    Extent below, aboveLeft, aboveRight;
};

Split splitAt(const Screenshot& shot, int splitX)
{
    Split split;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (drawn(shot, x, y))
                (y < shot.height / 2 ? split.below : x < splitX ? split.aboveLeft : split.aboveRight).add(x, y);
    return split;
}

// Every pair of the named boxes is the layout's clearance at `scale` apart,
// less the glyphs' overshoot of their measured boxes; each box found.
void expectPairwiseClear(const std::vector<std::pair<std::string, Extent>>& lines, float scale,
                         const std::string& where)
{
    const int gap = int(HUDModel::layoutClearance(scale)) - kPixelTolerance;
    for (const auto& [name, extent] : lines)
        EXPECT_FALSE(extent.empty()) << where << ": " << name << " not drawn";
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j)
            EXPECT_TRUE(clearOfEachOther(lines[i].second, lines[j].second, gap))
                << where << ": " << lines[i].first << " (" << lines[i].second << ") meets " << lines[j].first << " ("
                << lines[j].second << ")";
}

// Every line at once, each at its longest, in windows smaller and larger
// than the one the layout was made for, with the fixture's wide font and
// the game's narrow one: the display shrinks by the readable scale and no
// two lines' drawn pixels meet. Each line's box is what changes when it
// alone is switched off; the lines that are always there (lap table,
// position, speed) are told apart by where they stand: the speed below the
// window's middle, the position from its anchor rightwards.
TEST_F(HUDGLTest, ReadableLayoutKeepsEveryLineClearOfTheOthers)
{
    const Enemyship model("enemy");
    std::vector<std::unique_ptr<Enemyship>> fleet;
    for (int i = 0; i < 8; ++i) {
        fleet.push_back(std::make_unique<Enemyship>(model));
        enemies.push_back(fleet.back().get());
    }
    FireParticlesystem exhaust(0);
    exhaust.setSize(999.9f / 45.0f);
    fire = &exhaust;
    struct Font {
        const char* name;
        const char* path;
    };
    struct Size {
        int width, height;
    };
    for (const Font font : {Font{"dejavu", kTestFont}, Font{"narrow", kGameFont}}) {
        std::filesystem::copy_file(font.path, resources.path() / "Arial.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        for (const Size size : {Size{640, 480}, Size{800, 600}, Size{1024, 768}, Size{1920, 1080}}) {
            const std::string where =
                std::string(font.name) + "-" + std::to_string(size.width) + "x" + std::to_string(size.height);
            SCOPED_TRACE(where);
            HUD display;  // a race of its own: its lap times start afresh
            runCountdownOut(display);
            const OffscreenWindow window(size.width, size.height);
            ASSERT_TRUE(window.complete());
            const float scale = HUDModel::readableLayoutScale(float(size.width), float(size.height),
                                                              display.layoutExtents(float(kFovDegrees)));
            display.setLayoutScale(scale);
            EXPECT_EQ(display.layoutScale(), scale);
            if (size.width == 1920) {
                EXPECT_EQ(scale, 1.0f) << "a large window keeps the display's own layout";
            } else {
                EXPECT_LT(scale, 1.0f) << "a small window shrinks it";
            }
            // The position line's anchor in window pixels: where the split runs.
            const int positionX = int(std::floor(float(size.width) - 310.0f * scale));

            // Lap 2 of 30 s and more, ninth of nine, the longest power-up.
            advanceTo(display, 1, 1000.0);
            advanceTo(display, 2, 1130.4);
            clockSeconds = 1254.3;
            player->setPlacing(9);
            display.update();
            player->setHasPowerup(true);
            player->setPowerupType(kQuakeDisruptor);
            globalPrefs.displayFPS = true;
            fps = 999.9f;
            postMessage("Eliminated Enemy!");

            const Screenshot all = window.draw(display);
            keepForAPerson(all, "hud-readable-" + where);
            player->setHasPowerup(false);
            const Extent powerup = changedBetween(all, window.draw(display), {0, 0, size.width, size.height});
            player->setHasPowerup(true);
            globalPrefs.displayFPS = false;
            const Extent frameRate = changedBetween(all, window.draw(display), {0, 0, size.width, size.height});
            globalPrefs.displayFPS = true;
            tmpMsg->postedAt = WallClock::distantPast();
            const Extent message = changedBetween(all, window.draw(display), {0, 0, size.width, size.height});
            player->setHasPowerup(false);
            globalPrefs.displayFPS = false;
            const Split always = splitAt(window.draw(display), positionX);

            EXPECT_LT(always.below.maxY - always.below.minY, kLineHeight) << "the speed alone: " << always.below;
            EXPECT_LT(always.aboveRight.maxY - always.aboveRight.minY, kLineHeight)
                << "the position alone: " << always.aboveRight;
            EXPECT_TRUE(startsAt(always.aboveRight, positionX)) << always.aboveRight;
            expectPairwiseClear({{"lap table", always.aboveLeft},
                                 {"position", always.aboveRight},
                                 {"speed", always.below},
                                 {"power-up", powerup},
                                 {"frame rate", frameRate},
                                 {"message", message}},
                                scale, where);

            // Lap 3 running until the finish reads as the finished table: the
            // finish adds the 3D line alone.
            advanceTo(display, 3, 1378.2);
            clockSeconds = 1502.1;
            player->setHasPowerup(true);
            const Screenshot racing = window.draw(display);
            const Split table = splitAt(racing, positionX);
            advanceTo(display, 4, 1502.1);
            const Screenshot finished = window.draw(display);
            keepForAPerson(finished, "hud-readable-finished-" + where);
            const Extent finishingLine = changedBetween(racing, finished, {0, 0, size.width, size.height});
            player->setHasPowerup(false);
            const Extent powerupAtTheEnd = changedBetween(finished, window.draw(display), {0, 0, size.width, size.height});
            expectPairwiseClear({{"lap table", table.aboveLeft},
                                 {"finishing line", finishingLine},
                                 {"power-up", powerupAtTheEnd}},
                                scale, where + ", finished");
        }
    }
}

// The default scale is the layout as specified: the same pixels as the
// lines drawn by hand at their points in a window-sized projection.
TEST_F(HUDGLTest, DefaultScaleDrawsTheSpecifiedLayoutPixelForPixel)
{
    HUD display;
    runCountdownOut(display);
    FireParticlesystem exhaust(0);
    exhaust.setSize(2.04f);
    fire = &exhaust;
    advanceTo(display, 1, 1000.0);
    advanceTo(display, 2, 1031.4);
    clockSeconds = 1040.0;
    player->setPlacing(3);
    player->setHasPowerup(true);
    player->setPowerupType(kQuakeDisruptor);
    globalPrefs.displayFPS = true;
    fps = 59.5f;
    display.update();
    postMessage("Wrong Way!");
    EXPECT_EQ(display.layoutScale(), 1.0f);
    const Screenshot byDefault = drawFrame(display);

    FTGLTextureFont face(kTestFont);
    face.FaceSize(64, kFontResolutionDpi);
    float llx, lly, llz, urx, ury, urz;
    face.BBox("Wrong Way!", llx, lly, llz, urx, ury, urz);
    const WallTime now = WallClock::now();
    const std::vector<std::pair<std::string, HUDModel::WindowPoint>> lines = {
        {"Laps:", HUDModel::lapTablePoint(0, kWindowHeight)},
        {HUDModel::lapText(1, 2, display.dateArray(), now), HUDModel::lapTablePoint(1, kWindowHeight)},
        {HUDModel::lapText(2, 2, display.dateArray(), now), HUDModel::lapTablePoint(2, kWindowHeight)},
        {"3:", HUDModel::lapTablePoint(3, kWindowHeight)},
        {"Pos 3 of 1", HUDModel::positionPoint(kWindowWidth, kWindowHeight)},
        {"Speed: 91.8", HUDModel::speedPoint(kWindowWidth)},
        {"QUAKE DISRUPTOR available!", HUDModel::powerupPoint()},
        {"FPS: 59.5", HUDModel::frameRatePoint(kWindowWidth, kWindowHeight)},
        {"Wrong Way!", HUDModel::messagePoint(kWindowWidth, kWindowHeight, urx - llx, ury - lly)},
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, kWindowWidth, 0.0, kWindowHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    for (const auto& [text, point] : lines)
        renderString(text, point.x, point.y);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const Screenshot byHand = Screenshot::readBackBuffer(kWindowWidth, kWindowHeight);

    EXPECT_FALSE(drawnIn(byDefault, kWholeWindow).empty());
    EXPECT_TRUE(changedBetween(byDefault, byHand, kWholeWindow).empty())
        << changedBetween(byDefault, byHand, kWholeWindow);
    display.setLayoutScale(1.0f);
    EXPECT_TRUE(changedBetween(byDefault, drawFrame(display), kWholeWindow).empty()) << "1 set is 1 by default";
    display.setLayoutScale(0.5f);
    EXPECT_FALSE(changedBetween(byDefault, drawFrame(display), kWholeWindow).empty()) << "and another scale is not";
}

// The GL state a frame leaves behind, as far as the display touches it.
struct StateAfterFrame {
    GLint modelviewDepth, projectionDepth, matrixMode;
    std::array<GLfloat, 16> projection;
    bool depthTest, lighting, texturing;

    static StateAfterFrame read()
    {
        StateAfterFrame s;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.texturing = glIsEnabled(GL_TEXTURE_2D);
        return s;
    }
};

TEST_F(HUDGLTest, FramesRestoreTheMatricesAndLeaveDepthTestAndLightingOn)
{
    HUD display;
    runCountdownOut(display);
    while (glGetError() != GL_NO_ERROR) {
    }
    const StateAfterFrame before = StateAfterFrame::read();
    struct Case {
        const char* name;
        int16_t round;
    };
    for (const Case c : {Case{"2D lines only", 0}, Case{"with the finished line", 4}}) {
        player->setRound(c.round);
        glDisable(GL_DEPTH_TEST), glDisable(GL_LIGHTING), glEnable(GL_TEXTURE_2D);
        drawFrame(display);
        const StateAfterFrame after = StateAfterFrame::read();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
        EXPECT_EQ(after.modelviewDepth, before.modelviewDepth) << c.name;
        EXPECT_EQ(after.projectionDepth, before.projectionDepth) << c.name;
        EXPECT_EQ(after.matrixMode, GL_MODELVIEW) << c.name;
        EXPECT_EQ(after.projection, before.projection) << c.name << ": the camera's projection is back";
        EXPECT_TRUE(after.depthTest) << c.name;
        EXPECT_TRUE(after.lighting) << c.name;
        EXPECT_FALSE(after.texturing) << c.name;
    }
}

// ------------------------------------------------------------ 3D text

// The eye-space height `h` at depth `depth` in pixels of the 480-pixel window.
double projectedPixels(double h, double depth)
{
    const double halfView = std::tan(kFovDegrees / 2.0 * kPi / 180.0) * depth;
    return h / halfView * (kWindowHeight / 2.0);
}

// The extruded face as the display sets it up, for measuring expected sizes.
struct ExtrudedFace {
    ExtrudedFace() : font(kTestFont)
    {
        font.FaceSize(kExtrudedFaceSize, kFontResolutionDpi);
        font.Depth(kExtrusionDepth);
        font.CharMap(FT_ENCODING_UNICODE);
    }
    // The top of `text` drawn as the display centres it, eye-space units above the axis.
    float topAboveAxis(const std::string& text)
    {
        float llx, lly, llz, urx, ury, urz;
        font.BBox(text.c_str(), llx, lly, llz, urx, ury, urz);
        return ury / 2.0f;
    }
    FTGLExtrdFont font;
};

TEST_F(HUDGLTest, FinishedRaceShowsThePlacingAtDepth1000OnEveryFrame)
{
    HUD display;
    runCountdownOut(display);
    for (int16_t round = 1; round <= 3; ++round)
        advanceTo(display, round, 1000.0 + round);
    // Lap 3 running until 1100 s reads as it will once finished at 1100 s, so
    // the two frames differ by the 3D line alone.
    clockSeconds = 1100.0;
    player->setPlacing(6);
    const Screenshot racing = drawFrame(display);
    player->setPlacing(2);
    advanceTo(display, 4, 1100.0);
    player->setPlacing(6);  // later placings change the position line, not the finished one

    ExtrudedFace face;
    const double top = kWindowHeight / 2.0 + projectedPixels(face.topAboveAxis("Finished at Pos. 2!"), kFinishDepth);
    for (int frame = 0; frame < 3; ++frame) {
        const Screenshot finished = drawFrame(display);
        keepForAPerson(finished, "hud-finished");
        const Extent line = changedBetween(racing, finished, kWholeWindow);
        ASSERT_FALSE(line.empty()) << "frame " << frame;
        EXPECT_NEAR(line.maxY, top, kPixelTolerance) << "frame " << frame << ": " << line;
        EXPECT_NEAR(line.maxY + line.minY, kWindowHeight, 2 * kPixelTolerance) << "centred on the view axis: " << line;
        EXPECT_EQ(line.maxX, kWindowWidth - 1) << "wider than the window at this depth: " << line;
        EXPECT_EQ(line.minX, 0) << "wider than the window at this depth: " << line;
    }
    EXPECT_EQ(display.endsieg(), 2);
    EXPECT_LT(HUD::countdownState().index, 0) << "the finished line does not restart the countdown";
}

// One rendered frame of the countdown as seen from outside.
struct CountdownFrame {
    int tick = 0;           // update ticks run before it was drawn
    int index = 0;          // entry shown
    int depth = 0;          // eye-space z it is drawn at
    int top = -1;           // highest drawn row in the middle region, −1 for none
    std::string sounds;     // sounds started while drawing it
};

constexpr const char* kTraceTag = "countdown-frame";

// Runs the countdown from its start, drawing one frame after every
// `ticksPerFrame` update ticks, and prints one tagged line per frame. Runs in a
// child process of its own: the countdown runs once per process.
[[noreturn]] void traceCountdown(HUD& display, SoundWatch& sounds, int ticksPerFrame)
{
    const int lastTick = kWholeCountdownTicks + 10 * ticksPerFrame;
    for (frame = ticksPerFrame; frame <= lastTick; frame += ticksPerFrame) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        display.render();
        const HUDModel::CountdownState state = HUD::countdownState();
        const Screenshot shot = Screenshot::readBackBuffer(kWindowWidth, kWindowHeight);
        if (ticksPerFrame == 1 && frame % kTicksPerEntry == kTicksPerEntry / 2)
            keepForAPerson(shot, "hud-countdown-" + std::to_string(frame));
        const Extent middle = drawnIn(shot, kMiddle);
        std::fprintf(stderr, "%s %d %d %d %d [%s]\n", kTraceTag, frame, state.index, state.blah,
                     middle.empty() ? -1 : middle.maxY, sounds.takeStarted().c_str());
    }
    std::fflush(stderr);
    std::exit(0);
}

std::vector<CountdownFrame> parseTrace(const std::string& output)
{
    std::vector<CountdownFrame> frames;
    const std::string format = std::string(kTraceTag) + " %d %d %d %d [%63[^]]]";
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        CountdownFrame f;
        char sounds[64] = "";
        // No sounds leave the brackets empty, and the last field unread.
        if (std::sscanf(line.c_str(), format.c_str(), &f.tick, &f.index, &f.depth, &f.top, sounds) >= 4) {
            f.sounds = sounds;
            frames.push_back(f);
        }
    }
    return frames;
}

// Keeps the child's standard error for the checks after it ended.
class KeepText : public ::testing::MatcherInterface<const std::string&> {
public:
    explicit KeepText(std::string* into) : into_(into) {}
    bool MatchAndExplain(const std::string& text, ::testing::MatchResultListener*) const override
    {
        *into_ = text;
        return true;
    }
    void DescribeTo(std::ostream* out) const override { *out << "any output (checked afterwards)"; }

private:
    std::string* into_;
};

// The countdown is counted in update ticks: a frame drawn after tick t shows
// the entry and depth of the countdown's step t − 1, whatever number of ticks
// ran between two frames, and each entry's sound starts with the first frame
// that shows it. At one tick per frame every depth is drawn once; "GO!" first
// shows after tick 181, the player's first racing tick.
TEST_F(HUDGLTest, CountdownKeepsToTheUpdateTicksAtAnyFrameRate)
{
    const std::array<std::string, 4> texts = {"GO!", "1", "2", "3"};
    const std::array<const char*, 4> announcement = {"go", "one", "two", ""};  // by entry
    // Each run starts the program afresh: a forked child would share the
    // parent's window connection with the children before it. The runs all
    // come before any check, since a child process runs the test up to its
    // own run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::array<int, 3> rates = {1, 5, 12};
    std::array<std::string, rates.size()> outputs;
    for (std::size_t run = 0; run < rates.size(); ++run) {
        const int ticksPerFrame = rates[run];
        EXPECT_EXIT(
            {
                SoundWatch sounds(resources.path());
                if (!sounds.ready())
                    std::exit(2);
                HUD display;
                traceCountdown(display, sounds, ticksPerFrame);
            },
            ::testing::ExitedWithCode(0), ::testing::MakeMatcher(new KeepText(&outputs[run])));
    }
    for (std::size_t run = 0; run < rates.size(); ++run) {
        const int ticksPerFrame = rates[run];
        SCOPED_TRACE("ticks per frame " + std::to_string(ticksPerFrame));
        const std::vector<CountdownFrame> frames = parseTrace(outputs[run]);
        ASSERT_EQ(frames.size(), std::size_t(kWholeCountdownTicks / ticksPerFrame + 10)) << outputs[run];

        ExtrudedFace face;
        int measured = 0;
        int shownBefore = 3;
        std::vector<int> goTicks;
        for (const CountdownFrame& f : frames) {
            const int step = f.tick - 1;
            const int entry = 3 - step / kTicksPerEntry;
            if (entry < 0) {
                EXPECT_EQ(f.index, -1) << "tick " << f.tick;
                EXPECT_EQ(f.top, -1) << "nothing drawn once over, tick " << f.tick;
                EXPECT_EQ(f.sounds, "") << "tick " << f.tick;
                continue;
            }
            EXPECT_EQ(f.index, entry) << "tick " << f.tick;
            EXPECT_EQ(f.depth, -80 - 7 * (step % kTicksPerEntry)) << "tick " << f.tick;
            EXPECT_EQ(f.sounds, entry != shownBefore ? announcement[std::size_t(entry)] : "") << "tick " << f.tick;
            if (entry == 0 && shownBefore != 0)
                goTicks.push_back(f.tick);
            shownBefore = entry;
            // Deep enough for the whole entry to fit below the position line,
            // its top edge shows the depth it was drawn at.
            const double top =
                kWindowHeight / 2.0 + projectedPixels(face.topAboveAxis(texts[std::size_t(entry)]), -f.depth);
            if (top < kMiddle.y1 - kPixelTolerance) {
                EXPECT_NEAR(f.top, top, kPixelTolerance) << "tick " << f.tick << " at depth " << f.depth;
                ++measured;
            }
        }
        EXPECT_GT(measured, int(frames.size()) / 3) << "many frames are deep enough to measure";
        // The first frame drawn after the ship's release shows "GO!".
        const int firstRacingFrame = (181 + ticksPerFrame - 1) / ticksPerFrame * ticksPerFrame;
        EXPECT_EQ(goTicks, std::vector<int>{firstRacingFrame});
    }
}

// The front end's races count down in rising tones, one for each entry; the
// race on its own keeps its one beep for "2" and "1" as for the "3" it plays
// as it starts, and its "go". Asked in either order in one process.
TEST_F(HUDGLTest, TheFrontEndsCountdownRisesInTonesAndTheRaceOnItsOwnKeepsItsBeeps)
{
    struct Case {
        bool rising;
        const char* start;  // the sound the race plays as it starts
        std::array<const char*, 3> heard;
        std::array<const char*, 3> unheard;
    };
    const Case cases[] = {
        {false, "three", {"two", "one", "go"}, {"countdown2", "countdown1", "countdowngo"}},
        {true, "countdown3", {"countdown2", "countdown1", "countdowngo"}, {"two", "one", "go"}},
        {false, "three", {"two", "one", "go"}, {"countdown2", "countdown1", "countdowngo"}},
    };
    HUD display;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rising ? "the front end's tones" : "the race's own beeps");
        HUD::countDownInRisingTones(c.rising);
        HUD::restartCountdown();
        EXPECT_STREQ(HUD::countdownSound("three"), c.start);
        std::map<std::string, int> before;
        for (const char* name : c.heard)
            before[name] = SoundPlayer::timesPlayed(name);
        for (const char* name : c.unheard)
            before[name] = SoundPlayer::timesPlayed(name);
        for (frame = 1; frame <= kWholeCountdownTicks + 1; frame += 5)
            drawFrame(display);
        for (const char* name : c.heard)
            EXPECT_EQ(SoundPlayer::timesPlayed(name) - before[name], 1) << name;
        for (const char* name : c.unheard)
            EXPECT_EQ(SoundPlayer::timesPlayed(name) - before[name], 0) << name;
    }
    HUD::countDownInRisingTones(false);
    frame = 0;
}

}  // namespace
