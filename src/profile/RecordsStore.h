#pragma once

#include "profile/FinishedRace.h"
#include "profile/PlayerFile.h"
#include "profile/TrackRecord.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// records.json: the player's bests per track and ship, read when made (a
// damaged file is set aside and the records start empty) and, after every
// race that counts, read again and written safely under a lock beside it, so
// that games saving into one data directory at once all keep their races. Members the game does not know are
// kept and written back. The file:
//   {"records": [{"track": "track1", "ship": "ekiben", "best_lap_seconds": 24.5,
//                 "best_race_seconds": 79.25, "best_placing": 2, "races": 3,
//                 "date": "2024-05-01T18:30:00Z"}, ...],
//    "easy_records": [...], "hard_records": [...]}
// "records" are Normal's, as they always were; Easy's and Hard's bests have
// lists of their own, so that one difficulty's never beats another's and a
// game that knows only "records" keeps them as members it does not know.
class RecordsStore {
public:
    // The last place in a race: the player and eight computer ships.
    static constexpr int32_t kLastPlacing = 9;

    // Reads the file at `path`; a missing one gives no records, silently.
    explicit RecordsStore(const std::string& path);

    // Every track and ship raced, in the order first raced: Normal's, then Easy's, then Hard's.
    const std::vector<TrackRecord>& records() const { return records_; }
    // The record of one track and ship `model` against `difficulty`'s field, if raced.
    std::optional<TrackRecord> recordFor(const std::string& track, const std::string& model,
                                         const std::string& difficulty = "normal") const;
    // Counts a finished race at `date` (UTC, ISO 8601) into the file as it is
    // now and saves; true when it set a record: the first race there, or a
    // faster lap, a faster race or a better place than ever before.
    bool noteRace(const FinishedRace& race, const std::string& date);
    // The file.
    const PlayerFile& file() const { return file_; }

    // Why a parsed records document cannot be used, or nothing.
    static std::optional<std::string> problemIn(const nlohmann::ordered_json& document);
    // The records of a document problemIn() accepts.
    static std::vector<TrackRecord> fromDocument(const nlohmann::ordered_json& document);

private:
    nlohmann::ordered_json& entryFor(const FinishedRace& race);
    void takeInTheFileOnDisk();
    bool count(const FinishedRace& race, const std::string& date);

    PlayerFile file_;
    nlohmann::ordered_json document_;
    std::vector<TrackRecord> records_;
};
