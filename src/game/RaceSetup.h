#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How hard the computer ships race.
enum class Difficulty : uint8_t { kEasy, kNormal, kHard };
// How much the game helps the player drive.
enum class DrivingAssist : uint8_t { kOff, kBrake, kBrakeAndSteering };

// What a race is set up as beyond its track and ship: the field's difficulty,
// the laps, the computer ships and the driving assist. The default is the
// standard race, the one the game races without the front end.
struct RaceSetup {
    static constexpr int32_t kFewestLaps = 1;
    static constexpr int32_t kMostLaps = 9;
    static constexpr int32_t kStandardLaps = 3;
    static constexpr int32_t kMostComputerShips = 8;
    static constexpr int32_t kStandardComputerShips = kMostComputerShips;
    static constexpr Difficulty kLastDifficulty = Difficulty::kHard;
    static constexpr DrivingAssist kLastAssist = DrivingAssist::kBrakeAndSteering;

    Difficulty difficulty = Difficulty::kNormal;
    int32_t laps = kStandardLaps;                    // kFewestLaps..kMostLaps
    int32_t computerShips = kStandardComputerShips;  // 0..kMostComputerShips
    DrivingAssist assist = DrivingAssist::kOff;
    // Hard as the game first raced it, 1 % faster and without the field's
    // power-ups: how a replay from before the field was armed re-runs its race.
    bool unarmedHard = false;

    // Laps and field of the standard race, whose times count for the records.
    bool isStandard() const { return laps == kStandardLaps && computerShips == kStandardComputerShips; }
    // Every choice as without the front end.
    bool isDefault() const;
    // The player's round once the last lap is done.
    int16_t finishedRound() const { return int16_t(laps + 1); }
    // The last place of the field: the computer ships and the player.
    int32_t lastPlacing() const { return computerShips + 1; }
    // A lap count and field within their ranges.
    static bool isValidLaps(int32_t laps);
    static bool isValidComputerShips(int32_t ships);

    // The computer ships' pace as a share of the standard field's: 1 on Normal.
    float paceFactor() const;
    // The computer ships take and fire power-ups: Hard's armed field.
    bool fieldIsArmed() const { return difficulty == Difficulty::kHard && !unarmedHard; }

    // "easy", "normal" or "hard", as settings.json and the records say it.
    static const char* difficultyWord(Difficulty difficulty);
    // The difficulty a word names, or nothing.
    static std::optional<Difficulty> difficultyFromWord(const std::string& word);
    // "Easy", "Normal" or "Hard", as the screens show it.
    static const char* difficultyTitle(Difficulty difficulty);
    // "off", "brake" or "brake_and_steering", as settings.json, the records
    // and the command line say it.
    static const char* assistWord(DrivingAssist assist);
    // The assist a word names, or nothing.
    static std::optional<DrivingAssist> assistFromWord(const std::string& word);
    // "off", "brake" or "brake and steering", as the screens show it.
    static const char* assistTitle(DrivingAssist assist);
};

bool operator==(const RaceSetup& a, const RaceSetup& b);
bool operator!=(const RaceSetup& a, const RaceSetup& b);
