/*
 * Carries out the session's statements on one SQLite connection. Everything, BEGIN and COMMIT
 * included, passes through query, which takes a prepared statement from a cache, binds, steps
 * through the rows, resets it for reuse and turns failures into the store's exceptions. The
 * connection is opened without SQLite's own mutex, so callers must take turns.
 */
#include "SqliteSession.h"

#include "StoreError.h"

#include <sqlite3.h>

namespace {

// SQLITE_TRANSIENT makes SQLite copy the bytes, so a cached statement keeps no pointer into the
// caller's parameters.
void bind(sqlite3_stmt* statement, int index, const SqlParam& param)
{
    switch (param.kind) {
    case SqlParam::Kind::integer:
        sqlite3_bind_int64(statement, index, param.integer);
        break;
    case SqlParam::Kind::text:
        sqlite3_bind_text(statement, index, param.bytes.data(), int(param.bytes.size()), SQLITE_TRANSIENT);
        break;
    case SqlParam::Kind::blob:
        // An empty blob is still a blob, not NULL.
        sqlite3_bind_blob(statement, index, param.bytes.empty() ? "" : param.bytes.data(), int(param.bytes.size()),
            SQLITE_TRANSIENT);
        break;
    }
}

SqlField column(sqlite3_stmt* statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(statement, index));
    default: {
        // SQLite gives a null pointer for an empty blob, which must become an empty string, not
        // NULL.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, index));
        return std::string(data ? data : "", std::size_t(sqlite3_column_bytes(statement, index)));
    }
    }
}

} // namespace

SqliteSession::SqliteSession(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr) != SQLITE_OK) {
        // A failed open may still give a handle, which holds the message and must be closed; the
        // text is copied first.
        const std::string why = database_ ? sqlite3_errmsg(database_) : "out of memory";
        sqlite3_close(database_);
        throw StoreError("cannot open the database " + path + ": " + why);
    }
    // Without extended codes, query could not tell a unique violation from other broken
    // constraints.
    sqlite3_extended_result_codes(database_, 1);
    sqlite3_busy_timeout(database_, busyTimeoutMs);
    const auto mode = query("PRAGMA journal_mode = WAL");
    if (mode.empty() || mode[0][0] != std::string("wal"))
        throw StoreError("the database " + path + " cannot keep a write-ahead log");
    // SQLite sets this per connection, so it must be asked for each time one is opened.
    execute("PRAGMA foreign_keys = ON");
}

SqliteSession::~SqliteSession()
{
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    for (const auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(database_);
}

void SqliteSession::begin()
{
    // IMMEDIATE takes the write lock now: a transaction that reads and then
    // writes cannot find, at its write, that another wrote what it read.
    execute("BEGIN IMMEDIATE");
    inTransaction_ = true;
}

void SqliteSession::commit()
{
    execute("COMMIT");
    inTransaction_ = false;
}

void SqliteSession::rollback() noexcept
{
    // SQLite ends the transaction itself after some errors; autocommit is then on again and
    // nothing is left to roll back.
    if (inTransaction_ && !sqlite3_get_autocommit(database_))
        sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
}

SqlRows SqliteSession::query(const std::string& sql, const std::vector<SqlParam>& params)
{
    sqlite3_stmt* statement = prepared(sql);
    // SQLite numbers parameters from 1.
    for (std::size_t i = 0; i < params.size(); ++i)
        bind(statement, int(i) + 1, params[i]);
    SqlRows rows;
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        SqlRow row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row.push_back(column(statement, i));
        rows.push_back(std::move(row));
    }
    // Copied before the reset, since later calls on the connection may replace the message.
    const std::string message = sqlite3_errmsg(database_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (status != SQLITE_DONE) {
        if ((status & 0xff) == SQLITE_CONSTRAINT
            && (status == SQLITE_CONSTRAINT_UNIQUE || status == SQLITE_CONSTRAINT_PRIMARYKEY))
            throw SqlUniqueViolation(message);
        if ((status & 0xff) == SQLITE_BUSY)
            throw StoreUnavailable("the database stayed busy for " + std::to_string(busyTimeoutMs) + " ms");
        throw StoreError("the database refused a statement: " + message);
    }
    return rows;
}

std::int64_t SqliteSession::execute(const std::string& sql, const std::vector<SqlParam>& params)
{
    query(sql, params);
    // SQLite keeps this count from the last INSERT, UPDATE or DELETE, so it means nothing after
    // other statements.
    return sqlite3_changes(database_);
}

sqlite3_stmt* SqliteSession::prepared(const std::string& sql)
{
    // The SQL text is the key, so values belong in parameters: text built from values would add an
    // entry each time.
    const auto found = statements_.find(sql);
    if (found != statements_.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database_, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        fail("prepare a statement");
    statements_[sql] = statement;
    return statement;
}

void SqliteSession::fail(const std::string& doing) const
{
    throw StoreError("the database cannot " + doing + ": " + sqlite3_errmsg(database_));
}
