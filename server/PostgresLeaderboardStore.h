#pragma once

#include "SqlLeaderboardStore.h"

#include <string>

// The store for a real deployment, in a PostgreSQL database shared by any
// number of servers and their workers.
class PostgresLeaderboardStore : public SqlLeaderboardStore {
public:
    // Connects with libpq's `connection` string and brings the schema up to date, on `clock`'s time.
    explicit PostgresLeaderboardStore(const std::string& connection, MillisecondClock clock = systemMilliseconds);
};
