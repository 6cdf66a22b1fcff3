/*
 * Keeps players, attempts, uploaded replays and best times in SQL tables. A player registers for a
 * token, is issued an attempt with a unique seed, and uploads one replay against it, which becomes
 * a queued submission. A worker claims the oldest claimable submission under a lease, lengthens
 * the lease while it judges, and finishes with a verdict; a ranked one may replace the player's
 * best time in the same transaction. Writes go through transact and lookups through read, which
 * share the session under one mutex. Rows are decoded by column position, so SELECT lists and
 * decoders must change together.
 */
#include "SqlLeaderboardStore.h"

#include "PlayerToken.h"
#include "SchemaMigrations.h"
#include "SodiumLibrary.h"
#include "StoreError.h"

#include <algorithm>
#include <chrono>

namespace {

// Seeds are 32 bits and unique: a few draws always find a free one.
constexpr int seedDraws = 16;
// A query that lost every row it wanted to a claim at the same moment looks again.
constexpr int claimLooks = 4;

// submissionFrom reads these by position: 0 is the submission, 1 to 8 the attempt, 9 to 13 the
// upload and its result. claimNext takes claim_number at 14 and lease_until at 15.
const char* const submissionColumns =
    "SELECT s.id, a.id, a.player_id, a.track, a.ship, a.difficulty, a.seed, a.issued_at, a.expires_at,"
    " s.submitted_at, s.state, s.reason, s.race_ticks, s.replay, s.claim_number, s.lease_until"
    " FROM submissions s JOIN attempts a ON a.id = s.attempt_id";
// The first eight are what attemptFrom reads; consumed_at sits last, at 8, where queueAgainst
// tests it for NULL.
const char* const attemptColumns =
    "SELECT id, player_id, track, ship, difficulty, seed, issued_at, expires_at, consumed_at FROM attempts";
// Stops before FROM so that entryOf can append its count as column 5.
const char* const boardColumns = "SELECT b.player_id, p.name, b.race_ticks, b.set_at, b.submission_id";

// NULL reads as 0, so where NULL has a meaning of its own, as in race_ticks, the caller must test
// the field first.
std::int64_t integer(const SqlField& field)
{
    return field ? std::stoll(*field) : 0;
}

ReplayBytes bytes(const SqlField& field)
{
    return field ? ReplayBytes(field->begin(), field->end()) : ReplayBytes{};
}

// Matches against submissionStateName, which finish also writes states with. The statements here
// spell 'queued', 'verifying' and 'ranked' themselves, so those words must stay equal to its
// results.
SubmissionState stateNamed(const std::string& name)
{
    for (auto state : {SubmissionState::queued, SubmissionState::verifying, SubmissionState::ranked,
             SubmissionState::refused, SubmissionState::flagged})
        if (name == submissionStateName(state))
            return state;
    throw StoreError("a submission is in an unknown state \"" + name + "\"");
}

// The order must match the placeholders of the statements: track, ship, difficulty. Callers put
// the player before them and other values after.
std::vector<SqlParam> kindParams(const RaceKind& kind)
{
    return {SqlParam::of(std::int64_t{kind.track}), SqlParam::of(std::int64_t{kind.ship}),
        SqlParam::of(std::int64_t{kind.difficulty})};
}

// The attempt in `row`, from its column `first` on in attemptColumns' order.
Attempt attemptFrom(const SqlRow& row, std::size_t first)
{
    // `first` is 0 for attemptColumns and 1 for submissionColumns, whose column 0 is the
    // submission's own id; the seed is then at 5 or at 6.
    Attempt attempt;
    attempt.id = integer(row[first]);
    attempt.playerId = integer(row[first + 1]);
    attempt.kind = {int(integer(row[first + 2])), int(integer(row[first + 3])), int(integer(row[first + 4]))};
    attempt.seed = std::uint32_t(integer(row[first + 5]));
    attempt.issuedAtMs = integer(row[first + 6]);
    attempt.expiresAtMs = integer(row[first + 7]);
    return attempt;
}

Submission submissionFrom(const SqlRow& row)
{
    Submission submission;
    submission.id = integer(row[0]);
    submission.attempt = attemptFrom(row, 1);
    submission.submittedAtMs = integer(row[9]);
    submission.state = stateNamed(row[10].value_or(""));
    submission.reason = row[11].value_or("");
    // Without a counted time raceTicks stays unset, which is different from a time of 0.
    if (row[12])
        submission.raceTicks = integer(row[12]);
    submission.replay = bytes(row[13]);
    return submission;
}

BoardEntry boardEntryFrom(const SqlRow& row, int rank)
{
    return {rank, integer(row[0]), row[1].value_or(""), integer(row[2]), integer(row[3]), integer(row[4])};
}

} // namespace

std::int64_t systemMilliseconds()
{
    using namespace std::chrono;
    // Attempt expiries and leases are stored and compared later, perhaps by another process, so
    // this needs the calendar clock; a steady clock's zero point has no meaning outside one
    // running system.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// libsodium is started before the database is touched, so a failure there leaves the schema alone.
// A connection lost during migration is not retried here; it becomes StoreUnavailable.
SqlLeaderboardStore::SqlLeaderboardStore(std::unique_ptr<SqlSession> session, MillisecondClock clock)
    : session_(std::move(session)), clock_(std::move(clock))
{
    SodiumLibrary::ready();
    try {
        SchemaMigrations::bringUpTo(*session_);
    } catch (const SqlConnectionLost& lost) {
        throw StoreUnavailable(std::string("the database is unavailable: ") + lost.what());
    }
}

// `work` must return a value, and it may run twice, so it must leave nothing behind outside the
// database that a second run would not simply replace. The mutex is held across both tries, so no
// other thread's statements fall inside the transaction.
template <typename Work> auto SqlLeaderboardStore::transact(Work work) const
{
    std::lock_guard<std::recursive_mutex> turn(turn_);
    for (int tries = 0;; ++tries) {
        try {
            session_->begin();
            auto result = work();
            session_->commit();
            return result;
        } catch (const SqlConnectionLost& lost) {
            session_->rollback();
            session_->reconnect();
            // The first loss (tries 0) goes round again; the second (tries 1) is reported. The
            // reconnect comes before this test, so even then the next call starts on a new
            // connection.
            if (tries > 0)
                throw StoreUnavailable(std::string("the database is unavailable: ") + lost.what());
        } catch (...) {
            // Any other failure, a unique violation included, is undone and passed on without a
            // retry; registerPlayer and issueAttempt rely on catching it after the rollback.
            session_->rollback();
            throw;
        }
    }
}

// There is no rollback here, so `work` should hold a single statement that changes nothing: two
// statements could see different states of the database.
template <typename Work> auto SqlLeaderboardStore::read(Work work) const
{
    std::lock_guard<std::recursive_mutex> turn(turn_);
    for (int tries = 0;; ++tries) {
        try {
            return work();
        } catch (const SqlConnectionLost& lost) {
            session_->reconnect();
            if (tries > 0)
                throw StoreUnavailable(std::string("the database is unavailable: ") + lost.what());
        }
    }
}

// SQLite needs no such clause, because its begin already holds the write lock for the whole
// database. The alias limits the lock to one table of a join.
std::string SqlLeaderboardStore::rowLock(const std::string& alias) const
{
    return session_->dialect() == SqlDialect::postgres ? " FOR UPDATE OF " + alias : "";
}

Registration SqlLeaderboardStore::registerPlayer(const std::string& name)
{
    if (name.empty())
        return {RegistrationOutcome::nameEmpty, {}, {}};
    // Token and salt are made outside the transaction, so a retry after a lost connection writes
    // the same ones.
    const auto token = PlayerToken::generate();
    const auto salt = PlayerToken::newSalt();
    const std::int64_t now = clock_();
    try {
        return transact([&] {
            if (!session_->query("SELECT id FROM players WHERE name = ?", {SqlParam::of(name)}).empty())
                return Registration{RegistrationOutcome::nameTaken, {}, {}};
            // Only the selector, salt and salted hash are stored. The token's text leaves in this
            // Registration and cannot be read back from the table.
            const auto rows = session_->query(
                "INSERT INTO players (name, token_selector, token_salt, token_hash, registered_at)"
                " VALUES (?, ?, ?, ?, ?) RETURNING id",
                {SqlParam::of(name), SqlParam::blob(token.selector()), SqlParam::blob(salt),
                    SqlParam::blob(token.hashUnder(salt)), SqlParam::of(now)});
            return Registration{RegistrationOutcome::registered, {integer(rows.at(0).at(0)), name, now}, token.text()};
        });
    } catch (const SqlUniqueViolation&) {
        // Another server registered the same name between the look and the write.
        return {RegistrationOutcome::nameTaken, {}, {}};
    }
}

// The selector finds the row; the hash, made again under that row's salt, then decides. Malformed
// text, an unknown selector and a wrong hash all give the same empty answer.
std::optional<Player> SqlLeaderboardStore::playerByToken(const std::string& text) const
{
    const auto token = PlayerToken::parse(text);
    if (!token)
        return std::nullopt;
    const auto rows = read([&] {
        return session_->query(
            "SELECT id, name, registered_at, token_salt, token_hash FROM players WHERE token_selector = ?",
            {SqlParam::blob(token->selector())});
    });
    if (rows.empty() || !PlayerToken::sameHash(token->hashUnder(bytes(rows[0][3])), bytes(rows[0][4])))
        return std::nullopt;
    return Player{integer(rows[0][0]), rows[0][1].value_or(""), integer(rows[0][2])};
}

// Each draw gets a transaction of its own, since PostgreSQL accepts no further statements in one
// where an insert has failed.
Attempt SqlLeaderboardStore::issueAttempt(std::int64_t playerId, const RaceKind& kind, std::int64_t lifetimeMs)
{
    for (int draw = 0; draw < seedDraws; ++draw) {
        // The clock is read again for each draw, so the lifetime counts from the draw that
        // succeeded: issued at 1,000,000 with a lifetime of 7,200,000, it expires at 8,200,000.
        Attempt attempt{0, playerId, kind, SodiumLibrary::randomWord(), clock_(), 0};
        attempt.expiresAtMs = attempt.issuedAtMs + lifetimeMs;
        try {
            attempt.id = transact([&] {
                auto params = kindParams(kind);
                params.insert(params.begin(), SqlParam::of(playerId));
                for (auto value : {std::int64_t{attempt.seed}, attempt.issuedAtMs, attempt.expiresAtMs})
                    params.push_back(SqlParam::of(value));
                return integer(session_->query("INSERT INTO attempts (player_id, track, ship, difficulty, seed,"
                                               " issued_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id",
                    params).at(0).at(0));
            });
            return attempt;
        } catch (const SqlUniqueViolation&) {
            // The seed was drawn before: draw another.
        }
    }
    // Even with half of all seeds taken, 16 draws would all collide only about once in 65,536
    // calls.
    throw StoreError("no unused seed found in " + std::to_string(seedDraws) + " draws");
}

// The attempt's row stays locked from this look to the commit, so the checks in queueAgainst and
// its writes see the same attempt. Refusals are return values, so they commit a transaction that
// changed nothing.
SubmissionReceipt SqlLeaderboardStore::submitReplay(std::int64_t playerId, std::uint32_t seed, const ReplayBytes& replay)
{
    return transact([&] {
        const auto rows = session_->query(std::string(attemptColumns) + " WHERE seed = ?" + rowLock("attempts"),
            {SqlParam::of(std::int64_t{seed})});
        if (rows.empty())
            return SubmissionReceipt{SubmissionOutcome::unknownSeed, 0};
        return queueAgainst(rows[0], playerId, replay);
    });
}

SubmissionReceipt SqlLeaderboardStore::queueAgainst(const SqlRow& row, std::int64_t playerId, const ReplayBytes& replay)
{
    // Must run inside submitReplay's transaction: marking the attempt used and inserting the
    // submission have to succeed or fail together, or an attempt could be spent with no replay
    // queued.
    const Attempt attempt = attemptFrom(row, 0);
    const std::int64_t now = clock_();
    // Ownership is tested first, so another player gets this answer whether the attempt is open,
    // used or expired.
    if (attempt.playerId != playerId)
        return {SubmissionOutcome::otherPlayersAttempt, 0};
    // Tested before expiry, so a repeated upload is told "used" even after the attempt's time has
    // run out.
    if (row[8])
        return {SubmissionOutcome::attemptUsed, 0};
    // The expiry instant itself is already too late.
    if (now >= attempt.expiresAtMs)
        return {SubmissionOutcome::attemptExpired, 0};
    // The guard on consumed_at makes the use itself the test: of two uploads
    // at once, one changes the row and the other finds it used.
    if (session_->execute("UPDATE attempts SET consumed_at = ? WHERE id = ? AND consumed_at IS NULL",
            {SqlParam::of(now), SqlParam::of(attempt.id)}) != 1)
        return {SubmissionOutcome::attemptUsed, 0};
    const auto rows = session_->query("INSERT INTO submissions (attempt_id, replay, submitted_at, state)"
                                      " VALUES (?, ?, ?, 'queued') RETURNING id",
        {SqlParam::of(attempt.id), SqlParam::blob(replay), SqlParam::of(now)});
    return {SubmissionOutcome::queued, integer(rows.at(0).at(0))};
}

// Claimable means queued, or verifying with a lease that has run out, which is how work comes back
// from a worker that stopped. Claimed at 100,000 for 60,000 ms, a submission can be claimed again
// from 160,000 on.
std::optional<Claim> SqlLeaderboardStore::claimNext(const std::string& worker, std::int64_t leaseMs)
{
    const std::string claimable = " (state = 'queued' OR (state = 'verifying' AND lease_until <= ?))";
    return transact([&]() -> std::optional<Claim> {
        for (int look = 0; look < claimLooks; ++look) {
            const std::int64_t now = clock_();
            // On PostgreSQL a row another worker is just claiming is passed over, not waited for:
            // with submission 7 locked, the next worker gets 8.
            const std::string skipTaken = session_->dialect() == SqlDialect::postgres ? " FOR UPDATE SKIP LOCKED" : "";
            const auto rows = session_->query(
                "SELECT id FROM submissions WHERE" + claimable + " ORDER BY id LIMIT 1" + skipTaken,
                {SqlParam::of(now)});
            if (rows.empty())
                return std::nullopt;
            const std::int64_t id = integer(rows[0][0]);
            // Raising claim_number is what shuts out an earlier holder: if claim 1 lapses and
            // claim 2 is given out, extendLease and finish no longer accept number 1.
            if (session_->execute("UPDATE submissions SET state = 'verifying', claim_number = claim_number + 1,"
                                  " worker = ?, lease_until = ? WHERE id = ? AND" + claimable,
                    {SqlParam::of(worker), SqlParam::of(now + leaseMs), SqlParam::of(id), SqlParam::of(now)}) != 1)
                continue;
            // Read after the update, so the claim carries the new number and lease.
            const auto claimed = session_->query(std::string(submissionColumns) + " WHERE s.id = ?", {SqlParam::of(id)});
            return Claim{submissionFrom(claimed.at(0)), integer(claimed[0][14]), integer(claimed[0][15])};
        }
        // Looks the same to the caller as an empty queue; the submission stays claimable for a
        // later call.
        return std::nullopt;
    });
}

// The test is the claim number, not the time: a lease that has run out can still be lengthened as
// long as nobody else has claimed the submission. False means the claim is lost or already
// finished.
bool SqlLeaderboardStore::extendLease(Claim& claim, std::int64_t leaseMs)
{
    const std::int64_t until = clock_() + leaseMs;
    const bool held = transact([&] {
        return session_->execute("UPDATE submissions SET lease_until = ?"
                                 " WHERE id = ? AND state = 'verifying' AND claim_number = ?",
                   {SqlParam::of(until), SqlParam::of(claim.submission.id), SqlParam::of(claim.number)}) == 1;
    });
    // Changed only after the commit, so the caller's copy never promises more than the database
    // holds.
    if (held)
        claim.leaseUntilMs = until;
    return held;
}

// The verdict, its time and any new best time are written in one transaction, so a ranked
// submission is never stored without its best time having been considered. Unusable verdicts throw
// before the database is touched.
FinishOutcome SqlLeaderboardStore::finish(const Claim& claim, const Verdict& verdict)
{
    if (verdict.state != SubmissionState::ranked && verdict.state != SubmissionState::refused
        && verdict.state != SubmissionState::flagged)
        throw StoreError(std::string("a verdict cannot leave a submission ") + submissionStateName(verdict.state));
    if (verdict.state == SubmissionState::ranked && !verdict.raceTicks)
        throw StoreError("a ranked verdict needs its race time");
    return transact([&] {
        const auto rows = session_->query(
            "SELECT s.state, s.claim_number, s.submitted_at, a.player_id, a.track, a.ship, a.difficulty"
            " FROM submissions s JOIN attempts a ON a.id = s.attempt_id WHERE s.id = ?" + rowLock("s"),
            {SqlParam::of(claim.submission.id)});
        // As in extendLease, a late verdict still counts if nobody has claimed the submission
        // since.
        if (rows.empty() || integer(rows[0][1]) != claim.number)
            return FinishOutcome::claimLost;
        // The number matches but the state has moved on, so this same claim was finished before; a
        // repeated call changes nothing.
        if (rows[0][0] != std::string("verifying"))
            return FinishOutcome::alreadyFinished;
        std::vector<SqlParam> params = {SqlParam::of(submissionStateName(verdict.state)), SqlParam::of(verdict.reason),
            SqlParam::of(clock_())};
        // Placeholders are filled in order, so the time must go between finished_at and the id,
        // and only when the statement below has a `?` for it. SqlParam cannot carry NULL, hence
        // the literal.
        if (verdict.raceTicks)
            params.push_back(SqlParam::of(*verdict.raceTicks));
        params.push_back(SqlParam::of(claim.submission.id));
        session_->execute(std::string("UPDATE submissions SET state = ?, reason = ?, finished_at = ?, race_ticks = ")
                + (verdict.raceTicks ? "?" : "NULL") + " WHERE id = ?",
            params);
        if (verdict.state == SubmissionState::ranked)
            keepIfBest(rows[0], claim.submission.id, *verdict.raceTicks);
        return FinishOutcome::finished;
    });
}

// `submission` is the row finish selected: 2 is submitted_at and 3 to 6 are player, track, ship
// and difficulty. set_at takes the upload time, so slow verification costs nobody a tie: with
// equal ticks, an upload at 500 replaces one at 800 even if judged later.
void SqlLeaderboardStore::keepIfBest(const SqlRow& submission, std::int64_t id, std::int64_t raceTicks)
{
    // The better time stays; of two equal times, the one uploaded first.
    session_->execute("INSERT INTO best_times (player_id, track, ship, difficulty, race_ticks, set_at, submission_id)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?)"
                      " ON CONFLICT (player_id, track, ship, difficulty) DO UPDATE SET"
                      " race_ticks = excluded.race_ticks, set_at = excluded.set_at,"
                      " submission_id = excluded.submission_id"
                      " WHERE excluded.race_ticks < best_times.race_ticks"
                      " OR (excluded.race_ticks = best_times.race_ticks AND excluded.set_at < best_times.set_at)",
        {SqlParam::of(integer(submission[3])), SqlParam::of(integer(submission[4])),
            SqlParam::of(integer(submission[5])), SqlParam::of(integer(submission[6])), SqlParam::of(raceTicks),
            SqlParam::of(integer(submission[2])), SqlParam::of(id)});
}

std::optional<Submission> SqlLeaderboardStore::submission(std::int64_t id) const
{
    return loadSubmission(id);
}

std::optional<Submission> SqlLeaderboardStore::loadSubmission(std::int64_t id) const
{
    const auto rows = read([&] {
        return session_->query(std::string(submissionColumns) + " WHERE s.id = ?", {SqlParam::of(id)});
    });
    if (rows.empty())
        return std::nullopt;
    return submissionFrom(rows[0]);
}

// Counts submissions under verification too, including those whose lease has run out.
std::int64_t SqlLeaderboardStore::queueLength() const
{
    return read([&] {
        return integer(
            session_->query("SELECT COUNT(*) FROM submissions WHERE state IN ('queued', 'verifying')").at(0).at(0));
    });
}

// Rank is the position in this order, so equal times still get different ranks. entryOf spells out
// the same order as comparisons; change both together or a player's two ranks will disagree.
std::vector<BoardEntry> SqlLeaderboardStore::topTimes(const RaceKind& kind, int count) const
{
    auto params = kindParams(kind);
    // A negative LIMIT means no limit to SQLite and an error to PostgreSQL: none is no entries to both.
    params.push_back(SqlParam::of(std::int64_t{std::max(count, 0)}));
    const auto rows = read([&] {
        return session_->query(std::string(boardColumns)
                + " FROM best_times b JOIN players p ON p.id = b.player_id"
                  " WHERE b.track = ? AND b.ship = ? AND b.difficulty = ?"
                  " ORDER BY b.race_ticks, b.set_at, b.player_id LIMIT ?",
            params);
    });
    std::vector<BoardEntry> entries;
    for (const auto& row : rows)
        entries.push_back(boardEntryFrom(row, int(entries.size()) + 1));
    return entries;
}

// Counts the entries that sort ahead of the player's and adds one. With ticks 900, 950 and 950,
// the later of the two equal entries has two ahead of it and ranks 3, as in topTimes.
std::optional<BoardEntry> SqlLeaderboardStore::entryOf(std::int64_t playerId, const RaceKind& kind) const
{
    auto params = kindParams(kind);
    params.insert(params.begin(), SqlParam::of(playerId));
    const auto rows = read([&] {
        return session_->query(std::string(boardColumns)
                + ", (SELECT COUNT(*) FROM best_times o"
                  "  WHERE o.track = b.track AND o.ship = b.ship AND o.difficulty = b.difficulty"
                  "  AND (o.race_ticks < b.race_ticks OR (o.race_ticks = b.race_ticks"
                  "   AND (o.set_at < b.set_at OR (o.set_at = b.set_at AND o.player_id < b.player_id)))))"
                  " FROM best_times b JOIN players p ON p.id = b.player_id"
                  " WHERE b.player_id = ? AND b.track = ? AND b.ship = ? AND b.difficulty = ?",
            params);
    });
    if (rows.empty())
        return std::nullopt;
    return boardEntryFrom(rows[0], int(integer(rows[0][5])) + 1);
}

// A submission that exists but is not ranked gives the same empty answer as an unknown id.
std::optional<ReplayBytes> SqlLeaderboardStore::rankedReplay(std::int64_t submissionId) const
{
    const auto rows = read([&] {
        return session_->query("SELECT replay FROM submissions WHERE id = ? AND state = 'ranked'",
            {SqlParam::of(submissionId)});
    });
    if (rows.empty())
        return std::nullopt;
    return bytes(rows[0][0]);
}
