#pragma once

#include "SqlSession.h"

#include <string>
#include <vector>

// The store's tables, built up by numbered steps. A database records the
// step it has reached in schema_version; opening one runs the steps it lacks
// in one transaction (so a failed step leaves it as it was), and one written
// by a newer server is refused rather than used half understood.
class SchemaMigrations {
public:
    static constexpr int latestVersion = 2;

    // The statements that take a database from `version` - 1 to `version`.
    static std::vector<std::string> step(int version, SqlDialect dialect);
    // The version `session`'s database is at (0 when it has no tables yet).
    static int versionOf(SqlSession& session);
    // Runs the steps `session`'s database lacks up to `target`; throws StoreError for a newer one.
    static void bringUpTo(SqlSession& session, int target = latestVersion);
};
