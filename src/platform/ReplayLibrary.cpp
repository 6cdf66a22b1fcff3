/*
 * Keeps recorded races in a replays folder: a numbered run of recent ones, and one best per track
 * and ship. keep() compares the race with the stored best, writes it under a new number, removes
 * the oldest beyond the limit, and then writes the best file if it was faster. Numbering and
 * pruning rest on recent(), which lists the folder afresh on each call in number order, so the
 * file names are the only index. With no data directory, nothing is kept.
 */
#include "platform/ReplayLibrary.h"

#include "platform/Log.h"
#include "platform/PlayerFile.h"
#include "platform/RaceNames.h"
#include "platform/ReplayCodec.h"
#include "platform/UtcText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kReplaysDirectory = "replays";
constexpr const char* kRacePrefix = "race-";
constexpr const char* kExtension = ".replay";
constexpr const char* kRaceTimeFormat = "%Y%m%dT%H%M%SZ";
constexpr std::size_t kNameSize = 96;
constexpr int kDecimal = 10;

std::string utcStamp()
{
    return utcText(std::time(nullptr), kRaceTimeFormat);
}

// race-<number>-<UTC time>.replay: the number counts the races kept.
bool isRaceFile(const fs::path& path)
{
    const std::string name = path.filename().string();
    const std::size_t digitsAt = std::strlen(kRacePrefix);
    // The digit test keeps out names like race-old.replay, which raceNumber() would read as 0.
    return name.rfind(kRacePrefix, 0) == 0 && path.extension() == kExtension && name.size() > digitsAt &&
           std::isdigit(static_cast<unsigned char>(name[digitsAt]));
}

uint64_t raceNumber(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    // Relies on isRaceFile() having matched the prefix; strtoull stops at the next dash, so
    // race-000012-... gives 12.
    return std::strtoull(name.c_str() + std::strlen(kRacePrefix), nullptr, kDecimal);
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
    // The int64_t start value makes the running total 64 bits wide, whatever the type of a lap.
    return std::accumulate(replay.lapTicks.begin(), replay.lapTicks.end(), int64_t(0));
}

bool ReplayLibrary::countsAsTheBest(const Replay& replay)
{
    return replay.finished && !replay.autopilot;
}

std::string ReplayLibrary::bestPath(int track, int ship) const
{
    // at() throws for a track or ship number outside the name tables.
    const std::string name = std::string("best-") + kTrackNames.at(std::size_t(track)) + "-" +
                             kShipModels.at(std::size_t(ship)) + kExtension;
    return (fs::path(directory_) / name).string();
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
    // Read before the new race is written: a damaged best is set aside first.
    const bool best = isFaster(replay, replay.track, replay.ship);
    const std::optional<std::string> path = write(newRacePath(), replay);
    // Old races are removed only once the new one has been written, so a failed save costs none of
    // them.
    if (path)
        keepOnlyTheNewest();
    // Tried even when the numbered copy failed; the returned path speaks only of that copy.
    if (best)
        write(bestPath(replay.track, replay.ship), replay);
    return path;
}

bool ReplayLibrary::isFaster(const Replay& replay, int track, int ship)
{
    const std::optional<int64_t> ticks = raceTicks(replay);
    if (!ticks || !countsAsTheBest(replay))
        return false;
    const std::optional<Replay> best = this->best(track, ship);
    const std::optional<int64_t> bestTicks = best ? raceTicks(*best) : std::nullopt;
    // A tie keeps the old best: with 5400 stored, 5399 is faster and 5400 is not. With no best, or
    // one that never finished, a finished race wins.
    return !bestTicks || *ticks < *bestTicks;
}

// Also called through isFaster(), so a mere comparison can rename a damaged best file.
std::optional<Replay> ReplayLibrary::best(int track, int ship)
{
    if (directory_.empty())
        return std::nullopt;
    const std::string path = bestPath(track, ship);
    std::error_code error;
    if (!fs::exists(path, error))
        return std::nullopt;
    std::string problem;
    std::optional<Replay> replay = ReplayCodec::readFile(path, problem);
    const bool matches = replay && replay->track == track && replay->ship == ship;
    // The computer's race under the best's name is sound, only not the
    // player's: it stays where it is until the player's own race replaces it.
    if (matches)
        return replay->autopilot ? std::nullopt : replay;
    // A replay that reads well but belongs elsewhere needs its own words here, and is set aside
    // like a damaged one.
    if (replay)
        problem = path + ": a race on another track or with another ship";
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
// (a race removed from the ten must not come back as the newest).
std::string ReplayLibrary::newRacePath() const
{
    const std::vector<std::string> races = recent();
    const uint64_t number = races.empty() ? 1 : raceNumber(races.back()) + 1;
    char name[kNameSize];
    // Six digits are a minimum, not a limit: 7 gives race-000007-, and 1234567 is written whole.
    std::snprintf(name, sizeof name, "%s%06llu-%s%s", kRacePrefix, static_cast<unsigned long long>(number),
                  utcStamp().c_str(), kExtension);
    return (fs::path(directory_) / name).string();
}

std::vector<std::string> ReplayLibrary::recent() const
{
    std::vector<std::string> races;
    std::error_code error;
    if (directory_.empty() || !fs::is_directory(directory_, error))
        return races;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory_, error))
        if (entry.is_regular_file(error) && isRaceFile(entry.path()))
            races.push_back(entry.path().string());
    // Sorted by value, not as text, so 1000000 comes after 999999.
    std::sort(races.begin(), races.end(),
              [](const std::string& a, const std::string& b) { return raceNumber(a) < raceNumber(b); });
    return races;
}

void ReplayLibrary::keepOnlyTheNewest() const
{
    const std::vector<std::string> races = recent();
    if (races.size() <= kRecentKept)
        return;
    std::error_code error;
    // With 12 races and kRecentKept at 10, i takes 0 and 1, the two oldest.
    for (std::size_t i = 0; i + kRecentKept < races.size(); ++i)
        fs::remove(races[i], error);
}
