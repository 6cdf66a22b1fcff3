// records.json as the game reads it: any bytes are either refused with a
// reason or give records that hold together, and those records written out
// read back the same.
#include "FuzzExpect.h"

#include "game/RaceNames.h"
#include "profile/PlayerFile.h"
#include "profile/RecordsStore.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A template because the track and ship tables may differ in type or length; the search goes
// through the table in turn and compares text, so letter case counts.
template <typename Names>
bool known(const std::string& name, const Names& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Aborts on the first rule a record breaks. The entry point runs it on each record before the
// write-and-read-back check, so that comparison starts from finite times.
void expectHoldsTogether(const TrackRecord& record)
{
    fuzzExpect(known(record.track, kTrackNames) && known(record.ship, kShipModels), "a known track and ship");
    fuzzExpect(std::isfinite(record.bestLapSeconds) && record.bestLapSeconds > 0.0, "a positive lap time");
    // The lap time was shown to be positive just above, so this lower bound makes the race time
    // positive too.
    fuzzExpect(std::isfinite(record.bestRaceSeconds) && record.bestRaceSeconds >= record.bestLapSeconds,
               "a race no faster than its lap");
    fuzzExpect(record.bestPlacing >= 1 && record.bestPlacing <= RecordsStore::kLastPlacing, "a place 1 to 9");
    fuzzExpect(record.races >= 1, "at least one race");
    fuzzExpect(record.difficulty == "easy" || record.difficulty == "normal" || record.difficulty == "hard",
               "a known difficulty");
}

// Order matters: entry i of one list is compared with entry i of the other, and the four-iterator
// std::equal gives false when the lengths differ. Times are compared exactly, with no tolerance,
// so a time that loses its last digit in the written text counts as a change.
bool sameRecords(const std::vector<TrackRecord>& a, const std::vector<TrackRecord>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TrackRecord& x, const TrackRecord& y) {
        return x.track == y.track && x.ship == y.ship && x.bestLapSeconds == y.bestLapSeconds &&
               x.bestRaceSeconds == y.bestRaceSeconds && x.bestPlacing == y.bestPlacing && x.races == y.races &&
               x.date == y.date && x.difficulty == y.difficulty && x.assisted == y.assisted;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto document = PlayerFile::parse(text, RecordsStore::problemIn, problem);
    if (!document) {
        fuzzExpect(!problem.empty(), "a refused file has a reason");
        return 0;
    }
    const std::vector<TrackRecord> records = RecordsStore::fromDocument(*document);
    std::size_t entries = 0;
    // A list the file leaves out counts as 0. The contains test has to come first, because [] on a
    // constant JSON object needs the key to exist. With two entries in "records", one in
    // "hard_records" and no "easy_records", three records are expected.
    for (const char* list : {"records", "easy_records", "hard_records"})
        entries += document->contains(list) ? (*document)[list].size() : 0;
    fuzzExpect(records.size() == entries, "every entry of every difficulty's list is a record");
    for (const TrackRecord& record : records)
        expectHoldsTogether(record);
    std::string again;
    const auto reread = PlayerFile::parse(document->dump(2), RecordsStore::problemIn, again);
    fuzzExpect(reread.has_value(), "what the game writes it reads again");
    // Reading through reread is allowed here because the check above aborts when the second parse
    // gave nothing.
    fuzzExpect(sameRecords(RecordsStore::fromDocument(*reread), records), "the records read back the same");
    return 0;
}
