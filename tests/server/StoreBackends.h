#pragma once

#include "PostgresCluster.h"
#include "support/TempDirectory.h"

#include "LeaderboardStore.h"
#include "PostgresLeaderboardStore.h"
#include "PostgresSession.h"
#include "SqliteLeaderboardStore.h"
#include "SqliteSession.h"

#include <atomic>
#include <memory>
#include <string>

// A clock the test moves by hand, shared by every store it opens.
class ManualClock {
public:
    static constexpr std::int64_t startMs = 1'765'000'000'000;

    // The clock as a store reads it.
    MillisecondClock reader() const
    {
        auto now = now_;
        return [now] { return now->load(); };
    }
    // Moves the time on by `ms`.
    void advance(std::int64_t ms) { *now_ += ms; }
    std::int64_t now() const { return *now_; }

private:
    std::shared_ptr<std::atomic<std::int64_t>> now_ = std::make_shared<std::atomic<std::int64_t>>(startMs);
};

// An SQLite store in a file of the test's own.
class SqliteBackend {
public:
    // Another store on the same file.
    std::unique_ptr<LeaderboardStore> open(const ManualClock& clock) const
    {
        return std::make_unique<SqliteLeaderboardStore>(path(), clock.reader());
    }
    // A bare connection to the same file, for what the store would never write itself.
    std::unique_ptr<SqlSession> rawSession() const { return std::make_unique<SqliteSession>(path()); }
    // Returns once no dead worker holds submission `id`: the system releases
    // the file locks of a process as it ends, before its parent learns of it.
    void waitUntilTheDeadLetGo(std::int64_t) const {}

private:
    std::string path() const { return directory_.file("leaderboard.sqlite"); }

    TempDirectory directory_;
};

// A PostgreSQL store in a database of the test's own, on the one cluster the
// test program starts the first time it needs it.
class PostgresBackend {
public:
    PostgresBackend() : connection_(cluster().newDatabase()) {}

    // The cluster every PostgreSQL case of this program uses; failing to start it fails the case.
    static PostgresCluster& cluster()
    {
        static PostgresCluster started;
        return started;
    }
    std::unique_ptr<LeaderboardStore> open(const ManualClock& clock) const
    {
        return std::make_unique<PostgresLeaderboardStore>(connection_, clock.reader());
    }
    std::unique_ptr<SqlSession> rawSession() const { return std::make_unique<PostgresSession>(connection_); }
    // Returns once no dead worker holds submission `id`: the server ends a
    // dead client's session, and its row locks, only when it notices the
    // connection closed, which may be after the client's parent learned of
    // its end. Taking the row waits for exactly that.
    void waitUntilTheDeadLetGo(std::int64_t id) const
    {
        auto session = rawSession();
        session->begin();
        session->query("SELECT id FROM submissions WHERE id = ? FOR UPDATE", {SqlParam::of(id)});
        session->rollback();
    }

private:
    std::string connection_;
};
