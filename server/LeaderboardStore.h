#pragma once

#include "LeaderboardRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything the leaderboard server keeps: players and their tokens, the
// attempts it issued, the uploaded replays and their verification queue, and
// the boards. Every write is one transaction. Failures of the database throw
// StoreUnavailable; refusals the caller has to answer are returned.
class LeaderboardStore {
public:
    virtual ~LeaderboardStore() = default;

    // Registers `name`, handing out its token once (refused when taken).
    virtual Registration registerPlayer(const std::string& name) = 0;
    // The player holding `token`, if any.
    virtual std::optional<Player> playerByToken(const std::string& token) const = 0;

    // Issues an attempt at `kind` for `playerId`, with a fresh random seed, open for `lifetimeMs`.
    virtual Attempt issueAttempt(std::int64_t playerId, const RaceKind& kind, std::int64_t lifetimeMs) = 0;
    // Queues `replay` against the attempt with `seed`, using the attempt up (once, while it is open).
    virtual SubmissionReceipt submitReplay(std::int64_t playerId, std::uint32_t seed, const ReplayBytes& replay) = 0;

    // Hands the oldest queued submission (or one whose worker's lease ran out) to `worker` for `leaseMs`.
    virtual std::optional<Claim> claimNext(const std::string& worker, std::int64_t leaseMs) = 0;
    // Lengthens a claim still held by `leaseMs` from now; false when it was lost.
    virtual bool extendLease(Claim& claim, std::int64_t leaseMs) = 0;
    // Records `verdict` for the claimed submission; a repeat or a lost claim changes nothing.
    virtual FinishOutcome finish(const Claim& claim, const Verdict& verdict) = 0;
    // The submission `id`, with its state and reason.
    virtual std::optional<Submission> submission(std::int64_t id) const = 0;
    // Submissions waiting for or under verification.
    virtual std::int64_t queueLength() const = 0;

    // The best `count` times on `kind`'s board, best first, a tie to the earlier.
    virtual std::vector<BoardEntry> topTimes(const RaceKind& kind, int count) const = 0;
    // `playerId`'s best on `kind`'s board with its rank, if ranked there.
    virtual std::optional<BoardEntry> entryOf(std::int64_t playerId, const RaceKind& kind) const = 0;
    // The replay of a ranked submission (the ghost), if `submissionId` is ranked.
    virtual std::optional<ReplayBytes> rankedReplay(std::int64_t submissionId) const = 0;
};
