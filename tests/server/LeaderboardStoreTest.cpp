/*
 * Runs one set of behavioural tests against the SQLite and the PostgreSQL store, so both must give
 * the same answers. A test usually registers a player, issues an attempt, uploads a replay under
 * the attempt's seed, claims the submission as a worker and finishes it with a verdict, then reads
 * the board back. Time comes from a manual clock, which lets expiry and lease ends be hit to the
 * millisecond. Races between workers use several stores opened on one backend, and a crash is
 * played out in a forked child. The last tests go beneath the store with raw SQL to build old,
 * blocked or newer schemas and then open them.
 */
#include "StoreBackends.h"

#include "PlayerToken.h"
#include "SchemaMigrations.h"
#include "StoreError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::int64_t attemptLifetimeMs = 10 * 60 * 1000;
// Far shorter than an attempt's lifetime: 30,000 ms against 600,000 ms. Tests step to one
// millisecond before either limit and then onto it.
constexpr std::int64_t leaseMs = 30 * 1000;
// The migration tests insert their old races by hand as track 0, ship 1, difficulty 2, so changing
// these numbers means changing that SQL too.
const RaceKind desert{0, 1, 2};
// Holds zero bytes, one of them last, and 0xff, which is not valid UTF-8. A backend that bound
// replays as text would cut this short or refuse it.
const ReplayBytes someReplay = {'H', 'R', 0, 1, 2, 0xff, 0};

template <typename Backend> class LeaderboardStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new backend for each test, so names are free again and queue lengths count from zero.
        backend_ = std::make_unique<Backend>();
        store_ = backend_->open(clock_);
    }

    // Uses EXPECT because GoogleTest's ASSERT macros return without a value and so compile only in
    // void functions. After a failure the caller goes on with whatever player came back.
    Player registered(const std::string& name)
    {
        const auto registration = store_->registerPlayer(name);
        EXPECT_EQ(registration.outcome, RegistrationOutcome::registered) << name;
        return registration.player;
    }
    // A replay uploaded by `player` for a new attempt at `kind`; its submission.
    std::int64_t uploaded(const Player& player, const RaceKind& kind = desert, const ReplayBytes& replay = someReplay)
    {
        // Issue and upload happen at the same clock reading, so the attempt is still open whatever
        // the test did to the clock before.
        const auto attempt = store_->issueAttempt(player.id, kind, attemptLifetimeMs);
        const auto receipt = store_->submitReplay(player.id, attempt.seed, replay);
        EXPECT_EQ(receipt.outcome, SubmissionOutcome::queued);
        return receipt.submissionId;
    }
    // Claims the next submission, which must be `id`, and ranks it at `ticks`.
    void rank(std::int64_t id, std::int64_t ticks)
    {
        // The claim takes whatever the store hands out next, so call this with no other submission
        // waiting. A failed ASSERT leaves only this helper; the calling test carries on.
        const auto claim = store_->claimNext("worker", leaseMs);
        ASSERT_TRUE(claim);
        ASSERT_EQ(claim->submission.id, id);
        ASSERT_EQ(store_->finish(*claim, Verdict::ranked(ticks)), FinishOutcome::finished);
    }
    // value() throws for an id the store does not know, which fails the test instead of comparing
    // a made-up state.
    SubmissionState stateOf(std::int64_t id) const { return store_->submission(id).value().state; }

    // Members are destroyed in reverse order: the store first, then the backend it was opened
    // from, then the clock it was given. Keep this order when adding members.
    ManualClock clock_;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<LeaderboardStore> store_;
};

struct BackendNames {
    template <typename Backend> static std::string GetName(int)
    {
        // Whatever is not SQLite is labelled Postgres, so a third backend in the list below needs
        // a branch of its own here.
        return std::is_same_v<Backend, SqliteBackend> ? "Sqlite" : "Postgres";
    }
};

using Backends = ::testing::Types<SqliteBackend, PostgresBackend>;
// Every TYPED_TEST below is compiled once for each backend. The fixture is then a dependent base
// class, which is why the tests must reach its members through `this->`.
TYPED_TEST_SUITE(LeaderboardStoreTest, Backends, BackendNames);

TYPED_TEST(LeaderboardStoreTest, RegistersNamesOnceEach)
{
    // The rows run in order against one store, so a repeated name is refused because of the row
    // before it. Names count as different if any byte differs: "ada" and "Ada " are both free
    // after "Ada".
    const struct {
        std::string name;
        RegistrationOutcome outcome;
    } cases[] = {
        {"Ada", RegistrationOutcome::registered},
        {"Ada", RegistrationOutcome::nameTaken},
        {"ada", RegistrationOutcome::registered},
        {"Ada ", RegistrationOutcome::registered},
        {"", RegistrationOutcome::nameEmpty},
        {"Brünhild", RegistrationOutcome::registered},
        {"Brünhild", RegistrationOutcome::nameTaken},
    };
    std::set<std::string> tokens;
    for (const auto& c : cases) {
        const auto registration = this->store_->registerPlayer(c.name);
        EXPECT_EQ(registration.outcome, c.outcome) << '"' << c.name << '"';
        if (c.outcome != RegistrationOutcome::registered) {
            EXPECT_TRUE(registration.token.empty()) << "a refused name got a token";
            continue;
        }
        EXPECT_EQ(registration.player.name, c.name);
        EXPECT_EQ(registration.player.registeredAtMs, ManualClock::startMs);
        // The token is handed out as hex, two digits to the byte.
        EXPECT_EQ(registration.token.size(), 2 * PlayerToken::tokenBytes);
        EXPECT_TRUE(tokens.insert(registration.token).second) << "a token handed out twice";
        const auto found = this->store_->playerByToken(registration.token);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->id, registration.player.id);
        EXPECT_EQ(found->name, c.name);
    }
}

TYPED_TEST(LeaderboardStoreTest, FindsAPlayerOnlyByTheirWholeToken)
{
    const auto ada = this->store_->registerPlayer("Ada");
    const auto bob = this->store_->registerPlayer("Bob");
    // Swaps one digit for a different one that is still valid hex: '0' becomes '1', anything else
    // becomes '0'. The token therefore still parses, and the lookup has to fail on the mismatch
    // itself.
    auto flipped = [&](std::size_t digit) {
        std::string token = ada.token;
        token[digit] = token[digit] == '0' ? '1' : '0';
        return token;
    };
    // A token's text is the selector's digits followed by the secret's. The rows break either
    // part, or join two valid halves of different players, to show that finding a row by its
    // selector is not enough.
    const struct {
        const char* what;
        std::string token;
        std::optional<std::int64_t> player;
    } cases[] = {
        {"her own", ada.token, ada.player.id},
        {"another's", bob.token, bob.player.id},
        {"a digit of the selector changed", flipped(0), std::nullopt},
        {"a digit of the secret changed", flipped(2 * PlayerToken::selectorBytes + 5), std::nullopt},
        {"the last digit changed", flipped(ada.token.size() - 1), std::nullopt},
        {"her selector with Bob's secret",
            ada.token.substr(0, 2 * PlayerToken::selectorBytes) + bob.token.substr(2 * PlayerToken::selectorBytes),
            std::nullopt},
        {"cut short", ada.token.substr(0, ada.token.size() - 2), std::nullopt},
        {"one digit too many", ada.token + "0", std::nullopt},
        {"not hex", std::string(ada.token.size(), 'g'), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = this->store_->playerByToken(c.token);
        // Turns the found player into an optional id, so that a hit on the wrong player and an
        // unexpected miss both fail the same comparison.
        EXPECT_EQ(found ? std::optional<std::int64_t>(found->id) : std::nullopt, c.player) << c.what;
    }
}

TYPED_TEST(LeaderboardStoreTest, KeepsOnlyASaltedHashOfTheToken)
{
    const auto ada = this->store_->registerPlayer("Ada");
    const auto bob = this->store_->registerPlayer("Bob");
    // Reads the table beneath the store, since the store's own calls do not show what is kept.
    auto session = this->backend_->rawSession();
    // Ordered by id so that row 0 is Ada, who registered first; the loop below pairs rows with
    // tokens by position.
    const auto rows = session->query("SELECT token_selector, token_salt, token_hash FROM players ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::string> salts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto secret = PlayerToken::parse(i == 0 ? ada.token : bob.token).value();
        const std::string secretHex = (i == 0 ? ada.token : bob.token).substr(2 * PlayerToken::selectorBytes);
        // Looks in all three columns for the secret's hex digits, and also requires that none of
        // them is NULL.
        for (const auto& field : rows[i]) {
            ASSERT_TRUE(field);
            EXPECT_EQ(field->find(secretHex), std::string::npos) << "the secret kept as text";
        }
        // These sizes are in raw bytes, not hex digits, so the columns must hold blobs.
        EXPECT_EQ(rows[i][0]->size(), PlayerToken::selectorBytes);
        EXPECT_EQ(rows[i][1]->size(), PlayerToken::saltBytes);
        EXPECT_EQ(rows[i][2]->size(), PlayerToken::hashBytes);
        const auto salt = ReplayBytes(rows[i][1]->begin(), rows[i][1]->end());
        // Hashing the secret again under the stored salt must give the stored hash; otherwise the
        // token could not be checked at a later login.
        EXPECT_EQ(secret.hashUnder(salt), ReplayBytes(rows[i][2]->begin(), rows[i][2]->end()));
        salts.push_back(*rows[i][1]);
    }
    EXPECT_NE(salts[0], salts[1]) << "two players share a salt";
}

// An upload names its attempt by seed, so a repeated seed would make it unclear which attempt is
// meant. For seeds drawn evenly from 32 bits, 200 draws make 19,900 pairs, a chance of about 1 in
// 200,000 that this fails by accident.
TYPED_TEST(LeaderboardStoreTest, IssuesAttemptsWithFreshSeedsAndTheirWindow)
{
    const auto ada = this->registered("Ada");
    std::set<std::uint32_t> seeds;
    constexpr int attempts = 200;
    for (int i = 0; i < attempts; ++i) {
        const auto attempt = this->store_->issueAttempt(ada.id, desert, attemptLifetimeMs);
        EXPECT_EQ(attempt.playerId, ada.id);
        EXPECT_EQ(attempt.kind, desert);
        EXPECT_EQ(attempt.issuedAtMs, this->clock_.now());
        EXPECT_EQ(attempt.expiresAtMs, this->clock_.now() + attemptLifetimeMs);
        seeds.insert(attempt.seed);
    }
    EXPECT_EQ(seeds.size(), std::size_t(attempts)) << "seeds repeat";
    // An unknown player is an error of the caller and throws, unlike the refusals of an upload,
    // which come back as outcomes.
    EXPECT_THROW(this->store_->issueAttempt(ada.id + 1000, desert, attemptLifetimeMs), StoreError)
        << "an attempt for a player never registered";
}

TYPED_TEST(LeaderboardStoreTest, AcceptsAReplayOnlyForAnOpenAttemptOfItsPlayerOnce)
{
    const auto ada = this->registered("Ada");
    const auto bob = this->registered("Bob");
    // The window is open at its start and closed at its end: an upload 599,999 ms after issue is
    // queued, one at 600,000 ms is expired. When an attempt is both used and expired, used is the
    // answer.
    const struct {
        const char* what;
        std::int64_t waitMs;
        bool byBob;
        bool uploadedBefore;
        bool seedIssued;
        SubmissionOutcome outcome;
    } cases[] = {
        {"at once", 0, false, false, true, SubmissionOutcome::queued},
        {"a moment before it closes", attemptLifetimeMs - 1, false, false, true, SubmissionOutcome::queued},
        {"as it closes", attemptLifetimeMs, false, false, true, SubmissionOutcome::attemptExpired},
        {"long after", 100 * attemptLifetimeMs, false, false, true, SubmissionOutcome::attemptExpired},
        {"a second time", 0, false, true, true, SubmissionOutcome::attemptUsed},
        {"a second time after it closed", attemptLifetimeMs, false, true, true, SubmissionOutcome::attemptUsed},
        {"by another player", 0, true, false, true, SubmissionOutcome::otherPlayersAttempt},
        {"with a seed never issued", 0, false, false, false, SubmissionOutcome::unknownSeed},
    };
    // Each row gets its own attempt, issued at the current clock. Waits add up from row to row,
    // but they count from the new issue time and so do not disturb later rows.
    for (const auto& c : cases) {
        const auto attempt = this->store_->issueAttempt(ada.id, desert, attemptLifetimeMs);
        if (c.uploadedBefore) {
            ASSERT_EQ(this->store_->submitReplay(ada.id, attempt.seed, someReplay).outcome, SubmissionOutcome::queued);
        }
        // Nothing is claimed in this test, so the queue keeps growing; the check compares with the
        // length just before the upload and adds 1 only when the row expects it to be queued.
        const auto queueBefore = this->store_->queueLength();
        this->clock_.advance(c.waitMs);
        // XOR with a nonzero constant cannot give back the same number, so this differs from the
        // attempt's seed.
        const std::uint32_t seed = c.seedIssued ? attempt.seed : attempt.seed ^ 0x5a5a5a5au;
        const auto receipt = this->store_->submitReplay(c.byBob ? bob.id : ada.id, seed, someReplay);
        EXPECT_EQ(receipt.outcome, c.outcome) << c.what;
        EXPECT_EQ(this->store_->queueLength(), queueBefore + (c.outcome == SubmissionOutcome::queued)) << c.what;
        if (c.outcome == SubmissionOutcome::queued) {
            const auto submission = this->store_->submission(receipt.submissionId).value();
            EXPECT_EQ(submission.state, SubmissionState::queued) << c.what;
            EXPECT_EQ(submission.replay, someReplay) << c.what;
            EXPECT_EQ(submission.attempt.seed, attempt.seed) << c.what;
            EXPECT_EQ(submission.submittedAtMs, this->clock_.now()) << c.what;
        }
    }
}

TYPED_TEST(LeaderboardStoreTest, ConsumesAnAttemptOnceWhenUploadedFromManyThreadsAtOnce)
{
    const auto ada = this->registered("Ada");
    const auto attempt = this->store_->issueAttempt(ada.id, desert, attemptLifetimeMs);
    constexpr int uploaders = 6;
    // One store per thread, so the uploads meet in the database and not at some lock inside a
    // shared store object.
    std::vector<std::unique_ptr<LeaderboardStore>> stores;
    for (int i = 0; i < uploaders; ++i)
        stores.push_back(this->backend_->open(this->clock_));
    // Sized before the threads start. Each thread then writes its own element, which needs no
    // lock, and the results are read after the joins.
    std::vector<SubmissionOutcome> outcomes(uploaders);
    std::vector<std::thread> threads;
    // The index is captured by value; by reference, a thread could read it after the loop had
    // moved on.
    for (int i = 0; i < uploaders; ++i)
        threads.emplace_back([&, i] { outcomes[i] = stores[i]->submitReplay(ada.id, attempt.seed, someReplay).outcome; });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), SubmissionOutcome::queued), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), SubmissionOutcome::attemptUsed), uploaders - 1);
    EXPECT_EQ(this->store_->queueLength(), 1);
}

TYPED_TEST(LeaderboardStoreTest, TakesASubmissionFromQueuedThroughVerifyingToItsVerdict)
{
    const auto ada = this->registered("Ada");
    // The flagged verdict carries a time of 5100 ticks and still must stay off the board: having a
    // time is not the same as being ranked.
    const struct {
        Verdict verdict;
        bool onTheBoard;
    } cases[] = {
        {Verdict::ranked(5400), true},
        {Verdict::refused("the autopilot drove it"), false},
        {Verdict::refused("the world digest differs from the server's"), false},
        {Verdict::flagged("its keys match the autopilot's on 99.8% of ticks", 5100), false},
    };
    // A separate board for each verdict, differing in the last number. On a shared one, Ada's
    // ranked time from the first row would still be there when the refused rows expect an empty
    // board.
    const RaceKind boards[] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const auto id = this->uploaded(ada, boards[i]);
        EXPECT_EQ(this->stateOf(id), SubmissionState::queued);
        EXPECT_EQ(this->store_->queueLength(), 1);
        const auto claim = this->store_->claimNext("worker-1", leaseMs);
        ASSERT_TRUE(claim);
        EXPECT_EQ(claim->submission.id, id);
        EXPECT_EQ(claim->submission.replay, someReplay);
        EXPECT_EQ(claim->leaseUntilMs, this->clock_.now() + leaseMs);
        EXPECT_EQ(this->stateOf(id), SubmissionState::verifying);
        // The queue length counts submissions without a verdict, both waiting and under
        // verification. It falls to 0 only after finish.
        EXPECT_EQ(this->store_->queueLength(), 1) << "a submission under verification left the queue";
        EXPECT_FALSE(this->store_->claimNext("worker-2", leaseMs)) << "one submission claimed twice";

        EXPECT_EQ(this->store_->finish(*claim, c.verdict), FinishOutcome::finished);
        // Finishing again under the same claim is harmless, even with another verdict: the checks
        // below still find the first one, not the 1 tick offered here.
        EXPECT_EQ(this->store_->finish(*claim, c.verdict), FinishOutcome::alreadyFinished);
        EXPECT_EQ(this->store_->finish(*claim, Verdict::ranked(1)), FinishOutcome::alreadyFinished);
        const auto finished = this->store_->submission(id).value();
        EXPECT_EQ(finished.state, c.verdict.state) << c.verdict.reason;
        EXPECT_EQ(finished.reason, c.verdict.reason);
        EXPECT_EQ(finished.raceTicks, c.verdict.raceTicks) << c.verdict.reason;
        EXPECT_EQ(this->store_->queueLength(), 0);
        const auto board = this->store_->topTimes(boards[i], 10);
        EXPECT_EQ(board.size(), c.onTheBoard ? 1u : 0u) << c.verdict.reason;
        EXPECT_EQ(this->store_->rankedReplay(id).has_value(), c.onTheBoard) << c.verdict.reason;
    }
    EXPECT_FALSE(this->store_->claimNext("worker-1", leaseMs)) << "an empty queue handed something out";
}

TYPED_TEST(LeaderboardStoreTest, ReclaimsAClaimWhoseLeaseRanOutAndIgnoresTheDeadWorkersFinish)
{
    const auto ada = this->registered("Ada");
    const auto id = this->uploaded(ada);
    const auto dead = this->store_->claimNext("worker-that-dies", leaseMs).value();

    // The lease still holds at 29,999 ms and has run out at 30,000 ms, so its end is the first
    // moment at which another worker may claim.
    this->clock_.advance(leaseMs - 1);
    EXPECT_FALSE(this->store_->claimNext("worker-2", leaseMs)) << "a claim taken away before its lease ran out";
    this->clock_.advance(1);
    auto alive = this->store_->claimNext("worker-2", leaseMs).value();
    EXPECT_EQ(alive.submission.id, id);
    // Both claims name the same submission. The number is what tells the store which worker holds
    // it now.
    EXPECT_NE(alive.number, dead.number);
    EXPECT_EQ(this->stateOf(id), SubmissionState::verifying);

    // extendLease updates the claim it is given, so it needs a copy that is not const.
    Claim deadCopy = dead;
    EXPECT_FALSE(this->store_->extendLease(deadCopy, leaseMs)) << "the dead claim lengthened";
    EXPECT_EQ(this->store_->finish(dead, Verdict::ranked(4000)), FinishOutcome::claimLost);
    EXPECT_TRUE(this->store_->topTimes(desert, 10).empty()) << "the dead claim's verdict counted";
    EXPECT_EQ(this->store_->finish(alive, Verdict::ranked(4200)), FinishOutcome::finished);
    // The submission is finished by now, yet the dead claim still hears claimLost, while the live
    // one hears alreadyFinished. A worker can thus tell a lost claim from its own repeated call.
    EXPECT_EQ(this->store_->finish(dead, Verdict::ranked(4000)), FinishOutcome::claimLost);
    EXPECT_EQ(this->store_->finish(alive, Verdict::ranked(4200)), FinishOutcome::alreadyFinished);

    const auto board = this->store_->topTimes(desert, 10);
    ASSERT_EQ(board.size(), 1u) << "ranked twice";
    EXPECT_EQ(board[0].raceTicks, 4200);
    EXPECT_EQ(board[0].submissionId, id);
    EXPECT_FALSE(this->store_->extendLease(alive, leaseMs)) << "a finished claim lengthened";
}

TYPED_TEST(LeaderboardStoreTest, KeepsALengthenedLeaseFromBeingReclaimed)
{
    const auto ada = this->registered("Ada");
    this->uploaded(ada);
    auto claim = this->store_->claimNext("worker-1", leaseMs).value();
    // The extension counts from now, not from the old end: made at 29,999 ms, it lasts until
    // 59,999 ms. The next step reaches 59,998 ms, still held, and the one after that the end
    // itself.
    this->clock_.advance(leaseMs - 1);
    ASSERT_TRUE(this->store_->extendLease(claim, leaseMs));
    EXPECT_EQ(claim.leaseUntilMs, this->clock_.now() + leaseMs);
    this->clock_.advance(leaseMs - 1);
    EXPECT_FALSE(this->store_->claimNext("worker-2", leaseMs)) << "a lengthened claim taken away";
    this->clock_.advance(1);
    EXPECT_TRUE(this->store_->claimNext("worker-2", leaseMs)) << "a lapsed claim never taken again";
}

// With one race a second, the bests are Ada 4700 at second 3, Bob 4800 at 1, Dee 4800 at 4, Cy
// 4800 at 7 and Eve 6000 at 6. The three ties get ranks 2, 3 and 4 by when they were set; they do
// not share a rank.
TYPED_TEST(LeaderboardStoreTest, RanksEachPlayersBestTimeWithTiesToTheEarlier)
{
    // Uploaded in this order, a second apart; the fastest of each player counts.
    const struct {
        const char* player;
        std::int64_t ticks;
    } races[] = {
        {"Ada", 5000}, {"Bob", 4800}, {"Cy", 5200}, {"Ada", 4700}, {"Dee", 4800},
        {"Bob", 4900}, {"Eve", 6000}, {"Cy", 4800}, {"Ada", 4700},
    };
    std::map<std::string, Player> players;
    for (const auto& race : races) {
        if (!players.count(race.player))
            players[race.player] = this->registered(race.player);
        const auto id = this->uploaded(players[race.player]);
        this->rank(id, race.ticks);
        this->clock_.advance(1000);
    }
    // An equal time later does not move a best, nor a slower one.
    const struct {
        const char* player;
        std::int64_t ticks;
        int rank;
    } expected[] = {{"Ada", 4700, 1}, {"Bob", 4800, 2}, {"Dee", 4800, 3}, {"Cy", 4800, 4}, {"Eve", 6000, 5}};
    const auto board = this->store_->topTimes(desert, 10);
    ASSERT_EQ(board.size(), std::size(expected));
    for (std::size_t i = 0; i < board.size(); ++i) {
        EXPECT_EQ(board[i].playerName, expected[i].player) << "place " << i + 1;
        EXPECT_EQ(board[i].raceTicks, expected[i].ticks) << expected[i].player;
        EXPECT_EQ(board[i].rank, expected[i].rank) << expected[i].player;
        // Looking up one player must agree with the whole board on rank, submission and time, ties
        // included.
        const auto entry = this->store_->entryOf(players[expected[i].player].id, desert);
        ASSERT_TRUE(entry) << expected[i].player;
        EXPECT_EQ(entry->rank, expected[i].rank) << expected[i].player;
        EXPECT_EQ(entry->submissionId, board[i].submissionId) << expected[i].player;
        EXPECT_EQ(entry->setAtMs, board[i].setAtMs) << expected[i].player;
    }
    EXPECT_EQ(board[0].setAtMs, ManualClock::startMs + 3000) << "Ada's best is her fourth race, not her equal last";
    // The limit falls between two equal times, so the tie order also decides who is cut: Dee stays
    // and Cy goes.
    const auto topThree = this->store_->topTimes(desert, 3);
    ASSERT_EQ(topThree.size(), 3u);
    EXPECT_EQ(topThree[2].playerName, "Dee");
    EXPECT_TRUE(this->store_->topTimes({2, 1, 2}, 10).empty()) << "another board's times leaked in";
    EXPECT_TRUE(this->store_->topTimes(desert, 0).empty());
    // The backends differ here if the count goes straight into LIMIT: SQLite takes a negative
    // limit as none, PostgreSQL raises an error.
    EXPECT_TRUE(this->store_->topTimes(desert, -1).empty()) << "a negative count read as no limit or refused";
    EXPECT_FALSE(this->store_->entryOf(players["Ada"].id, {0, 1, 1})) << "ranked on a board never raced";
}

TYPED_TEST(LeaderboardStoreTest, HandsOutTheReplayOfARankedTime)
{
    const auto ada = this->registered("Ada");
    ReplayBytes ghost(64 * 1024);
    // The `i / 256` term shifts each block of 256 bytes by one: byte 0 is 0 and byte 256 is 1793
    // modulo 256, which is 1. Without it all blocks would be equal, and a lost or swapped block
    // could go unnoticed.
    for (std::size_t i = 0; i < ghost.size(); ++i)
        ghost[i] = std::uint8_t(i * 7 + i / 256);
    const auto ranked = this->uploaded(ada, desert, ghost);
    this->rank(ranked, 4000);
    // Stays queued on purpose. It also checks that an empty blob comes back empty and is not
    // confused with a missing one.
    const auto waiting = this->uploaded(ada, desert, ReplayBytes{});
    const auto best = this->store_->topTimes(desert, 1).at(0);
    EXPECT_EQ(this->store_->rankedReplay(best.submissionId), ghost);
    EXPECT_FALSE(this->store_->rankedReplay(waiting)) << "a replay not yet verified handed out";
    EXPECT_EQ(this->store_->submission(waiting).value().replay, ReplayBytes{}) << "an empty replay changed";
    EXPECT_FALSE(this->store_->rankedReplay(999999));
}

TYPED_TEST(LeaderboardStoreTest, NeverHandsOneSubmissionToTwoWorkersAtOnce)
{
    const auto ada = this->registered("Ada");
    constexpr int submissions = 120;
    constexpr int workers = 6;
    std::set<std::int64_t> uploaded;
    for (int i = 0; i < submissions; ++i)
        uploaded.insert(this->uploaded(ada));
    std::vector<std::unique_ptr<LeaderboardStore>> stores;
    for (int i = 0; i < workers; ++i)
        stores.push_back(this->backend_->open(this->clock_));
    // Guards only the multiset. Claiming and finishing stay outside the lock so that the workers
    // really overlap.
    std::mutex taken;
    // A multiset keeps duplicates, so a submission claimed twice raises the size above 120; the
    // set comparison below then shows that none was missed.
    std::multiset<std::int64_t> claimed;
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            // A worker stops at the first empty answer. The clock stands still, so no lease runs
            // out and no claimed submission comes back for it to take.
            while (const auto claim = stores[w]->claimNext("worker-" + std::to_string(w), leaseMs)) {
                {
                    std::lock_guard<std::mutex> lock(taken);
                    claimed.insert(claim->submission.id);
                }
                stores[w]->finish(*claim, Verdict::ranked(4000 + claim->submission.id));
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(claimed.size(), std::size_t(submissions));
    EXPECT_EQ(std::set<std::int64_t>(claimed.begin(), claimed.end()), uploaded) << "a submission claimed twice or never";
    EXPECT_EQ(this->store_->queueLength(), 0);
}

// Runs `work` in a child process that is then killed, as a worker would be
// in the middle of its verification; true when it died by that signal.
template <typename Work> bool diedMidway(Work work)
{
    // The child must not return into GoogleTest, where it would run the remaining tests a second
    // time; it ends by the signal or by _exit.
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // `child > 0` has to come first: a failed fork gives -1, and waitpid would read that as any
    // child. A child that left through _exit was not signalled, so it counts as false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TYPED_TEST(LeaderboardStoreTest, SurvivesAWorkerKilledInTheMiddleOfItsVerdict)
{
    const auto ada = this->registered("Ada");
    const auto id = this->uploaded(ada);
    ASSERT_TRUE(diedMidway([&] {
        // No exception may leave the child's work. Exiting with 2 makes diedMidway false, so a
        // broken setup fails the assertion and does not pass for a kill.
        try {
            // The child opens its own store and session, because a connection inherited through
            // fork would be shared with the parent. The claim is made outside the transaction
            // below and so outlives the kill.
            const auto claim = this->backend_->open(this->clock_)->claimNext("worker-killed", leaseMs);
            // The verdict half written when the signal comes: the transaction never commits.
            auto session = this->backend_->rawSession();
            session->begin();
            session->execute("UPDATE submissions SET state = 'ranked', race_ticks = 1 WHERE id = ?",
                {SqlParam::of(claim.value().submission.id)});
        } catch (...) {
            ::_exit(2);
        }
    }));
    // Must come before the checks: a database server may take a moment to notice that its client
    // is gone, and until then the open transaction can hold its locks.
    this->backend_->waitUntilTheDeadLetGo(id);
    EXPECT_EQ(this->stateOf(id), SubmissionState::verifying) << "the killed worker's claim or half verdict";
    EXPECT_FALSE(this->store_->submission(id)->raceTicks) << "the killed worker's half verdict was kept";
    EXPECT_EQ(this->store_->queueLength(), 1) << "the killed worker's submission left the queue";
    EXPECT_FALSE(this->store_->claimNext("worker-2", leaseMs)) << "taken again while its lease ran";
    this->clock_.advance(leaseMs);
    const auto claim = this->store_->claimNext("worker-2", leaseMs);
    ASSERT_TRUE(claim) << "the killed worker's submission was lost";
    EXPECT_EQ(claim->submission.id, id);
    EXPECT_EQ(this->store_->finish(*claim, Verdict::ranked(4100)), FinishOutcome::finished);
    const auto board = this->store_->topTimes(desert, 10);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].raceTicks, 4100);
}

// What an older server left: its tables, a player, and a ranked race.
struct OldDatabase {
    std::string token;
    // The faster of the two old races, the one expected on the board after migration.
    std::int64_t submissionId = 0;
};

OldDatabase writtenByTheFirstServer(SqlSession& session)
{
    // Stops at version 1. Opening a store would bring the schema up to date, so the old rows have
    // to be written through SQL.
    SchemaMigrations::bringUpTo(session, 1);
    const auto token = PlayerToken::generate();
    const auto salt = PlayerToken::newSalt();
    // The hash must be made from this token and this salt, or the returned token would not find
    // the player after migration.
    const auto player = session.query("INSERT INTO players (name, token_selector, token_salt, token_hash, registered_at)"
                                      " VALUES ('Old Timer', ?, ?, ?, 1000) RETURNING id",
        {SqlParam::blob(token.selector()), SqlParam::blob(salt), SqlParam::blob(token.hashUnder(salt))});
    std::vector<std::int64_t> submissions;
    // Both races belong to one player on the desert board, so only the 4321 may reach it. It comes
    // first because the function returns the first submission's id.
    const struct {
        std::int64_t seed, uploadedAt, ticks;
    } races[] = {{12345, 1500, 4321}, {777, 1600, 4400}};
    for (const auto& race : races) {
        const auto attempt = session.query("INSERT INTO attempts (player_id, track, ship, difficulty, seed, issued_at,"
                                           " expires_at, consumed_at) VALUES (?, 0, 1, 2, ?, 1000, 2000, ?) RETURNING id",
            {SqlParam::of(std::stoll(*player[0][0])), SqlParam::of(race.seed), SqlParam::of(race.uploadedAt)});
        submissions.push_back(std::stoll(*session.query(
            "INSERT INTO submissions (attempt_id, replay, submitted_at, state, race_ticks)"
            " VALUES (?, ?, ?, 'ranked', ?) RETURNING id",
            {SqlParam::of(std::stoll(*attempt[0][0])), SqlParam::blob(someReplay), SqlParam::of(race.uploadedAt),
                SqlParam::of(race.ticks)})[0][0]));
    }
    return {token.text(), submissions.front()};
}

TYPED_TEST(LeaderboardStoreTest, MigratesAnOlderDatabaseKeepingWhatItHeld)
{
    this->store_.reset();
    // SetUp has already opened a store on the fixture's backend, so that schema is no longer old.
    // This backend has not been opened yet.
    TypeParam fresh;
    // The raw session is a temporary and closes at the end of this statement, before the store
    // opens and migrates.
    const auto old = writtenByTheFirstServer(*fresh.rawSession());
    const auto store = fresh.open(this->clock_);
    EXPECT_EQ(SchemaMigrations::versionOf(*fresh.rawSession()), SchemaMigrations::latestVersion);
    const auto player = store->playerByToken(old.token);
    ASSERT_TRUE(player) << "the old player's token no longer works";
    EXPECT_EQ(player->name, "Old Timer");
    const auto board = store->topTimes(desert, 10);
    ASSERT_EQ(board.size(), 1u) << "the old ranked races did not reach the board";
    EXPECT_EQ(board[0].raceTicks, 4321);
    EXPECT_EQ(board[0].submissionId, old.submissionId);
    // The time of upload from the old row, not the time of migration.
    EXPECT_EQ(board[0].setAtMs, 1500);
    EXPECT_EQ(store->rankedReplay(old.submissionId), someReplay);
    // The migrated store goes on working: a new player ranks behind.
    EXPECT_EQ(store->registerPlayer("Old Timer").outcome, RegistrationOutcome::nameTaken);
    const auto attempt = store->issueAttempt(player->id, desert, attemptLifetimeMs);
    EXPECT_EQ(store->submitReplay(player->id, attempt.seed, someReplay).outcome, SubmissionOutcome::queued);
    // The seed of the old race was consumed before migration and must remain so, or an old attempt
    // could be used again.
    EXPECT_EQ(store->submitReplay(player->id, 12345, someReplay).outcome, SubmissionOutcome::attemptUsed);
    // Opening it again changes nothing.
    const auto again = fresh.open(this->clock_);
    EXPECT_EQ(again->topTimes(desert, 10).size(), 1u);
}

TYPED_TEST(LeaderboardStoreTest, LeavesADatabaseAsItWasWhenAMigrationFails)
{
    this->store_.reset();
    TypeParam fresh;
    const auto old = writtenByTheFirstServer(*fresh.rawSession());
    // A table in the way of the next step, as a hand-made change would leave.
    fresh.rawSession()->execute("CREATE TABLE best_times (note TEXT)");
    EXPECT_THROW(fresh.open(this->clock_), StoreError);
    auto session = fresh.rawSession();
    EXPECT_EQ(SchemaMigrations::versionOf(*session), 1);
    // The hand-made table must still be there with its own column; had the failed step replaced
    // it, this query would not run as written.
    EXPECT_EQ(session->query("SELECT note FROM best_times").size(), 0u);
    EXPECT_EQ(session->query("SELECT id FROM submissions").size(), 2u);
    // The index the failed step made first is gone with it: the step runs again once the table is out of the way.
    session->execute("DROP TABLE best_times");
    EXPECT_NO_THROW(fresh.open(this->clock_));
    EXPECT_TRUE(fresh.open(this->clock_)->playerByToken(old.token));
}

TYPED_TEST(LeaderboardStoreTest, RefusesADatabaseANewerServerWrote)
{
    const auto ada = this->registered("Ada");
    // Closes the store before the version is changed beneath it, so that the next open has to read
    // the new number.
    this->store_.reset();
    constexpr int newer = SchemaMigrations::latestVersion + 1;
    this->backend_->rawSession()->execute("UPDATE schema_version SET version = ?", {SqlParam::of(std::int64_t{newer})});
    try {
        this->backend_->open(this->clock_);
        // FAIL returns from the test and throws nothing, so the handler below does not swallow it.
        FAIL() << "a newer database opened";
    } catch (const StoreError& refusal) {
        EXPECT_EQ(std::string(refusal.what()),
            "the database's schema is version " + std::to_string(newer) + ", newer than this server's "
                + std::to_string(SchemaMigrations::latestVersion) + ": refusing to open it (a newer server wrote it)");
    }
    auto session = this->backend_->rawSession();
    // A refusal must leave the database usable by the newer server: same version, and Ada's row
    // still there.
    EXPECT_EQ(SchemaMigrations::versionOf(*session), newer) << "the refusal changed the version";
    EXPECT_EQ(session->query("SELECT id FROM players").size(), 1u);
}

} // namespace
