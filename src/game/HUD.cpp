#include "game/HUD.h"

#include "effects/FireParticlesystem.h"
#include "engine/EngineGlobals.h"
#include "engine/FontLoader.h"
#include "engine/OverlayProjection.h"
#include "game/Enemyship.h"
#include "game/Playership.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "platform/DrawnTexts.h"
#include "platform/GLEntryPoints.h"
#include "platform/MessageSlot.h"
#include "platform/Preferences.h"
#include "platform/SoundPlayer.h"

#include <FTGL/ftgl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace {

// Face sizes in pixels of the 2D text.
constexpr unsigned kFlatFaceSize = 64;
constexpr unsigned kExtrudedFaceSize = 144;
// Extrusion of the 3D letters, in the same units as the face size.
constexpr float kExtrusionDepth = 30.0f;

// The slot's first text; posted in the distant past, so it never shows.
constexpr const char* kInitialMessage = "MUAHHAHAA";

// The longest texts the readable layout makes room for: three-digit speeds,
// frame rates and lap seconds, and the most racers a race has (eight
// computer ships and the player).
constexpr double kLongestSpeed = 999.9;
constexpr float kLongestFrameRate = 999.9f;
constexpr double kLongestLapSeconds = 999.9;
constexpr int16_t kMostRacers = 9;
// The race's own messages (the wrong way, an enemy eliminated): capitals and
// descenders, as tall and as deep as a message gets.
constexpr const char* kSampleMessages[] = {"Wrong Way!", "Eliminated Enemy!"};

// The finishing line's eye-space depth, world units (negative: in front of the viewer).
constexpr float kFinishDepth = -1000.0f;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Colours as signed-byte components (127 is full intensity).
constexpr GLbyte kTextFace = 100;    // grey letters
constexpr GLbyte kTextOutline = 0;   // black outline
constexpr GLbyte kExtrudedRed = 75;  // the shaded 3D text, a dull yellow
constexpr GLbyte kExtrudedGreen = 75;
constexpr GLbyte kExtrudedBlue = 45;

// The module's fonts, replaced by every display that is built.
std::unique_ptr<FTGLTextureFont> font;   // the face of 2D text
std::unique_ptr<FTGLOutlineFont> fonto;  // the black outline of 2D text
std::unique_ptr<FTGLExtrdFont> font3d;   // the countdown and finishing text

// The countdown runs once per process, whatever number of displays exist.
HUDModel::CountdownState theCountdown = HUDModel::kCountdownStart;
// Off unless the front end asks for its tones: the race on its own beeps.
bool risingCountdown = false;

void loadFonts()
{
    const FontLoader fonts;
    font = fonts.textureFace(kFlatFaceSize);
    fonto = fonts.outlineFace(kFlatFaceSize);
    font3d = fonts.extrudedFace(kExtrudedFaceSize, kExtrusionDepth);
}

void drawAt(const std::optional<std::string>& text, HUDModel::WindowPoint point)
{
    if (text)
        renderString(*text, point.x, point.y);
}

void drawMessage(float layoutWidth, float layoutHeight)
{
    const std::optional<std::string> text = HUDModel::messageText(tmpMsg.get(), WallClock::now());
    if (!text)
        return;
    float llx, lly, llz, urx, ury, urz;
    font->BBox(text->c_str(), llx, lly, llz, urx, ury, urz);
    drawAt(text, HUDModel::messagePoint(layoutWidth, layoutHeight, urx - llx, ury - lly));
}

HUDModel::TextExtent flatExtent(const std::string& text)
{
    float llx, lly, llz, urx, ury, urz;
    font->BBox(text.c_str(), llx, lly, llz, urx, ury, urz);
    return {llx, lly, urx, ury};
}

// The box holding every one of `texts`.
template <typename Texts>
HUDModel::TextExtent flatExtentOfAll(const Texts& texts)
{
    HUDModel::TextExtent all = flatExtent(*std::begin(texts));
    for (const auto& text : texts)
        all = HUDModel::unite(all, flatExtent(text));
    return all;
}

// How far the finishing line reaches above and below the window's centre,
// as fractions of the window height.
struct FinishReach {
    float above, below;
};

// The line is centred on the view axis as drawExtruded places it; its
// nearest face, whichever way the letters are extruded, is at most
// kExtrusionDepth nearer than kFinishDepth, and nearer is larger.
FinishReach finishReach(float fovDegrees)
{
    float llx, lly, llz, urx, ury, urz;
    const std::string text = HUDModel::finishText(kMostRacers);
    font3d->BBox(text.c_str(), llx, lly, llz, urx, ury, urz);
    const double nearest = -kFinishDepth - kExtrusionDepth;
    const double viewHeight = 2.0 * std::tan(fovDegrees / 2.0 * kRadiansPerDegree) * nearest;
    return {float(ury / 2.0 / viewHeight), float((ury / 2.0 - lly) / viewHeight)};
}

// Centres `text` on the view axis at eye-space depth `z` and draws it extruded.
void drawExtruded(const std::string& text, float z)
{
    if (!DrawnTexts::drawNext(text))
        return;
    float llx, lly, llz, urx, ury, urz;
    font3d->BBox(text.c_str(), llx, lly, llz, urx, ury, urz);
    glTranslatef(-urx / 2.0f, -ury / 2.0f, z);
    font3d->Render(text.c_str());
}

}  // namespace

// What one frame shows of the race, read once at its start.
struct HUD::Standing {
    int16_t round;
    int16_t placing;
    bool hasPowerup;
    WeaponType powerupType;
    float fireSize;
};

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
    if (ship) {
        lapChanged(ship->round(), ship->placing());
        return;
    }
    dateArray_.push_back(WallClock::now());
}

// A bare race draws the lap table in wall-clock seconds; the race's own lap
// clock counts ticks.
void HUD::lapChanged(int16_t round, int16_t placing)
{
    dateArray_.push_back(WallClock::now());
    if (round == raceSetup.finishedRound()) {
        SoundPlayer::play("crowd");
        endsieg_ = placing;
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
    draw2D(standing);
    draw3D(standing.round);
}

void HUD::setLayoutScale(float scale)
{
    layoutScale_ = std::clamp(scale, HUDModel::kSmallestLayoutScale, 1.0f);
}

HUDModel::LayoutExtents HUD::layoutExtents(float fovDegrees) const
{
    HUDModel::LayoutExtents e{};
    e.lapHeader = flatExtent(HUDModel::lapHeaderText());
    // Every lap finished, each as long as the longest.
    std::vector<WallTime> slowestLaps;
    for (int lap = 0; lap <= HUDModel::kLaps; ++lap)
        slowestLaps.push_back(WallTime{lap * kLongestLapSeconds});
    std::vector<std::string> lapRows;
    for (int lap = 1; lap <= HUDModel::kLaps; ++lap)
        lapRows.push_back(HUDModel::lapText(lap, HUDModel::kLaps + 1, slowestLaps, slowestLaps.back()));
    e.lapRow = flatExtentOfAll(lapRows);
    e.position = flatExtent(HUDModel::positionText(kMostRacers, kMostRacers));
    e.frameRate = flatExtent(*HUDModel::frameRateText(true, kLongestFrameRate));
    e.speed = flatExtent(*HUDModel::speedText(1, float(kLongestSpeed / HUDModel::kSpeedPerFireSize)));
    e.powerup = flatExtentOfAll(HUDModel::powerupTexts());
    if (!fireHint_.empty()) {
        HUDModel::TextExtent hint = flatExtent(fireHint_);
        hint.bottom += HUDModel::kFireHintAbovePowerup;
        hint.top += HUDModel::kFireHintAbovePowerup;
        e.powerup = HUDModel::unite(e.powerup, hint);
    }
    e.message = HUDModel::centredMessageExtent(flatExtent(kSampleMessages[0]));
    for (const char* message : kSampleMessages)
        e.message = HUDModel::unite(e.message, HUDModel::centredMessageExtent(flatExtent(message)));
    const FinishReach reach = finishReach(fovDegrees);
    e.finishAbove = reach.above;
    e.finishBelow = reach.below;
    return e;
}

HUDModel::CountdownState HUD::countdownState()
{
    return theCountdown;
}

std::vector<double> HUD::lapTimes(std::size_t laps) const
{
    std::vector<double> times;
    for (std::size_t lap = 1; lap < dateArray_.size() && lap <= laps; ++lap)
        times.push_back(WallClock::interval(dateArray_[lap - 1], dateArray_[lap]));
    return times;
}

void HUD::restartCountdown()
{
    theCountdown = HUDModel::kCountdownStart;
}

void HUD::countDownInRisingTones(bool rising)
{
    risingCountdown = rising;
}

const char* HUD::countdownSound(const char* sound)
{
    return risingCountdown ? HUDModel::risingTone(sound) : sound;
}

HUD::Standing HUD::readStanding()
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

// The 2D lines are laid out in a window 1/scale times the real one and
// projected onto it; at scale 1 that is the window itself. The depth test
// stays off for the 3D text after them.
void HUD::draw2D(const Standing& standing) const
{
    const float layoutWidth = width / layoutScale_;
    const float layoutHeight = height / layoutScale_;
    const OverlayProjection overlay(layoutWidth, layoutHeight, OverlayProjection::Style::kLetters);
    drawLapTable(standing.round, layoutHeight);
    drawPosition(standing.placing, layoutWidth, layoutHeight);
    drawAt(HUDModel::speedText(standing.round, standing.fireSize), HUDModel::speedPoint(layoutWidth));
    drawAt(HUDModel::powerupText(standing.hasPowerup, standing.powerupType), HUDModel::powerupPoint());
    drawAt(HUDModel::fireHintText(standing.hasPowerup, fireHint_), HUDModel::fireHintPoint());
    drawAt(HUDModel::frameRateText(globalPrefs.displayFPS, fps), HUDModel::frameRatePoint(layoutWidth, layoutHeight));
    drawMessage(layoutWidth, layoutHeight);
}

void HUD::drawLapTable(int16_t round, float layoutHeight) const
{
    drawAt(HUDModel::lapHeaderText(), HUDModel::lapTablePoint(0, layoutHeight));
    const WallTime now = WallClock::now();
    const int first = HUDModel::firstShownLap(round, raceSetup.laps);
    for (int row = 1; row <= std::min(HUDModel::kLaps, raceSetup.laps); ++row)
        drawAt(HUDModel::lapText(first + row - 1, round, dateArray_, now), HUDModel::lapTablePoint(row, layoutHeight));
}

void HUD::drawPosition(int16_t placing, float layoutWidth, float layoutHeight) const
{
    drawAt(HUDModel::positionText(placing, enemyCount_), HUDModel::positionPoint(layoutWidth, layoutHeight));
}

// In the camera's projection with an identity modelview the text sits in eye
// space, straight ahead of the viewer. Lighting is on, so the extruded letters
// are shaded.
void HUD::draw3D(int16_t round)
{
    const bool finished = round == raceSetup.finishedRound();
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
        SoundPlayer::play(countdownSound(sound));
}

void HUD::drawCountdownFrame()
{
    drawExtruded(countdown_[std::size_t(theCountdown.index)], float(theCountdown.blah));
}

void renderString(const std::string& string, uint16_t pos_x, uint16_t pos_y)
{
    if (!DrawnTexts::drawNext(string))
        return;
    glLoadIdentity();
    glTranslatef(pos_x, pos_y, 0.0f);
    glColor3b(kTextFace, kTextFace, kTextFace);
    font->Render(string.c_str());
    glLoadIdentity();
    glTranslatef(pos_x, pos_y, 0.0f);
    glColor3b(kTextOutline, kTextOutline, kTextOutline);
    fonto->Render(string.c_str());
}
