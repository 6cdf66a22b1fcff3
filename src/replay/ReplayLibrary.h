#pragma once

#include "replay/Replay.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The player's replays in the data directory's replays/: every finished race
// as race-<number>-<UTC time>.replay, the newest kRecentKept of them kept (the
// race just finished always among them; names of any other shape are left
// alone), and the fastest race the player drove on each track with each ship
// as best-<track>-<ship>.replay (best-<track>-<ship>-easy.replay and -hard
// against those fields), which that track's and ship's record stands for. The best follows the records' rule: a race the computer drove or took
// part in is kept among the races but never becomes the best, and a best whose
// file says the computer drove is no best (neither a ghost nor the record's
// race). A damaged best replay is set aside as NAME.damaged-<UTC time> and
// said once, never a crash. Games keep their races one at a time under
// replays/library.lock, and keeping a race removes the temporary files a game
// killed while saving a replay left there a minute or more ago.
class ReplayLibrary {
public:
    // Finished races kept besides the bests.
    static constexpr std::size_t kRecentKept = 10;

    // The library in `dataDirectory`/replays; an empty directory (no home)
    // keeps nothing and finds nothing.
    explicit ReplayLibrary(const std::string& dataDirectory);

    // Keeps `replay` as the newest race, and as the best of its track and
    // ship when the player drove it and finished faster than the best so far. The path written,
    // or nothing when it could not be (said once on standard error).
    std::optional<std::string> keep(const Replay& replay);
    // The player's best race on `track` (0..2) with ship `model` (0..4), when one
    // is kept, sound and driven by the player.
    // A best is a standard race (three laps, the whole field) of `difficulty`.
    std::optional<Replay> best(int track, int model, Difficulty difficulty = Difficulty::kNormal);
    // Where the best race on `track` with ship `model` against `difficulty`'s field is kept.
    std::string bestPath(int track, int model, Difficulty difficulty = Difficulty::kNormal) const;
    // The kept races, oldest first.
    std::vector<std::string> recent() const;

    // The sum of a finished race's laps in ticks; nothing for an unfinished one.
    static std::optional<int64_t> raceTicks(const Replay& replay);
    // The race may stand for a record: the player drove the standard race to the finish.
    static bool countsAsTheBest(const Replay& replay);

private:
    // A kept race and the number its name gives it.
    struct RaceFile {
        uint64_t number;
        std::string path;

        // Oldest first: by number, then (leading zeros) by name.
        bool operator<(const RaceFile& other) const
        {
            return number != other.number ? number < other.number : path < other.path;
        }
    };

    std::optional<std::string> write(const std::string& path, const Replay& replay);
    std::string newRacePath() const;
    std::vector<RaceFile> numberedAfresh(const std::vector<RaceFile>& races) const;
    std::string pathInDirectory(const std::string& name) const;
    std::vector<RaceFile> raceFiles() const;
    void keepOnlyTheNewest(const std::string& justWritten) const;
    bool isFaster(const Replay& replay);

    std::string directory_;
};
