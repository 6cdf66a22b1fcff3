/*
 * Asks the simulation at each update whether the race is over, then turns its results once into a
 * FinishedRace for RecordsStore and keeps the answer in setRecord_ for the run report.
 */
#include "profile/RaceRecorder.h"

#include "engine/Simulator.h"
#include "game/RaceChoice.h"
#include "platform/JsonObject.h"
#include "platform/UtcText.h"
#include "profile/FinishedRace.h"
#include "profile/RecordsStore.h"

#include <ctime>

namespace {

constexpr const char* kDateFormat = "%Y-%m-%dT%H:%M:%SZ";

std::string utcNow()
{
    return utcText(std::time(nullptr), kDateFormat);
}

}  // namespace

RaceRecorder::RaceRecorder(RecordsStore& records) : records_(records) {}

void RaceRecorder::update(const Simulator& simulator)
{
    if (setRecord_ || !simulator.isFinished())
        return;
    // Only the standard race's laps and field make times that compare.
    if (!raceSetup.isStandard()) {
        setRecord_ = false;
        return;
    }
    JsonObject results;
    simulator.reportResults(results);
    std::optional<FinishedRace> race = FinishedRace::fromReport(results.value());
    if (race) {
        race->difficulty = RaceSetup::difficultyWord(raceSetup.difficulty);
        race->assisted = raceSetup.assist != DrivingAssist::kOff;
    }
    // A report that yields no race gives false without calling noteRace. A value set here, false
    // included, keeps later ticks from counting the same race again.
    setRecord_ = race && records_.noteRace(*race, utcNow());
}

void RaceRecorder::addTo(JsonObject& race) const
{
    race.addBool("record", setRecord_.value_or(false));
}
