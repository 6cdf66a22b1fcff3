/*
 * Runs the store's SQL on PostgreSQL through libpqxx. Statements go through guarded, which turns
 * libpqxx's exceptions into the store's own and drops a dead connection; connected opens a new one
 * when next needed. Between begin and commit or rollback, statements share one transaction,
 * otherwise each runs on its own. Losing the connection also loses the open transaction, so its
 * work must start again from begin.
 */
#include "PostgresSession.h"

#include "StoreError.h"

#include <pqxx/pqxx>

namespace {

// PostgreSQL's type number for bytea, whose text form libpqxx decodes.
constexpr pqxx::oid byteaType = 17;

// `sql` with its `?`s numbered $1, $2, ... as PostgreSQL names parameters.
std::string numbered(const std::string& sql)
{
    // Each `?` is replaced, even inside a quoted literal, so statements may use it for parameters
    // only: "a = ? AND b = ?" becomes "a = $1 AND b = $2".
    std::string text;
    int next = 0;
    for (char c : sql)
        if (c == '?')
            text += "$" + std::to_string(++next);
        else
            text += c;
    return text;
}

// Writes bytes in bytea's hex input form: 0x0a 0xff becomes \x0aff. Reading them as unsigned keeps
// c >> 4 within the 16 digits for bytes above 127.
std::string hexBytea(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "\\x";
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 0xf];
    }
    return text;
}

std::vector<std::string> asText(const std::vector<SqlParam>& params)
{
    std::vector<std::string> texts;
    for (const auto& param : params)
        switch (param.kind) {
        case SqlParam::Kind::integer: texts.push_back(std::to_string(param.integer)); break;
        case SqlParam::Kind::text: texts.push_back(param.bytes); break;
        case SqlParam::Kind::blob: texts.push_back(hexBytea(param.bytes)); break;
        }
    return texts;
}

// Copies the result out so that the rows outlive it. Null is tested first, since its c_str() would
// look like an empty string.
SqlRows rowsOf(const pqxx::result& result)
{
    SqlRows rows;
    for (const auto& row : result) {
        SqlRow fields;
        for (pqxx::row::size_type i = 0; i < row.size(); ++i)
            if (row[i].is_null())
                fields.emplace_back(std::nullopt);
            else if (result.column_type(i) == byteaType)
                fields.emplace_back(pqxx::binarystring(row[i]).str());
            else
                fields.emplace_back(row[i].c_str());
        rows.push_back(std::move(fields));
    }
    return rows;
}

} // namespace

// Runs `run` and translates what it throws. unique_violation derives from sql_error, so it has to
// be caught before it.
template <typename Run> auto PostgresSession::guarded(Run run)
{
    try {
        return run();
    } catch (const pqxx::unique_violation& violation) {
        throw SqlUniqueViolation(violation.what());
    } catch (const pqxx::in_doubt_error& doubt) {
        // The transaction refers to the connection and so goes first. The commit may have taken
        // effect, so this is not reported as a plain lost connection, after which a repeat would
        // seem harmless.
        transaction_.reset();
        connection_.reset();
        throw StoreUnavailable(std::string("the database went away while committing: ") + doubt.what());
    } catch (const pqxx::broken_connection& broken) {
        transaction_.reset();
        connection_.reset();
        throw SqlConnectionLost(broken.what());
    } catch (const pqxx::sql_error& refused) {
        // A server shutting down ends sessions with an error before it closes them.
        if (!connection_ || !connection_->is_open() || refused.sqlstate().rfind("57P", 0) == 0) {
            transaction_.reset();
            connection_.reset();
            throw SqlConnectionLost(refused.what());
        }
        // The connection still works and is kept, but an open transaction has failed and accepts
        // no more statements until rolled back.
        throw StoreError(std::string("the database refused a statement: ") + refused.what());
    }
}

PostgresSession::PostgresSession(std::string connection) : connectionText_(std::move(connection))
{
    // Connecting here makes an unreachable database fail at construction. The lambda returns a
    // pointer because guarded's `auto` result would drop the reference and try to copy the
    // connection.
    guarded([this] { return &connected(); });
}

PostgresSession::~PostgresSession()
{
    rollback();
}

pqxx::connection& PostgresSession::connected()
{
    if (!connection_) {
        auto connection = std::make_unique<pqxx::connection>(connectionText_);
        // Notices such as "table exists, skipping" are no news to a server.
        pqxx::nontransaction(*connection).exec("SET client_min_messages = warning");
        // Stored only once the setting has succeeded, so a half-prepared connection is never
        // reused.
        connection_ = std::move(connection);
    }
    return *connection_;
}

void PostgresSession::begin()
{
    guarded([this] {
        transaction_ = std::make_unique<pqxx::work>(connected());
        return 0;
    });
}

void PostgresSession::commit()
{
    guarded([this] {
        // Moved out first, so transaction_ is empty even when the commit throws. Without an open
        // transaction this does nothing.
        auto transaction = std::move(transaction_);
        if (transaction)
            transaction->commit();
        return 0;
    });
}

void PostgresSession::rollback() noexcept
{
    try {
        if (transaction_)
            transaction_->abort();
    } catch (...) {
        // A transaction on a broken connection is undone by the server already.
    }
    transaction_.reset();
}

SqlRows PostgresSession::query(const std::string& sql, const std::vector<SqlParam>& params)
{
    return guarded([&] {
        const auto texts = asText(params);
        const auto run = [&](pqxx::transaction_base& in) {
            return rowsOf(in.exec_params(numbered(sql), pqxx::prepare::make_dynamic_params(texts)));
        };
        if (transaction_)
            return run(*transaction_);
        // Outside a transaction the statement takes effect by itself, with nothing to commit or
        // roll back.
        pqxx::nontransaction alone(connected());
        return run(alone);
    });
}

std::int64_t PostgresSession::execute(const std::string& sql, const std::vector<SqlParam>& params)
{
    return guarded([&] {
        const auto texts = asText(params);
        const auto run = [&](pqxx::transaction_base& in) {
            return std::int64_t(in.exec_params(numbered(sql), pqxx::prepare::make_dynamic_params(texts)).affected_rows());
        };
        if (transaction_)
            return run(*transaction_);
        pqxx::nontransaction alone(connected());
        return run(alone);
    });
}

void PostgresSession::reconnect()
{
    // Ends the transaction while its connection still exists. No new connection is opened here;
    // the next begin, query or execute does that.
    rollback();
    connection_.reset();
}
