#pragma once

#include "LeaderboardStore.h"
#include "SqlSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The time of day in milliseconds since the Unix epoch, as the store reads it.
using MillisecondClock = std::function<std::int64_t()>;

// The system's clock, in milliseconds since the Unix epoch.
std::int64_t systemMilliseconds();

// The store written once in SQL both databases speak, over a session to
// either. One object may be shared between threads (its calls take turns);
// for calls at once, each thread opens its own on the same database.
class SqlLeaderboardStore : public LeaderboardStore {
public:
    // Uses `session`'s database, first bringing its schema up to date.
    SqlLeaderboardStore(std::unique_ptr<SqlSession> session, MillisecondClock clock);

    Registration registerPlayer(const std::string& name) override;
    std::optional<Player> playerByToken(const std::string& token) const override;
    Attempt issueAttempt(std::int64_t playerId, const RaceKind& kind, std::int64_t lifetimeMs) override;
    SubmissionReceipt submitReplay(std::int64_t playerId, std::uint32_t seed, const ReplayBytes& replay) override;
    std::optional<Claim> claimNext(const std::string& worker, std::int64_t leaseMs) override;
    bool extendLease(Claim& claim, std::int64_t leaseMs) override;
    FinishOutcome finish(const Claim& claim, const Verdict& verdict) override;
    std::optional<Submission> submission(std::int64_t id) const override;
    std::int64_t queueLength() const override;
    std::vector<BoardEntry> topTimes(const RaceKind& kind, int count) const override;
    std::optional<BoardEntry> entryOf(std::int64_t playerId, const RaceKind& kind) const override;
    std::optional<ReplayBytes> rankedReplay(std::int64_t submissionId) const override;

private:
    // Runs `work` in one transaction, once more on a fresh connection if the old one had broken.
    template <typename Work> auto transact(Work work) const;
    // Runs the single statement in `work` outside a transaction, with the same retry.
    template <typename Work> auto read(Work work) const;
    // " FOR UPDATE OF `alias`" where the database locks rows that way.
    std::string rowLock(const std::string& alias) const;
    std::optional<Submission> loadSubmission(std::int64_t id) const;
    SubmissionReceipt queueAgainst(const SqlRow& attempt, std::int64_t playerId, const ReplayBytes& replay);
    void keepIfBest(const SqlRow& submission, std::int64_t id, std::int64_t raceTicks);

    std::unique_ptr<SqlSession> session_;
    MillisecondClock clock_;
    mutable std::recursive_mutex turn_;
};
