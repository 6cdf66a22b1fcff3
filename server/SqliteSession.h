#pragma once

#include "SqlSession.h"

#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A connection to one SQLite file, in write-ahead-log mode with a busy
// timeout, so that the server's threads each hold their own on one file:
// readers never wait, and a writer waits its turn rather than failing.
class SqliteSession : public SqlSession {
public:
    // How long a writer waits for another's transaction before giving up.
    static constexpr int busyTimeoutMs = 30000;

    // Opens (creating it if need be) the database file at `path`.
    explicit SqliteSession(const std::string& path);
    ~SqliteSession() override;
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    SqlDialect dialect() const override { return SqlDialect::sqlite; }
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    SqlRows query(const std::string& sql, const std::vector<SqlParam>& params = {}) override;
    std::int64_t execute(const std::string& sql, const std::vector<SqlParam>& params = {}) override;
    void reconnect() override {}

private:
    sqlite3_stmt* prepared(const std::string& sql);
    [[noreturn]] void fail(const std::string& doing) const;

    sqlite3* database_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
    bool inTransaction_ = false;
};
