#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A parameter bound to a `?` in a statement: never NULL (the statements
// write NULL themselves where they mean it).
struct SqlParam {
    enum class Kind { integer, text, blob };
    Kind kind = Kind::integer;
    std::int64_t integer = 0;
    std::string bytes;

    // An integer parameter.
    static SqlParam of(std::int64_t value) { return {Kind::integer, value, {}}; }
    // A text parameter.
    static SqlParam of(const std::string& value) { return {Kind::text, 0, value}; }
    // A binary parameter.
    static SqlParam blob(const std::vector<std::uint8_t>& value) { return {Kind::blob, 0, {value.begin(), value.end()}}; }
};

// One column of a result row: its bytes (integers as decimal text), or none for NULL.
using SqlField = std::optional<std::string>;
using SqlRow = std::vector<SqlField>;
using SqlRows = std::vector<SqlRow>;

// What a statement's text differs in from one database to the other.
enum class SqlDialect { sqlite, postgres };

// One connection to a database, used by one thread at a time. Statements name
// their parameters `?`; the session numbers them where the database wants it.
class SqlSession {
public:
    virtual ~SqlSession() = default;

    // The database's flavour of SQL.
    virtual SqlDialect dialect() const = 0;
    // Starts a transaction that writes (holding the write lock from the start where that is how the database works).
    virtual void begin() = 0;
    // Commits the transaction.
    virtual void commit() = 0;
    // Abandons the transaction, if one is open; never throws.
    virtual void rollback() noexcept = 0;
    // Runs `sql` and returns its rows.
    virtual SqlRows query(const std::string& sql, const std::vector<SqlParam>& params = {}) = 0;
    // Runs `sql` and returns how many rows it changed.
    virtual std::int64_t execute(const std::string& sql, const std::vector<SqlParam>& params = {}) = 0;
    // Drops a connection found broken, so that the next statement connects again.
    virtual void reconnect() = 0;
};

// A statement broke a uniqueness rule (a name or seed already there).
class SqlUniqueViolation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The connection to the database broke; what the transaction did is undone.
class SqlConnectionLost : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
