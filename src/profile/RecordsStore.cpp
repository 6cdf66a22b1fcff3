#include "profile/RecordsStore.h"

#include "game/RaceNames.h"
#include "platform/FileLock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;
using Problem = std::optional<std::string>;

constexpr const char* kRecords = "records";
// Each difficulty's list, Normal's the one there always was.
constexpr std::array<std::pair<const char*, const char*>, 3> kRecordLists = {
    {{"normal", "records"}, {"easy", "easy_records"}, {"hard", "hard_records"}}};
constexpr const char* kTrack = "track";
constexpr const char* kShip = "ship";
constexpr const char* kBestLap = "best_lap_seconds";
constexpr const char* kBestRace = "best_race_seconds";
constexpr const char* kBestPlacing = "best_placing";
constexpr const char* kRaces = "races";
constexpr const char* kDate = "date";
// Written only for a record whose latest best was driven with an assist.
constexpr const char* kAssisted = "assisted";
// More races than anyone drives; past it the count is damage, not play.
constexpr int64_t kMostRaces = 1000000000;

Json emptyDocument()
{
    return Json{{kRecords, Json::array()}};
}

template <typename Names>
bool isNameIn(const Json& value, const Names& names)
{
    return value.is_string() && std::find(names.begin(), names.end(), value.get<std::string>()) != names.end();
}

bool isPositiveSeconds(const Json& value)
{
    return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() > 0.0;
}

// A list naming some of the bests, each once.
bool isListOfBests(const Json& marked)
{
    if (!marked.is_array() || marked.empty())
        return false;
    std::set<std::string> seen;
    for (const Json& best : marked) {
        if (!best.is_string())
            return false;
        const std::string name = best.get<std::string>();
        if ((name != kBestLap && name != kBestRace && name != kBestPlacing) || !seen.insert(name).second)
            return false;
    }
    return true;
}

Problem entryProblem(const Json& entry, const std::string& where)
{
    if (!entry.is_object())
        return where + " is not an object";
    for (const char* key : {kTrack, kShip, kBestLap, kBestRace, kBestPlacing, kRaces, kDate})
        if (!entry.contains(key))
            return where + " has no " + key;
    if (!isNameIn(entry[kTrack], kTrackNames))
        return where + " names no known track";
    if (!isNameIn(entry[kShip], kShipModels))
        return where + " names no known ship";
    if (!isPositiveSeconds(entry[kBestLap]) || !isPositiveSeconds(entry[kBestRace]))
        return where + " has a time that is not a positive number of seconds";
    if (entry[kBestRace].get<double>() < entry[kBestLap].get<double>())
        return where + " has a race faster than its fastest lap";
    if (!PlayerFile::isWholeNumberIn(entry[kBestPlacing], 1, RecordsStore::kLastPlacing))
        return where + " has a place that is not 1 to " + std::to_string(RecordsStore::kLastPlacing);
    if (!PlayerFile::isWholeNumberIn(entry[kRaces], 1, kMostRaces))
        return where + " has a race count that is not a whole number from 1";
    if (!entry[kDate].is_string())
        return where + " has a date that is not text";
    if (entry.contains(kAssisted) && !isListOfBests(entry[kAssisted]))
        return where + " has an assisted mark that is not a list of its bests";
    return std::nullopt;
}

TrackRecord recordOf(const Json& entry, const char* difficulty)
{
    return TrackRecord{entry[kTrack].get<std::string>(),   entry[kShip].get<std::string>(),
                       entry[kBestLap].get<double>(),      entry[kBestRace].get<double>(),
                       entry[kBestPlacing].get<int32_t>(), entry[kRaces].get<int64_t>(),
                       entry[kDate].get<std::string>(),    difficulty,
                       entry.contains(kAssisted)};
}

// The list of `difficulty`'s records; Normal's for a word it does not know.
const char* listOf(const std::string& difficulty)
{
    for (const auto& [word, list] : kRecordLists)
        if (difficulty == word)
            return list;
    return kRecords;
}

Problem listProblem(const Json& list, const std::string& name)
{
    if (!list.is_array())
        return "its \"" + name + "\" is not a list";
    std::set<std::pair<std::string, std::string>> seen;
    const std::string of = name == kRecords ? "" : " of " + name;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        const std::string where = "record " + std::to_string(i + 1) + of;
        if (const Problem problem = entryProblem(entry, where))
            return problem;
        if (!seen.emplace(entry[kTrack].get<std::string>(), entry[kShip].get<std::string>()).second)
            return where + " repeats an earlier record's track and ship";
    }
    return std::nullopt;
}

bool isFor(const Json& entry, const FinishedRace& race)
{
    return entry[kTrack] == race.track && entry[kShip] == race.ship;
}

// Writes `value` when it beats the entry's best so far (lower is better).
template <typename Value>
bool improve(Json& entry, const char* key, Value value)
{
    if (entry.contains(key) && entry[key].get<Value>() <= value)
        return false;
    entry[key] = value;
    return true;
}

// Each best keeps whether the race that set it had a driving assist; the
// record is marked while any of them did.
void markAssisted(Json& entry, const char* best, bool assisted)
{
    Json marked = entry.value(kAssisted, Json::array());
    marked.erase(std::remove(marked.begin(), marked.end(), Json(best)), marked.end());
    if (assisted)
        marked.push_back(best);
    if (marked.empty())
        entry.erase(kAssisted);
    else
        entry[kAssisted] = marked;
}

// Writes `value` when it beats the entry's best so far (lower is better),
// with whether it was set with an assist.
template <typename Value>
bool improveBest(Json& entry, const char* key, Value value, bool assisted)
{
    if (!improve(entry, key, value))
        return false;
    markAssisted(entry, key, assisted);
    return true;
}

}  // namespace

RecordsStore::RecordsStore(const std::string& path) : file_(path, problemIn), document_(emptyDocument())
{
    if (auto document = file_.load()) {
        document_ = std::move(*document);
        records_ = fromDocument(document_);
    }
}

std::optional<std::string> RecordsStore::problemIn(const nlohmann::ordered_json& document)
{
    if (!document.is_object())
        return std::string("it is not a JSON object");
    if (!document.contains(kRecords) || !document[kRecords].is_array())
        return std::string("it has no \"records\" list");
    for (const auto& [word, list] : kRecordLists)
        if (document.contains(list))
            if (const Problem problem = listProblem(document[list], list))
                return problem;
    return std::nullopt;
}

std::vector<TrackRecord> RecordsStore::fromDocument(const nlohmann::ordered_json& document)
{
    std::vector<TrackRecord> records;
    for (const auto& [word, list] : kRecordLists)
        if (document.contains(list))
            for (const Json& entry : document[list])
                records.push_back(recordOf(entry, word));
    return records;
}

std::optional<TrackRecord> RecordsStore::recordFor(const std::string& track, const std::string& ship,
                                                  const std::string& difficulty) const
{
    for (const TrackRecord& record : records_)
        if (record.track == track && record.ship == ship && record.difficulty == difficulty)
            return record;
    return std::nullopt;
}

nlohmann::ordered_json& RecordsStore::entryFor(const FinishedRace& race)
{
    Json& entries = document_[listOf(race.difficulty)];
    if (!entries.is_array())
        entries = Json::array();
    for (Json& entry : entries)
        if (isFor(entry, race))
            return entry;
    entries.push_back(Json{{kTrack, race.track}, {kShip, race.ship}});
    return entries.back();
}

// Under the lock, the race is counted into the file as it is on disk now,
// not into the copy read at start: another game may have saved its own
// races since, and they must stay.
bool RecordsStore::noteRace(const FinishedRace& race, const std::string& date)
{
    const FileLock lock(file_.savesToFile() ? file_.path() : std::string());
    takeInTheFileOnDisk();
    const bool record = count(race, date);
    records_ = fromDocument(document_);
    file_.save(document_);
    return record;
}

// A file that is gone or damaged by now leaves the copy in hand as the one
// to save (a damaged one is set aside as at start).
void RecordsStore::takeInTheFileOnDisk()
{
    if (!file_.savesToFile())
        return;
    if (auto document = file_.load())
        document_ = std::move(*document);
}

bool RecordsStore::count(const FinishedRace& race, const std::string& date)
{
    Json& entry = entryFor(race);
    bool record = improveBest(entry, kBestLap, race.bestLap(), race.assisted);
    record = improveBest(entry, kBestRace, race.raceSeconds, race.assisted) || record;
    record = improveBest(entry, kBestPlacing, race.placing, race.assisted) || record;
    entry[kRaces] = entry.value(kRaces, int64_t(0)) + 1;
    if (record)
        entry[kDate] = date;
    return record;
}
