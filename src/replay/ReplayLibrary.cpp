#include "replay/ReplayLibrary.h"

#include "game/RaceNames.h"
#include "platform/DirectoryEntries.h"
#include "platform/FileLock.h"
#include "platform/Log.h"
#include "platform/StagedFile.h"
#include "platform/UtcText.h"
#include "profile/PlayerFile.h"
#include "replay/ReplayCodec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <numeric>
#include <system_error>

#include <fcntl.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kReplaysDirectory = "replays";
constexpr const char* kRacePrefix = "race-";
constexpr const char* kExtension = ".replay";
// Two games finishing at once take turns at the library under this lock:
// otherwise both read the old best and the slower can be written last, and
// both pick the same name for their races in the same second.
constexpr const char* kLockName = "library";
constexpr const char* kRaceTimeFormat = "%Y%m%dT%H%M%SZ";
constexpr std::size_t kNameSize = 96;
// 20240501T183000Z: the date's eight digits, T, the clock's six digits, Z.
constexpr std::size_t kDateDigits = 8;
constexpr std::size_t kClockDigits = 6;
constexpr std::size_t kRaceTimeSize = kDateDigits + 1 + kClockDigits + 1;
constexpr uint64_t kLargestRaceNumber = std::numeric_limits<uint64_t>::max();

std::string utcStamp()
{
    return utcText(std::time(nullptr), kRaceTimeFormat);
}

bool allDigits(const std::string& text, std::size_t from, std::size_t count)
{
    return std::all_of(text.begin() + std::ptrdiff_t(from), text.begin() + std::ptrdiff_t(from + count),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// 20240501T183000Z, as kRaceTimeFormat writes it.
bool isRaceTime(const std::string& text)
{
    constexpr std::size_t kClockAt = kDateDigits + 1;
    return text.size() == kRaceTimeSize && allDigits(text, 0, kDateDigits) && text[kDateDigits] == 'T' &&
           allDigits(text, kClockAt, kClockDigits) && text[kClockAt + kClockDigits] == 'Z';
}

// race-<number>-<UTC time>.replay, as newRacePath() names them: a number
// that fits 64 bits (leading zeros allowed) and a time of exactly
// kRaceTimeFormat's shape. Any other name is not one of ours: never
// counted, never removed.
std::optional<uint64_t> raceNumberIn(const std::string& name)
{
    const std::size_t digitsAt = std::strlen(kRacePrefix);
    const std::size_t extensionSize = std::strlen(kExtension);
    if (name.rfind(kRacePrefix, 0) != 0 || name.size() < digitsAt + 1 + kRaceTimeSize + extensionSize ||
        name.compare(name.size() - extensionSize, extensionSize, kExtension) != 0)
        return std::nullopt;
    const std::size_t timeAt = name.size() - extensionSize - kRaceTimeSize;
    if (name[timeAt - 1] != '-' || !isRaceTime(name.substr(timeAt, kRaceTimeSize)))
        return std::nullopt;
    const char* first = name.data() + digitsAt;
    const char* last = name.data() + timeAt - 1;
    uint64_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc() || end != last)
        return std::nullopt;
    return number;
}

// Normal's bests keep the names they always had; Easy's and Hard's say their difficulty.
std::string bestName(std::size_t track, std::size_t ship, Difficulty difficulty)
{
    const std::string level =
        difficulty == Difficulty::kNormal ? std::string() : std::string("-") + RaceSetup::difficultyWord(difficulty);
    return std::string("best-") + kTrackNames.at(track) + "-" + kShipModels.at(ship) + level + kExtension;
}

bool isBestName(const std::string& name)
{
    for (const Difficulty difficulty : {Difficulty::kEasy, Difficulty::kNormal, Difficulty::kHard})
        for (std::size_t track = 0; track < kTrackCount; ++track)
            for (std::size_t ship = 0; ship < kShipModelCount; ++ship)
                if (name == bestName(track, ship, difficulty))
                    return true;
    return false;
}

// The names the library writes, whose stages a killed game may leave.
bool isReplayName(const std::string& name)
{
    return raceNumberIn(name).has_value() || isBestName(name);
}

std::string raceTimeIn(const std::string& name)
{
    return name.substr(name.size() - std::strlen(kExtension) - kRaceTimeSize, kRaceTimeSize);
}

std::string raceName(uint64_t number, const std::string& time)
{
    char name[kNameSize];
    std::snprintf(name, sizeof name, "%s%06llu-%s%s", kRacePrefix, static_cast<unsigned long long>(number),
                  time.c_str(), kExtension);
    return name;
}

}  // namespace

ReplayLibrary::ReplayLibrary(const std::string& dataDirectory)
    : directory_(dataDirectory.empty() ? std::string() : (fs::path(dataDirectory) / kReplaysDirectory).string())
{
}

std::optional<int64_t> ReplayLibrary::raceTicks(const Replay& replay)
{
    if (!replay.finished)
        return std::nullopt;
    return std::accumulate(replay.lapTicks.begin(), replay.lapTicks.end(), int64_t(0));
}

bool ReplayLibrary::countsAsTheBest(const Replay& replay)
{
    return replay.finished && !replay.autopilot && replay.setup.isStandard();
}

std::string ReplayLibrary::bestPath(int track, int ship, Difficulty difficulty) const
{
    return pathInDirectory(bestName(std::size_t(track), std::size_t(ship), difficulty));
}

std::optional<std::string> ReplayLibrary::keep(const Replay& replay)
{
    if (directory_.empty())
        return std::nullopt;
    std::error_code error;
    fs::create_directories(directory_, error);
    if (error) {
        logWarning("could not create the replays directory %s: %s", directory_.c_str(), error.message().c_str());
        return std::nullopt;
    }
    const FileLock lock(pathInDirectory(kLockName));
    // A race's name is never written twice, so no later save of it would
    // remove the stage a game killed while writing it left behind.
    StagedFile::removeStaleStagesIn(directory_, isReplayName);
    // Read before the new race is written: a damaged best is set aside first.
    const bool best = isFaster(replay);
    const std::optional<std::string> path = write(newRacePath(), replay);
    if (path)
        keepOnlyTheNewest(*path);
    if (best)
        write(bestPath(replay.track, replay.ship, replay.setup.difficulty), replay);
    return path;
}

bool ReplayLibrary::isFaster(const Replay& replay)
{
    const std::optional<int64_t> ticks = raceTicks(replay);
    if (!ticks || !countsAsTheBest(replay))
        return false;
    const std::optional<Replay> best = this->best(replay.track, replay.ship, replay.setup.difficulty);
    const std::optional<int64_t> bestTicks = best ? raceTicks(*best) : std::nullopt;
    return !bestTicks || *ticks < *bestTicks;
}

std::optional<Replay> ReplayLibrary::best(int track, int ship, Difficulty difficulty)
{
    if (directory_.empty())
        return std::nullopt;
    const std::string path = bestPath(track, ship, difficulty);
    std::error_code error;
    if (!fs::exists(path, error))
        return std::nullopt;
    std::string problem;
    std::optional<Replay> replay = ReplayCodec::readFile(path, problem);
    const bool matches = replay && replay->track == track && replay->ship == ship &&
                         replay->setup.difficulty == difficulty && replay->setup.isStandard();
    // The computer's race under the best's name is sound, only not the
    // player's: it stays where it is until the player's own race replaces it.
    if (matches)
        return replay->autopilot ? std::nullopt : replay;
    if (replay)
        problem = path + ": a race on another track, with another ship or of another setup";
    const std::string kept = PlayerFile::damagedName(path, std::time(nullptr));
    if (std::rename(path.c_str(), kept.c_str()) == 0)
        logWarning("%s; kept as %s", problem.c_str(), kept.c_str());
    else
        logWarning("%s; it cannot be set aside", problem.c_str());
    return std::nullopt;
}

std::optional<std::string> ReplayLibrary::write(const std::string& path, const Replay& replay)
{
    std::string problem;
    if (ReplayCodec::writeFile(path, replay, problem))
        return path;
    logWarning("could not save the replay %s", problem.c_str());
    return std::nullopt;
}

// Numbered on from the newest kept race, so that a name is never used twice
// (a race removed from the ten must not come back as the newest). When no
// number is left above the newest (a name with the largest number is
// there), the kept races are first numbered afresh from 1 in their order.
std::string ReplayLibrary::newRacePath() const
{
    std::vector<RaceFile> races = raceFiles();
    if (!races.empty() && races.back().number == kLargestRaceNumber)
        races = numberedAfresh(races);
    uint64_t number = races.empty() ? 1 : std::min(races.back().number, kLargestRaceNumber - 1) + 1;
    const std::string time = utcStamp();
    std::string path = pathInDirectory(raceName(number, time));
    // Something that is none of our races (a directory, say) may hold the name.
    std::error_code error;
    while (fs::symlink_status(path, error).type() != fs::file_type::not_found && number < kLargestRaceNumber)
        path = pathInDirectory(raceName(++number, time));
    return path;
}

// Renamed only where the new name is free: a rename never replaces a file.
std::vector<ReplayLibrary::RaceFile> ReplayLibrary::numberedAfresh(const std::vector<RaceFile>& races) const
{
    std::vector<RaceFile> renamed;
    uint64_t number = 0;
    for (const RaceFile& race : races) {
        const std::string name = fs::path(race.path).filename().string();
        const std::string path = pathInDirectory(raceName(++number, raceTimeIn(name)));
        const bool moved = path == race.path ||
                           ::renameat2(AT_FDCWD, race.path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
        renamed.push_back(moved ? RaceFile{number, path} : race);
    }
    std::sort(renamed.begin(), renamed.end());
    return renamed;
}

std::string ReplayLibrary::pathInDirectory(const std::string& name) const
{
    return (fs::path(directory_) / name).string();
}

std::vector<ReplayLibrary::RaceFile> ReplayLibrary::raceFiles() const
{
    std::vector<RaceFile> races;
    std::error_code error;
    if (directory_.empty() || !fs::is_directory(directory_, error))
        return races;
    for (const fs::directory_entry& entry : directoryEntries(directory_)) {
        const std::optional<uint64_t> number = raceNumberIn(entry.path().filename().string());
        if (number && entry.is_regular_file(error))
            races.push_back(RaceFile{*number, entry.path().string()});
    }
    std::sort(races.begin(), races.end());
    return races;
}

std::vector<std::string> ReplayLibrary::recent() const
{
    std::vector<std::string> paths;
    for (const RaceFile& race : raceFiles())
        paths.push_back(race.path);
    return paths;
}

// The race just written stays whatever the others are numbered.
void ReplayLibrary::keepOnlyTheNewest(const std::string& justWritten) const
{
    std::vector<RaceFile> others = raceFiles();
    others.erase(std::remove_if(others.begin(), others.end(),
                                [&](const RaceFile& race) { return race.path == justWritten; }),
                 others.end());
    const std::size_t othersKept = kRecentKept - 1;
    std::error_code error;
    for (std::size_t i = 0; i + othersKept < others.size(); ++i)
        fs::remove(others[i].path, error);
}
