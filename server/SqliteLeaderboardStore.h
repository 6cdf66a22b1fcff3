#pragma once

#include "SqlLeaderboardStore.h"

#include <string>

// The embedded default: the whole store in one SQLite file beside the server.
class SqliteLeaderboardStore : public SqlLeaderboardStore {
public:
    // Opens or creates the store in the file `path`, on `clock`'s time.
    explicit SqliteLeaderboardStore(const std::string& path, MillisecondClock clock = systemMilliseconds);
};
