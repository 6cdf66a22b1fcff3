#include "game/RaceSetup.h"

#include <array>
#include <cstddef>

namespace {

// Easy's field drives a tenth slower: a newcomer with the driving assist
// wins there. The field runs close together, so Hard needs little: 1.5 %
// faster, with the field firing, puts the assisted newcomer behind mid-field
// (a median of 7th) and still leaves the autopilot on the podium in 14 races
// of 15 (bench/difficulty.sh); at 2 % it drops to fifth on four of them.
constexpr float kEasyPace = 0.9f;
constexpr float kNormalPace = 1.0f;
constexpr float kHardPace = 1.015f;
constexpr float kUnarmedHardPace = 1.01f;

constexpr std::array<const char*, 3> kDifficultyWords = {"easy", "normal", "hard"};
constexpr std::array<const char*, 3> kDifficultyTitles = {"Easy", "Normal", "Hard"};
constexpr std::array<const char*, 3> kAssistWords = {"off", "brake", "brake_and_steering"};
constexpr std::array<const char*, 3> kAssistTitles = {"off", "brake", "brake and steering"};

}  // namespace

bool RaceSetup::isDefault() const
{
    return *this == RaceSetup{};
}

bool RaceSetup::isValidLaps(int32_t count)
{
    return count >= kFewestLaps && count <= kMostLaps;
}

bool RaceSetup::isValidComputerShips(int32_t ships)
{
    return ships >= 0 && ships <= kMostComputerShips;
}

float RaceSetup::paceFactor() const
{
    switch (difficulty) {
    case Difficulty::kEasy:
        return kEasyPace;
    case Difficulty::kHard:
        return unarmedHard ? kUnarmedHardPace : kHardPace;
    case Difficulty::kNormal:
        break;
    }
    return kNormalPace;
}

const char* RaceSetup::difficultyWord(Difficulty level)
{
    return kDifficultyWords.at(std::size_t(level));
}

std::optional<Difficulty> RaceSetup::difficultyFromWord(const std::string& word)
{
    for (std::size_t index = 0; index < kDifficultyWords.size(); ++index)
        if (word == kDifficultyWords[index])
            return Difficulty(index);
    return std::nullopt;
}

const char* RaceSetup::difficultyTitle(Difficulty level)
{
    return kDifficultyTitles.at(std::size_t(level));
}

const char* RaceSetup::assistWord(DrivingAssist assist)
{
    return kAssistWords.at(std::size_t(assist));
}

std::optional<DrivingAssist> RaceSetup::assistFromWord(const std::string& word)
{
    for (std::size_t index = 0; index < kAssistWords.size(); ++index)
        if (word == kAssistWords[index])
            return DrivingAssist(index);
    return std::nullopt;
}

const char* RaceSetup::assistTitle(DrivingAssist assist)
{
    return kAssistTitles.at(std::size_t(assist));
}

bool operator==(const RaceSetup& a, const RaceSetup& b)
{
    return a.difficulty == b.difficulty && a.laps == b.laps && a.computerShips == b.computerShips &&
           a.assist == b.assist && a.unarmedHard == b.unarmedHard;
}

bool operator!=(const RaceSetup& a, const RaceSetup& b)
{
    return !(a == b);
}
