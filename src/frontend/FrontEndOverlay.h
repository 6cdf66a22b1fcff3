#pragma once

#include "frontend/FrontEndMenu.h"
#include "game/FinishingOrder.h"
#include "platform/GLEntryPoints.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FTTextureFont;  // FTGL's texture font, which ftgl.h also names FTGLTextureFont
class Octree;

// One ship's line in the results' table, as shown.
struct FieldLine {
    std::string place;        // "1.", or "-" for a ship taken out of the race
    std::string ship;         // "You, ekiben" or "f2 #1"
    std::string result;       // "95.10 s", "2 laps", "eliminated, 1 lap"
    bool player = false;      // the player's own line, highlighted
    bool eliminated = false;  // taken out before it finished
};

// How a finished race went, for the results screen.
struct RaceResults {
    int placing = 0;               // 1 = won
    std::vector<double> lapTimes;  // seconds, the laps driven (three at the finish)
    double raceSeconds = 0.0;      // the laps together
    double bestLap = 0.0;          // the fastest of them, seconds
    std::vector<std::string> recordLines;  // the player's best on this track with this ship
    int racers = 0;                         // the player and the ships still racing at its finish
    std::vector<FinishingRow> order;        // the whole field, first to last
    std::vector<FieldLine> field;           // the same as the table shows it
    std::string assistLine{};               // "Driving assist: brake", or empty for a race without one
};

// What the screens show besides the menu itself.
struct FrontEndFacts {
    std::array<double, FrontEndMenu::kTracks> lapLengths{};  // world units per lap, by track
    std::optional<RaceResults> results;                       // on the results screen
    std::vector<std::string> recordLines;                     // the records screen's table
    std::vector<std::string> optionLines;                     // the options screen's lines, one per option
    std::string optionMessage;                                // a word on the options screen, or empty
    std::vector<std::string> replayLines;  // over a watched replay, top centre: what it is, then smaller lines
};

// Draws the front end over the scene: a dimmed veil over the race behind,
// the title and menus, the track's map and lap length, the ship turning on a
// plinth, the pause menu and the results. Loads its font, the three track
// maps and the five ship models once, at construction (a GL context is needed).
class FrontEndOverlay {
public:
    // For a window of `windowWidth` × `windowHeight` pixels; the text scales
    // with its height.
    FrontEndOverlay(int windowWidth, int windowHeight);
    ~FrontEndOverlay();
    FrontEndOverlay(const FrontEndOverlay&) = delete;
    FrontEndOverlay& operator=(const FrontEndOverlay&) = delete;

    // Draws the screen of `menu` over whatever the frame holds; while the
    // race runs, only the lines of a watched replay. `seconds` turns the ship
    // on its plinth.
    void draw(const FrontEndMenu& menu, const FrontEndFacts& facts, double seconds);

    // A text colour, each component 0 to 1.
    struct Colour {
        float red, green, blue;
    };

private:
    enum class Size { kLarge, kMedium, kSmall };
    // Which of a text's ends, or its middle, stands at the x it is drawn at.
    enum class Align { kLeft, kCentre, kRight };

    void drawScreen(const FrontEndMenu& menu, const FrontEndFacts& facts) const;
    void dim() const;
    void drawTitle(const FrontEndMenu& menu) const;
    void drawTrackChoice(const FrontEndMenu& menu, const FrontEndFacts& facts) const;
    void drawShipChoice(const FrontEndMenu& menu, double seconds) const;
    void drawLines(const std::string& heading, const std::vector<std::string>& lines) const;
    void drawPause(const FrontEndMenu& menu) const;
    void drawOptions(const FrontEndMenu& menu, const FrontEndFacts& facts) const;
    void drawResults(const FrontEndFacts& facts) const;
    void drawField(const std::vector<FieldLine>& field, float top) const;
    void drawMenu(const FrontEndMenu& menu, float top) const;
    void drawList(const std::vector<std::string>& lines, int chosen, float top, Size size, float spacing) const;
    void drawHint(const std::string& hint) const;
    void drawReplayLines(const std::vector<std::string>& lines) const;
    void drawMap(int track) const;
    void drawShipOnPlinth(int ship, double seconds) const;
    // Draws `text` centred on x = centreX with its baseline at y.
    void drawCentred(const std::string& text, Size size, float centreX, float y, Colour colour) const;
    // Draws `text` with its baseline at y, aligned on x as `align` says.
    void drawAligned(const std::string& text, Size size, Align align, float x, float y, Colour colour) const;
    FTTextureFont& font(Size size) const;
    float unit() const;

    int width_;
    int height_;
    std::unique_ptr<FTTextureFont> large_;
    std::unique_ptr<FTTextureFont> medium_;
    std::unique_ptr<FTTextureFont> small_;
    std::array<GLuint, FrontEndMenu::kTracks> maps_{};
    std::vector<std::unique_ptr<Octree>> ships_;
};
