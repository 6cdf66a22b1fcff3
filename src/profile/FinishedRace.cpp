/*
 * Turns a run report's race object into a FinishedRace in two stages. The first checks that each
 * needed field is present, of the right type and in range; the second copies the values and checks
 * the track and ship against the game's lists. Since the checks come first, the conversions after
 * them need no error handling.
 */
#include "profile/FinishedRace.h"

#include "game/RaceNames.h"
#include "profile/RecordsStore.h"

#include <algorithm>
#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// The report's word for a race the player drove from the start.
constexpr const char* kPlayerDriver = "player";

bool isPositiveSeconds(const Json& value)
{
    // The type is tested first because get<double>() throws on a value that is no number.
    return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() > 0.0;
}

bool isString(const Json& race, const char* key, const std::string& wanted = {})
{
    // An empty `wanted` accepts any string. The key must be known to exist before it is read,
    // since indexing a const object by a missing key is undefined.
    return race.contains(key) && race[key].is_string() && (wanted.empty() || race[key].get<std::string>() == wanted);
}

bool holdsTogether(const Json& race)
{
    if (!race.is_object() || !race.contains("finished") || race["finished"] != true)
        return false;
    if (!isString(race, "driver", kPlayerDriver) || !isString(race, "track") || !isString(race, "ship"))
        return false;
    if (!race.contains("race_seconds") || !isPositiveSeconds(race["race_seconds"]))
        return false;
    if (!race.contains("placing") || !PlayerFile::isWholeNumberIn(race["placing"], 1, RecordsStore::kLastPlacing))
        return false;
    // The empty list is refused here because all_of() below is true for no laps at all.
    if (!race.contains("lap_times") || !race["lap_times"].is_array() || race["lap_times"].empty())
        return false;
    const Json& laps = race["lap_times"];
    return std::all_of(laps.begin(), laps.end(), isPositiveSeconds);
}

template <typename Names>
bool isKnown(const std::string& name, const Names& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::optional<FinishedRace> FinishedRace::fromReport(const nlohmann::ordered_json& race)
{
    if (!holdsTogether(race))
        return std::nullopt;
    FinishedRace finished;
    finished.track = race["track"].get<std::string>();
    finished.ship = race["ship"].get<std::string>();
    // Membership needs the exact spelling, upper and lower case included.
    if (!isKnown(finished.track, kTrackNames) || !isKnown(finished.ship, kShipModels))
        return std::nullopt;
    for (const Json& lap : race["lap_times"])
        finished.lapTimes.push_back(lap.get<double>());
    finished.raceSeconds = race["race_seconds"].get<double>();
    // The placing was already checked to be a whole number from 1 to kLastPlacing. The difficulty
    // and the assist flag are not read from the report and keep their defaults.
    finished.placing = race["placing"].get<int32_t>();
    return finished;
}

double FinishedRace::bestLap() const
{
    // The guard is needed because min_element() of an empty list returns end(), which must not be
    // dereferenced.
    return lapTimes.empty() ? 0.0 : *std::min_element(lapTimes.begin(), lapTimes.end());
}
