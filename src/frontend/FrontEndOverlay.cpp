#include "frontend/FrontEndOverlay.h"

#include "engine/EngineGlobals.h"
#include "engine/FontLoader.h"
#include "engine/Octree.h"
#include "engine/OverlayProjection.h"
#include "engine/ResourceLoaders.h"
#include "game/Simulation.h"
#include "platform/DrawnTexts.h"
#include "platform/Formatted.h"

#include <FTGL/ftgl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// The layout is drawn for a window this many pixels high and scaled to the real one.
constexpr float kDesignHeight = 768.0f;
// Face sizes in design pixels.
constexpr unsigned kLargeFace = 96;
constexpr unsigned kMediumFace = 44;
constexpr unsigned kSmallFace = 26;

// How much of the race behind shows through the veil.
constexpr float kVeilAlpha = 0.6f;
// Rows of a menu or table, design pixels apart; the options keep a line's
// gap above the hint, closing up when there are more than fit.
constexpr float kMenuRowSpacing = 58.0f;
constexpr float kTableRowSpacing = 36.0f;
constexpr float kOptionRowSpacing = 37.0f;
// Design pixels from the top: the heading's baseline, and the first row.
constexpr float kHeadingBelowTop = 130.0f;
constexpr float kFirstRowBelowTop = 260.0f;
constexpr float kHintAboveBottom = 40.0f;
// A watched replay's lines: the first one's baseline below the top, under the
// race's frame-rate line, and the smaller ones under it, design pixels.
constexpr float kReplayFirstBelowTop = 110.0f;
constexpr float kReplayRowSpacing = 30.0f;
// A long table's rows close up so that the lowest stays this high above the
// bottom, clear of the hint.
constexpr float kLowestRowAboveBottom = 80.0f;
// The results: the player's own race centred at this share of the width; the
// field's places end at this share, their names start a gap after them and
// their times end this far from the right edge (design pixels).
constexpr float kOwnRaceColumn = 0.27f;
constexpr float kFieldPlaceRight = 0.56f;
constexpr float kFieldColumnGap = 16.0f;
constexpr float kFieldRightMargin = 40.0f;
// The laps and computer ships under the track's lap length, baseline above the bottom, design pixels.
constexpr float kRaceSetupAboveBottom = 72.0f;
// The track's map, design pixels square, its top this far below the top.
constexpr float kMapSize = 360.0f;
constexpr float kMapBelowTop = 170.0f;

// The ship on its plinth: the view's field of view (degrees), where the eye
// stands, how fast the ship turns (degrees per second) and the plinth's size.
constexpr double kPlinthFovDegrees = 30.0;
constexpr double kPlinthNear = 0.5;
constexpr double kPlinthFar = 100.0;
constexpr double kEyeHeight = 3.0;
constexpr double kEyeDistance = 8.5;
constexpr double kTurnDegreesPerSecond = 40.0;
constexpr double kPlinthRadius = 2.6;
constexpr double kPlinthHeight = 0.4;
constexpr float kPlinthTop = -0.8f;
constexpr int kPlinthSlices = 48;
// The model's view, as shares of the window: centred across, this wide
// and high, its bottom this far up.
constexpr float kPlinthViewWidth = 0.7f;
constexpr float kPlinthViewHeight = 0.5f;
constexpr float kPlinthViewBottom = 0.27f;
// The ship's name, its baseline in design pixels from the bottom.
constexpr float kShipNameAboveBottom = 100.0f;
constexpr GLfloat kPlinthLight[4] = {-0.4f, 1.0f, 0.6f, 0.0f};

// Colours.
constexpr FrontEndOverlay::Colour kChosen{1.0f, 0.84f, 0.25f};
constexpr FrontEndOverlay::Colour kPlain{0.85f, 0.85f, 0.85f};
constexpr FrontEndOverlay::Colour kTitleColour{1.0f, 0.45f, 0.2f};
constexpr FrontEndOverlay::Colour kHintColour{0.7f, 0.7f, 0.7f};

const char* const kGameName = "HOVERLINE";

std::string screenHint(FrontEndMenu::Screen screen, const FrontEndFacts& facts)
{
    switch (screen) {
    case FrontEndMenu::Screen::kTitle:
        return "Up/Down choose   Return select   Escape quit";
    case FrontEndMenu::Screen::kTrackChoice:
        return "Up/Down choose   Left/Right change   Return choose   Escape back";
    case FrontEndMenu::Screen::kShipChoice:
        return "Left/Right change   Return choose   Escape back";
    case FrontEndMenu::Screen::kPaused:
        return "Up/Down choose   Return select   Escape resume";
    case FrontEndMenu::Screen::kOptions:
        return "Up/Down choose   Left/Right change   Return set a key   Escape back";
    case FrontEndMenu::Screen::kResults:
        return "Return race again   Escape menu";
    case FrontEndMenu::Screen::kRecords:
        if (!facts.recordLines.empty())
            return "Up/Down choose   Return watch its best race   Escape back";
        return "Return or Escape back";
    default:
        return "Return or Escape back";
    }
}

}  // namespace

FrontEndOverlay::FrontEndOverlay(int windowWidth, int windowHeight) : width_(windowWidth), height_(windowHeight)
{
    const FontLoader fonts;
    const auto scaled = [this](unsigned face) { return std::max(1u, unsigned(float(face) * unit())); };
    large_ = fonts.textureFace(scaled(kLargeFace));
    medium_ = fonts.textureFace(scaled(kMediumFace));
    small_ = fonts.textureFace(scaled(kSmallFace));
    for (int track = 0; track < FrontEndMenu::kTracks; ++track)
        maps_[std::size_t(track)] = LoadTextureResource(std::string(Simulation::trackName(track)) + "_map", "png",
                                                        GL_LINEAR, GL_LINEAR, GL_FALSE, 1.0f);
    for (int ship = 0; ship < FrontEndMenu::kShips; ++ship)
        ships_.push_back(std::make_unique<Octree>(Simulation::shipModel(ship)));
}

FrontEndOverlay::~FrontEndOverlay()
{
    glDeleteTextures(GLsizei(maps_.size()), maps_.data());
}

void FrontEndOverlay::draw(const FrontEndMenu& menu, const FrontEndFacts& facts, double seconds)
{
    const FrontEndMenu::Screen screen = menu.screen();
    if (screen == FrontEndMenu::Screen::kRacing) {
        drawReplayLines(facts.replayLines);
        return;
    }
    drawScreen(menu, facts);
    if (screen == FrontEndMenu::Screen::kShipChoice)
        drawShipOnPlinth(menu.ship(), seconds);
}

// Everything but the ship's own view, over the veil.
void FrontEndOverlay::drawScreen(const FrontEndMenu& menu, const FrontEndFacts& facts) const
{
    const FrontEndMenu::Screen screen = menu.screen();
    const OverlayProjection overlay(float(width_), float(height_), OverlayProjection::Style::kTranslucent);
    dim();
    switch (screen) {
    case FrontEndMenu::Screen::kTitle:
        drawTitle(menu);
        break;
    case FrontEndMenu::Screen::kTrackChoice:
        drawTrackChoice(menu, facts);
        break;
    case FrontEndMenu::Screen::kShipChoice:
        drawCentred("Choose your ship", Size::kMedium, width_ / 2.0f, height_ - kHeadingBelowTop * unit(),
                    kTitleColour);
        drawCentred(Simulation::shipModel(menu.ship()), Size::kMedium, width_ / 2.0f, kShipNameAboveBottom * unit(),
                    kChosen);
        break;
    case FrontEndMenu::Screen::kRecords:
        drawLines("Records", facts.recordLines.empty()
                                 ? std::vector<std::string>{"No records yet: finish a race to set one."}
                                 : facts.recordLines);
        break;
    case FrontEndMenu::Screen::kOptions:
        drawOptions(menu, facts);
        break;
    case FrontEndMenu::Screen::kPaused:
        drawPause(menu);
        break;
    case FrontEndMenu::Screen::kResults:
        drawResults(facts);
        break;
    case FrontEndMenu::Screen::kRacing:
        break;
    }
    // A word from the options screen (waiting for a key, a key refused) takes
    // the hint's place.
    const bool optionWord = screen == FrontEndMenu::Screen::kOptions && !facts.optionMessage.empty();
    drawHint(optionWord ? facts.optionMessage : screenHint(screen, facts));
}

void FrontEndOverlay::dim() const
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, kVeilAlpha);
    glRectf(0.0f, 0.0f, float(width_), float(height_));
}

void FrontEndOverlay::drawTitle(const FrontEndMenu& menu) const
{
    drawCentred(kGameName, Size::kLarge, width_ / 2.0f, height_ - kHeadingBelowTop * unit(),
                kTitleColour);
    drawMenu(menu, height_ - kFirstRowBelowTop * unit());
}

void FrontEndOverlay::drawTrackChoice(const FrontEndMenu& menu, const FrontEndFacts& facts) const
{
    const int track = menu.track();
    drawCentred("Choose a track", Size::kMedium, width_ / 2.0f, height_ - 80.0f * unit(),
                kTitleColour);
    drawMap(track);
    const std::string name = FrontEndMenu::trackTitle(track);
    const bool trackRow = menu.trackRowHighlighted();
    drawCentred(trackRow ? "< " + name + " >" : name, Size::kMedium, width_ / 2.0f, 150.0f * unit(),
                trackRow ? kChosen : kPlain);
    drawCentred(formatted("lap %.0f units", facts.lapLengths[std::size_t(track)]), Size::kSmall, width_ / 2.0f,
                105.0f * unit(), kPlain);
    drawCentred(menu.raceSetupLine(), Size::kSmall, width_ / 2.0f, kRaceSetupAboveBottom * unit(),
                trackRow ? kPlain : kChosen);
}

void FrontEndOverlay::drawMap(int track) const
{
    const float side = kMapSize * unit();
    const float left = (width_ - side) / 2.0f;
    const float top = height_ - kMapBelowTop * unit();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, maps_[std::size_t(track)]);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    // The map's first row is its north edge, drawn at the top.
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(left, top - side);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(left + side, top - side);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(left + side, top);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(left, top);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void FrontEndOverlay::drawLines(const std::string& heading, const std::vector<std::string>& lines) const
{
    drawCentred(heading, Size::kLarge, width_ / 2.0f, height_ - kHeadingBelowTop * unit(),
                kTitleColour);
    const float firstRow = kFirstRowBelowTop - kTableRowSpacing;
    const float room = kDesignHeight - kLowestRowAboveBottom - firstRow;
    const float spacing =
        lines.size() > 1 ? std::min(kTableRowSpacing, room / float(lines.size() - 1)) : kTableRowSpacing;
    float y = height_ - firstRow * unit();
    for (const std::string& line : lines) {
        drawCentred(line, Size::kSmall, width_ / 2.0f, y, kPlain);
        y -= spacing * unit();
    }
}

void FrontEndOverlay::drawPause(const FrontEndMenu& menu) const
{
    drawCentred("Paused", Size::kLarge, width_ / 2.0f, height_ - kHeadingBelowTop * unit(),
                kTitleColour);
    drawMenu(menu, height_ - kFirstRowBelowTop * unit());
}

// The player's own race on the left, the whole field on the right.
void FrontEndOverlay::drawResults(const FrontEndFacts& facts) const
{
    if (!facts.results)
        return;
    const RaceResults& results = *facts.results;
    const int racers = results.racers > 0 ? results.racers : int(results.field.size());
    drawCentred(formatted("Finished %d of %d", results.placing, racers), Size::kLarge, width_ / 2.0f,
                height_ - kHeadingBelowTop * unit(), kTitleColour);
    std::vector<std::string> lines;
    for (std::size_t lap = 0; lap < results.lapTimes.size(); ++lap)
        lines.push_back(formatted("Lap %zu: %.2f s", lap + 1, results.lapTimes[lap]));
    lines.push_back(formatted("Race: %.2f s", results.raceSeconds));
    lines.push_back(formatted("Best lap: %.2f s", results.bestLap));
    if (!results.assistLine.empty())
        lines.push_back(results.assistLine);
    if (!results.recordLines.empty())
        lines.emplace_back();
    lines.insert(lines.end(), results.recordLines.begin(), results.recordLines.end());
    const float top = height_ - (kFirstRowBelowTop - kTableRowSpacing) * unit();
    const float ownColumn = results.field.empty() ? width_ / 2.0f : width_ * kOwnRaceColumn;
    // A race of many laps closes its column up, clear of the hint, as a long table does.
    const float room = kDesignHeight - (kFirstRowBelowTop - kTableRowSpacing) - kLowestRowAboveBottom;
    const float spacing =
        lines.size() > 1 ? std::min(kTableRowSpacing, room / float(lines.size() - 1)) : kTableRowSpacing;
    for (std::size_t i = 0; i < lines.size(); ++i)
        drawCentred(lines[i], Size::kSmall, ownColumn, top - float(i) * spacing * unit(), kPlain);
    drawField(results.field, top);
}

// One row per ship: its place, its name and its race time or laps, the
// player's row highlighted and the ships taken out dimmed.
void FrontEndOverlay::drawField(const std::vector<FieldLine>& field, float top) const
{
    const float placeRight = width_ * kFieldPlaceRight;
    const float nameLeft = placeRight + kFieldColumnGap * unit();
    const float resultRight = width_ - kFieldRightMargin * unit();
    for (std::size_t i = 0; i < field.size(); ++i) {
        const FieldLine& line = field[i];
        const Colour& colour = line.player ? kChosen : line.eliminated ? kHintColour : kPlain;
        const float y = top - float(i) * kTableRowSpacing * unit();
        drawAligned(line.place, Size::kSmall, Align::kRight, placeRight, y, colour);
        drawAligned(line.ship, Size::kSmall, Align::kLeft, nameLeft, y, colour);
        drawAligned(line.result, Size::kSmall, Align::kRight, resultRight, y, colour);
    }
}

void FrontEndOverlay::drawMenu(const FrontEndMenu& menu, float top) const
{
    drawList(menu.items(), menu.selectedItem(), top, Size::kMedium, kMenuRowSpacing);
}

// Lines top to bottom, the chosen one highlighted between markers.
void FrontEndOverlay::drawList(const std::vector<std::string>& lines, int chosen, float top, Size size,
                               float spacing) const
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool isChosen = int(i) == chosen;
        const Colour& c = isChosen ? kChosen : kPlain;
        drawCentred(isChosen ? "> " + lines[i] + " <" : lines[i], size, width_ / 2.0f, top - float(i) * spacing * unit(),
                    c);
    }
}

void FrontEndOverlay::drawOptions(const FrontEndMenu& menu, const FrontEndFacts& facts) const
{
    drawCentred("Options", Size::kLarge, width_ / 2.0f, height_ - kHeadingBelowTop * unit(),
                kTitleColour);
    const float firstRow = kFirstRowBelowTop - kTableRowSpacing;
    const float room = kDesignHeight - kLowestRowAboveBottom - firstRow;
    const std::size_t count = facts.optionLines.size();
    // More options than fit at their own spacing close up like a long table.
    const float spacing = count > 1 ? std::min(kOptionRowSpacing, room / float(count - 1)) : kOptionRowSpacing;
    drawList(facts.optionLines, menu.selectedItem(), height_ - firstRow * unit(), Size::kSmall, spacing);
}

void FrontEndOverlay::drawHint(const std::string& hint) const
{
    drawCentred(hint, Size::kSmall, width_ / 2.0f, kHintAboveBottom * unit(),
                kHintColour);
}

// Over the race's own display, which keeps the top centre clear between its
// lap table on the left and its speed and place on the right.
void FrontEndOverlay::drawReplayLines(const std::vector<std::string>& lines) const
{
    if (lines.empty())
        return;
    const OverlayProjection overlay(float(width_), float(height_), OverlayProjection::Style::kTranslucent);
    float baseline = height_ - kReplayFirstBelowTop * unit();
    drawCentred(lines.front(), Size::kMedium, width_ / 2.0f, baseline, kTitleColour);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        baseline -= kReplayRowSpacing * unit();
        drawCentred(lines[k], Size::kSmall, width_ / 2.0f, baseline, kPlain);
    }
}

void FrontEndOverlay::drawCentred(const std::string& text, Size size, float centreX, float y, Colour colour) const
{
    drawAligned(text, size, Align::kCentre, centreX, y, colour);
}

void FrontEndOverlay::drawAligned(const std::string& text, Size size, Align align, float x, float y,
                                  Colour colour) const
{
    if (!DrawnTexts::drawNext(text))
        return;
    FTTextureFont& face = font(size);
    float llx = 0, lly = 0, llz = 0, urx = 0, ury = 0, urz = 0;
    face.BBox(text.c_str(), llx, lly, llz, urx, ury, urz);
    const float inkWidth = urx - llx;
    const float left = align == Align::kLeft ? x : align == Align::kRight ? x - urx : x - inkWidth / 2.0f;
    glPushMatrix();
    glTranslatef(std::floor(left), std::floor(y), 0.0f);
    glEnable(GL_TEXTURE_2D);
    glColor4f(colour.red, colour.green, colour.blue, 1.0f);
    face.Render(text.c_str());
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

// The chosen model turning slowly on a grey plinth in the middle of the
// window, lit from above, with a projection of its own.
void FrontEndOverlay::drawShipOnPlinth(int ship, double seconds) const
{
    const GLint viewWidth = GLint(width_ * kPlinthViewWidth), viewHeight = GLint(height_ * kPlinthViewHeight);
    const GLint left = (width_ - viewWidth) / 2, bottom = GLint(height_ * kPlinthViewBottom);
    glViewport(left, bottom, viewWidth, viewHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, viewWidth, viewHeight);
    glClear(GL_DEPTH_BUFFER_BIT);

    // The meshes cull against the global projection: it must be this view's.
    float sceneProjection[16];
    std::copy(std::begin(projectionMatrix), std::end(projectionMatrix), sceneProjection);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(kPlinthFovDegrees, double(viewWidth) / viewHeight, kPlinthNear, kPlinthFar);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionMatrix);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.0, kEyeHeight, kEyeDistance, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, kPlinthLight);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.55f, 0.55f, 0.6f, 1.0f);
    // GLU builds along +z: turned so that it stands up, the side from the
    // plinth's foot to its top, then the top facing the light.
    glPushMatrix();
    glTranslatef(0.0f, kPlinthTop - float(kPlinthHeight), 0.0f);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    GLUquadric* plinth = gluNewQuadric();
    gluCylinder(plinth, kPlinthRadius, kPlinthRadius, kPlinthHeight, kPlinthSlices, 1);
    glTranslatef(0.0f, 0.0f, float(kPlinthHeight));
    gluDisk(plinth, 0.0, kPlinthRadius, kPlinthSlices, 1);
    gluDeleteQuadric(plinth);
    glPopMatrix();

    Octree& model = *ships_[std::size_t(ship)];
    model.setPosition({0.0f, 0.0f, 0.0f});
    model.setRotation({0.0f, float(std::fmod(seconds * kTurnDegreesPerSecond, 360.0)), 0.0f});
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    model.render();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    std::copy(std::begin(sceneProjection), std::end(sceneProjection), projectionMatrix);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
}

FTTextureFont& FrontEndOverlay::font(Size size) const
{
    switch (size) {
    case Size::kLarge:
        return *large_;
    case Size::kMedium:
        return *medium_;
    default:
        return *small_;
    }
}

float FrontEndOverlay::unit() const
{
    return float(height_) / kDesignHeight;
}
