#pragma once

#include "LeaderboardRecords.h"

// What the server asks of the race core: to decide one uploaded replay against
// the attempt it was uploaded for. A judge decodes the file and refuses it with
// its reason when it is cut short or damaged, was driven by the autopilot,
// names a game version or world other than the server's, or a seed, track,
// ship or difficulty other than the attempt's; otherwise it races the keys
// itself and ranks the replay at the race time it counted (or flags it for a
// person to look at). A judge serves one worker thread; it may throw, and the
// submission is then judged again later.
class ReplayJudge {
public:
    virtual ~ReplayJudge() = default;

    // The verdict on `replay`, uploaded for `attempt`.
    virtual Verdict judge(const ReplayBytes& replay, const Attempt& attempt) = 0;
};
