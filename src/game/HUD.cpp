#include "game/HUD.h"

#include "platform/Formatted.h"

#include "effects/FireParticlesystem.h"
#include "engine/EngineGlobals.h"
#include "game/Enemyship.h"
#include "game/Playership.h"
#include "game/RaceGlobals.h"
#include "platform/Fatal.h"
#include "platform/GLEntryPoints.h"
#include "platform/MessageSlot.h"
#include "platform/Preferences.h"
#include "platform/ResourceDirectory.h"
#include "platform/SoundPlayer.h"

#include <FTGL/ftgl.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

// The one font file behind all three faces.
constexpr const char* kFontName = "Arial";
constexpr const char* kFontType = "ttf";
// Face sizes in points at kFontResolutionDpi, i.e. pixels for the 2D text.
constexpr unsigned kFlatFaceSize = 64;
constexpr unsigned kExtrudedFaceSize = 144;
constexpr unsigned kFontResolutionDpi = 72;
// Extrusion of the 3D letters, in the same units as the face size.
constexpr float kExtrusionDepth = 30.0f;

// The slot's first text; posted in the distant past, so it never shows.
constexpr const char* kInitialMessage = "MUAHHAHAA";
// How long a posted message stays on screen, wall-clock seconds.
constexpr double kMessageLifetimeSeconds = 1.0;

// Layout in window pixels, measured from the window's edges.
constexpr float kLeftMargin = 20.0f;
constexpr float kBottomMargin = 20.0f;
constexpr float kTopLineBelowTop = 70.0f;  // header, position and frame rate
constexpr float kLapRowsBelowTop[] = {kTopLineBelowTop, 140.0f, 200.0f, 260.0f};
constexpr float kPositionLeftOfRight = 310.0f;
constexpr float kSpeedLeftOfRight = 370.0f;
constexpr float kFrameRateLeftOfCentre = 100.0f;

// Display speed per unit of exhaust size; the exhaust grows with the ship's
// horizontal speed, so this turns world units per tick into the shown number.
constexpr double kSpeedPerFireSize = 45.0;

constexpr int kLaps = 3;
// The ship's `round` once all laps are done.

// Countdown depths in eye-space world units (negative: in front of the viewer).
constexpr int kCountdownRecedePerStep = 7;
constexpr int kCountdownDeepest = -500;  // at or past this the next entry starts
constexpr float kFinishDepth = -1000.0f;

// Colours as signed-byte components (127 is full intensity).
constexpr GLbyte kTextFace = 100;    // grey letters
constexpr GLbyte kTextOutline = 0;   // black outline
constexpr GLbyte kExtrudedRed = 75;  // the shaded 3D text, a dull yellow
constexpr GLbyte kExtrudedGreen = 75;
constexpr GLbyte kExtrudedBlue = 45;

// The power-up lines, indexed by weapon type.
constexpr const char* kPowerupTexts[] = {
    "ROCKETS available!",         // kRockets
    "MINES available!",           // kMines
    "MISSILES available!",        // kMissile
    "THUNDER BOMB available!",    // kThunderBomb
    "QUAKE DISRUPTOR available!", // kQuakeDisruptor
    "PLASMA BOLT available!",     // kPlasmaBolt
    "SPEEDUP available!",         // kSpeedup
};
constexpr int kPowerupTypes = int(sizeof kPowerupTexts / sizeof kPowerupTexts[0]);

// The module's fonts, replaced by every display that is built.
std::unique_ptr<FTGLTextureFont> font;   // the face of 2D text
std::unique_ptr<FTGLOutlineFont> fonto;  // the black outline of 2D text
std::unique_ptr<FTGLExtrdFont> font3d;   // the countdown and finishing text

// The countdown runs once per process, whatever number of displays exist.
HUDModel::CountdownState theCountdown = HUDModel::kCountdownStart;

// What one frame shows of the race, read once at its start.
struct Standing {
    int16_t round;
    int16_t placing;
    bool hasPowerup;
    WeaponType powerupType;
    float fireSize;
};

// The sound that announces the entry after `index`: "3" hands over to "2"
// with "two", and so on; "GO!" is the last and hands over to nothing.
const char* announcementAfter(int index)
{
    switch (index) {
    case 3:
        return "two";
    case 2:
        return "one";
    case 1:
        return "go";
    default:
        return nullptr;
    }
}

void loadFonts()
{
    const std::optional<std::string> path = ResourceDirectory::pathForResource(kFontName, kFontType);
    if (!path)
        fatal("Error: failed to open font: there is no font named: %s.%s", kFontName, kFontType);
    font = std::make_unique<FTGLTextureFont>(path->c_str());
    fonto = std::make_unique<FTGLOutlineFont>(path->c_str());
    font3d = std::make_unique<FTGLExtrdFont>(path->c_str());
    if (font->Error() != 0 || fonto->Error() != 0 || font3d->Error() != 0)
        fatal("Error: failed to open font %s: FreeType cannot read it", path->c_str());
    if (!font3d->FaceSize(kExtrudedFaceSize, kFontResolutionDpi) ||
        !font->FaceSize(kFlatFaceSize, kFontResolutionDpi) || !fonto->FaceSize(kFlatFaceSize, kFontResolutionDpi))
        fatal("Error: failed to set size of the font %s", path->c_str());
    font3d->Depth(kExtrusionDepth);
    font3d->CharMap(FT_ENCODING_UNICODE);
    font->CharMap(FT_ENCODING_UNICODE);
    fonto->CharMap(FT_ENCODING_UNICODE);
}

Standing readStanding()
{
    Standing standing{0, 0, false, kRockets, 0.0f};
    // Before the race world is assembled the display shows an empty standing.
    if (ship) {
        standing.round = ship->round();
        standing.placing = ship->placing();
        standing.hasPowerup = ship->hasPowerup();
        standing.powerupType = ship->powerupType();
    }
    if (fire)
        standing.fireSize = fire->size();
    return standing;
}

// The text drawing works in window pixels: an orthographic projection the
// size of the window, no depth test, no lighting.
void begin2D()
{
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, width, 0.0, height);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
}

// Back to the camera's projection; the depth test stays off for the 3D text.
void end2D()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
}

void drawAt(const std::optional<std::string>& text, HUDModel::WindowPoint point)
{
    if (text)
        renderString(*text, point.x, point.y);
}

void drawMessage()
{
    const std::optional<std::string> text = HUDModel::messageText(tmpMsg.get(), WallClock::now());
    if (!text)
        return;
    float llx, lly, llz, urx, ury, urz;
    font->BBox(text->c_str(), llx, lly, llz, urx, ury, urz);
    drawAt(text, HUDModel::messagePoint(width, height, urx - llx, ury - lly));
}

// Centres `text` on the view axis at eye-space depth `z` and draws it extruded.
void drawExtruded(const std::string& text, float z)
{
    float llx, lly, llz, urx, ury, urz;
    font3d->BBox(text.c_str(), llx, lly, llz, urx, ury, urz);
    glTranslatef(-urx / 2.0f, -ury / 2.0f, z);
    font3d->Render(text.c_str());
}

}  // namespace

namespace HUDModel {

uint16_t windowCoordinate(float coordinate)
{
    return static_cast<uint16_t>(static_cast<int32_t>(coordinate));
}

WindowPoint windowPoint(float x, float y)
{
    return {windowCoordinate(x), windowCoordinate(y)};
}

WindowPoint lapTablePoint(int row, float windowHeight)
{
    return windowPoint(kLeftMargin, windowHeight - kLapRowsBelowTop[row]);
}

WindowPoint positionPoint(float windowWidth, float windowHeight)
{
    return windowPoint(windowWidth - kPositionLeftOfRight, windowHeight - kTopLineBelowTop);
}

WindowPoint speedPoint(float windowWidth)
{
    return windowPoint(windowWidth - kSpeedLeftOfRight, kBottomMargin);
}

WindowPoint powerupPoint()
{
    return windowPoint(kLeftMargin, kBottomMargin);
}

WindowPoint frameRatePoint(float windowWidth, float windowHeight)
{
    return windowPoint(windowWidth / 2.0f - kFrameRateLeftOfCentre, windowHeight - kTopLineBelowTop);
}

WindowPoint messagePoint(float windowWidth, float windowHeight, float textWidth, float textHeight)
{
    return windowPoint(windowWidth / 2.0f - textWidth / 2.0f, windowHeight / 2.0f - textHeight / 2.0f);
}

std::string lapHeaderText()
{
    return "Laps:";
}

std::string lapText(int lap, int16_t round, const std::vector<WallTime>& dateArray, WallTime now)
{
    const std::size_t start = std::size_t(lap - 1);
    const std::size_t end = std::size_t(lap);
    if (round == lap && start < dateArray.size())
        return formatted("%d: %.1f", lap, WallClock::interval(dateArray[start], now));
    if (round > lap && end < dateArray.size())
        return formatted("%d: %.1f", lap, WallClock::interval(dateArray[start], dateArray[end]));
    return formatted("%d:", lap);
}

std::string positionText(int16_t placing, int16_t enemyCount)
{
    return formatted("Pos %i of %i", placing, enemyCount);
}

std::optional<std::string> speedText(int16_t round, float fireSize)
{
    if (round <= 0)
        return std::nullopt;
    return formatted("Speed: %4.1f", fireSize * kSpeedPerFireSize);
}

std::optional<std::string> powerupText(bool hasPowerup, WeaponType type)
{
    if (!hasPowerup || type < 0 || type >= kPowerupTypes)
        return std::nullopt;
    return std::string(kPowerupTexts[type]);
}

std::optional<std::string> frameRateText(bool displayFPS, float fps)
{
    if (!displayFPS)
        return std::nullopt;
    return formatted("FPS: %.1f", fps);
}

std::optional<std::string> messageText(const MessageSlot* slot, WallTime now)
{
    if (!slot || !(WallClock::interval(slot->postedAt, now) < kMessageLifetimeSeconds))
        return std::nullopt;
    return slot->text;
}

std::string finishText(int16_t endsieg)
{
    return formatted("Finished at Pos. %i!", endsieg);
}

const char* stepCountdown(CountdownState& state)
{
    state.steps += 1;
    state.blah -= kCountdownRecedePerStep;
    if (state.blah > kCountdownDeepest)
        return nullptr;
    const char* sound = announcementAfter(state.index);
    state.index -= 1;
    state.blah = kCountdownStart.blah;
    return sound;
}

int countdownStepShownAt(int32_t tick)
{
    return std::max(tick - 1, 0);
}

std::vector<const char*> advanceCountdownTo(CountdownState& state, int step)
{
    std::vector<const char*> sounds;
    while (state.index >= 0 && state.steps < step) {
        if (const char* sound = stepCountdown(state))
            sounds.push_back(sound);
    }
    return sounds;
}

}  // namespace HUDModel

HUD::HUD() : countdown_{"GO!", "1", "2", "3"}
{
    loadFonts();
    tmpMsg = std::make_unique<MessageSlot>(MessageSlot{WallClock::distantPast(), kInitialMessage});
}

void HUD::advanceRound()
{
    observeValueForKeyPath(nullptr, nullptr, nullptr, nullptr);
}

void HUD::observeValueForKeyPath(const void*, const void*, const void*, void*)
{
    dateArray_.push_back(WallClock::now());
    if (ship && ship->round() == Playership::kFinishedRound) {
        SoundPlayer::play("crowd");
        endsieg_ = ship->placing();
    }
}

void HUD::updateNode()
{
    countRacers();
}

void HUD::countRacers()
{
    const auto disabled = std::count_if(enemies.begin(), enemies.end(), [](const Enemyship* enemy) {
        return !enemy->enabled();
    });
    enemyCount_ = int16_t(std::ptrdiff_t(enemies.size()) - disabled + 1);
}

void HUD::renderNode()
{
    const Standing standing = readStanding();
    begin2D();
    drawLapTable(standing.round);
    drawPosition(standing.placing);
    drawAt(HUDModel::speedText(standing.round, standing.fireSize), HUDModel::speedPoint(width));
    drawAt(HUDModel::powerupText(standing.hasPowerup, standing.powerupType), HUDModel::powerupPoint());
    drawAt(HUDModel::frameRateText(globalPrefs.displayFPS, fps), HUDModel::frameRatePoint(width, height));
    drawMessage();
    end2D();
    draw3D(standing.round);
}

HUDModel::CountdownState HUD::countdownState()
{
    return theCountdown;
}

void HUD::restartCountdown()
{
    theCountdown = HUDModel::kCountdownStart;
}

void HUD::drawLapTable(int16_t round) const
{
    drawAt(HUDModel::lapHeaderText(), HUDModel::lapTablePoint(0, height));
    const WallTime now = WallClock::now();
    for (int lap = 1; lap <= kLaps; ++lap)
        drawAt(HUDModel::lapText(lap, round, dateArray_, now), HUDModel::lapTablePoint(lap, height));
}

void HUD::drawPosition(int16_t placing) const
{
    drawAt(HUDModel::positionText(placing, enemyCount_), HUDModel::positionPoint(width, height));
}

// In the camera's projection with an identity modelview the text sits in eye
// space, straight ahead of the viewer. Lighting is on, so the extruded letters
// are shaded.
void HUD::draw3D(int16_t round)
{
    const bool finished = round == Playership::kFinishedRound;
    advanceCountdown();
    if (theCountdown.index < 0 && !finished) {
        glEnable(GL_DEPTH_TEST);
        return;
    }
    glColor3b(kExtrudedRed, kExtrudedGreen, kExtrudedBlue);
    glPushMatrix();
    glLoadIdentity();
    if (finished)
        drawExtruded(HUDModel::finishText(endsieg_), kFinishDepth);
    else
        drawCountdownFrame();
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

// The countdown keeps to the update ticks, however few frames are drawn, so
// that its words and sounds come with the race they count down to.
void HUD::advanceCountdown()
{
    for (const char* sound : HUDModel::advanceCountdownTo(theCountdown, HUDModel::countdownStepShownAt(frame)))
        SoundPlayer::play(sound);
}

void HUD::drawCountdownFrame()
{
    drawExtruded(countdown_[std::size_t(theCountdown.index)], float(theCountdown.blah));
}

void renderString(const std::string& string, uint16_t pos_x, uint16_t pos_y)
{
    glLoadIdentity();
    glTranslatef(pos_x, pos_y, 0.0f);
    glColor3b(kTextFace, kTextFace, kTextFace);
    font->Render(string.c_str());
    glLoadIdentity();
    glTranslatef(pos_x, pos_y, 0.0f);
    glColor3b(kTextOutline, kTextOutline, kTextOutline);
    fonto->Render(string.c_str());
}
