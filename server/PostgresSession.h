#pragma once

#include "SqlSession.h"

#include <memory>
#include <string>

namespace pqxx {
template <typename Policy> class basic_connection_base;
class connect_direct;
using connection = basic_connection_base<connect_direct>;
class dbtransaction;
} // namespace pqxx

// A connection to a PostgreSQL database through libpqxx. A connection found
// broken (the server restarted, the network dropped) is let go: the statement
// that found it throws SqlConnectionLost and the next one connects afresh.
class PostgresSession : public SqlSession {
public:
    // Connects with libpq's `connection` string (for example "host=127.0.0.1 port=5432 dbname=hoverline").
    explicit PostgresSession(std::string connection);
    ~PostgresSession() override;
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    SqlDialect dialect() const override { return SqlDialect::postgres; }
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    SqlRows query(const std::string& sql, const std::vector<SqlParam>& params = {}) override;
    std::int64_t execute(const std::string& sql, const std::vector<SqlParam>& params = {}) override;
    void reconnect() override;

private:
    pqxx::connection& connected();
    template <typename Run> auto guarded(Run run);

    std::string connectionText_;
    std::unique_ptr<pqxx::connection> connection_;
    std::unique_ptr<pqxx::dbtransaction> transaction_;
};
