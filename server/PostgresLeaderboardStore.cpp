/*
 * Opens the PostgreSQL session that the SQL store runs on, reporting a connection lost while
 * opening as StoreUnavailable, the failure that LeaderboardStore promises its callers.
 */
#include "PostgresLeaderboardStore.h"

#include "PostgresSession.h"
#include "StoreError.h"

namespace {

std::unique_ptr<SqlSession> sessionTo(const std::string& connection)
{
    try {
        return std::make_unique<PostgresSession>(connection);
    } catch (const SqlConnectionLost& lost) {
        throw StoreUnavailable(std::string("cannot connect to the database: ") + lost.what());
    }
}

} // namespace

PostgresLeaderboardStore::PostgresLeaderboardStore(const std::string& connection, MillisecondClock clock)
    : SqlLeaderboardStore(sessionTo(connection), std::move(clock))
{
}
