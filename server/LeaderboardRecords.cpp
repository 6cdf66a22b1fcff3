/*
 * Maps each submission state to a fixed lowercase word; a value outside the enumeration comes out
 * as "refused", never null.
 */
#include "LeaderboardRecords.h"

const char* submissionStateName(SubmissionState state)
{
    switch (state) {
    case SubmissionState::queued: return "queued";
    case SubmissionState::verifying: return "verifying";
    case SubmissionState::ranked: return "ranked";
    case SubmissionState::refused: return "refused";
    case SubmissionState::flagged: return "flagged";
    }
    return "refused";
}
