/*
 * Runs the shared SQL store on a SQLite session for one file.
 */
#include "SqliteLeaderboardStore.h"

#include "SqliteSession.h"

SqliteLeaderboardStore::SqliteLeaderboardStore(const std::string& path, MillisecondClock clock)
    : SqlLeaderboardStore(std::make_unique<SqliteSession>(path), std::move(clock))
{
}
