/*
 * Runs the verification pool and the lease keeper against both store backends, with judges that
 * follow a script. The fixture queues replays through its own store, while pools open further
 * stores on the same database, so a test sees the workers' results only through what they stored.
 * Leases are measured on the manual clock and run out when a test advances it, whereas polling and
 * waiting use real time. The last test needs no store and checks the plausibility rule for upload
 * times by itself.
 */
#include "ServerHarness.h"

#include "LeaseKeeper.h"

#include <gtest/gtest.h>

#include <csignal>
#include <type_traits>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::int64_t leaseMs = 30 * 1000;
const RaceKind oval{0, 3, 1};

// A judge that says it began, then never ends: what a worker is when its process is killed.
class EndlessJudge : public ReplayJudge {
public:
    explicit EndlessJudge(int began) : began_(began) {}
    Verdict judge(const ReplayBytes&, const Attempt&) override
    {
        const char note = 'j';
        if (::write(began_, &note, 1) != 1)
            ::_exit(3);
        // A handled signal makes pause return, hence the loop.
        for (;;)
            ::pause();
    }

private:
    int began_;
};

template <typename Backend> class VerificationPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend_ = std::make_unique<Backend>();
        store_ = backend_->open(clock_);
    }

    // A replay queued for a new player's attempt at `oval`, uploaded once its race could have been driven.
    std::int64_t queued(const std::string& name, const std::string& script)
    {
        const auto player = store_->registerPlayer(name).player;
        const auto attempt = store_->issueAttempt(player.id, oval, leaseMs * 100);
        // 95 s pass here; 5400 ticks need 90 s, so the upload is late enough, and still well
        // within the attempt's 3000 s.
        clock_.advance(ServerHarness<Backend>::raceDrivenMs);
        const auto receipt = store_->submitReplay(player.id, attempt.seed, ReplayBytes(script.begin(), script.end()));
        EXPECT_EQ(receipt.outcome, SubmissionOutcome::queued);
        return receipt.submissionId;
    }
    ServerSettings settings(int workers) const
    {
        ServerSettings chosen = testSettings();
        chosen.workers = workers;
        chosen.leaseMs = leaseMs;
        return chosen;
    }
    // A pool of `workers` on the test's database, judging by script.
    std::unique_ptr<VerificationPool> pool(int workers)
    {
        // The store factory reaches the fixture through `this`, so a pool must be gone before the
        // fixture is; the log is shared by pointer.
        return std::make_unique<VerificationPool>(
            settings(workers), [this] { return backend_->open(clock_); },
            [log = log_] { return std::make_unique<ScriptedJudge>(log); });
    }
    // The lease of submission `id` as the database holds it.
    std::int64_t leaseInTheDatabase(std::int64_t id) const
    {
        const auto rows = backend_->rawSession()->query("SELECT lease_until FROM submissions WHERE id = ?",
            {SqlParam::of(id)});
        // A missing row or a null lease gives 0, which is below any time on the manual clock and
        // so never passes for a lengthened lease.
        return rows.empty() || !rows[0][0] ? 0 : std::stoll(*rows[0][0]);
    }
    SubmissionState stateOf(std::int64_t id) const { return store_->submission(id).value().state; }

    ManualClock clock_;
    // Declared before `store_`, so that the store is destroyed before the backend whose database
    // it uses.
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<LeaderboardStore> store_;
    std::shared_ptr<JudgeLog> log_ = std::make_shared<JudgeLog>();
};

struct BackendNames {
    template <typename Backend> static std::string GetName(int)
    {
        // Any type but SqliteBackend is named "Postgres", so a third backend needs a branch of its
        // own here.
        return std::is_same_v<Backend, SqliteBackend> ? "Sqlite" : "Postgres";
    }
};

using Backends = ::testing::Types<SqliteBackend, PostgresBackend>;
TYPED_TEST_SUITE(VerificationPoolTest, Backends, BackendNames);

TYPED_TEST(VerificationPoolTest, JudgesAgainWhatAKilledWorkerWasJudging)
{
    const auto id = this->queued("Ada", "ranked|5400");
    int began[2];
    ASSERT_EQ(::pipe(began), 0);
    // The pool is built after the fork, inside the child: fork copies only the calling thread, so
    // workers started earlier would not exist there.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(began[0]);
        try {
            VerificationPool doomed(this->settings(1), [this] { return this->backend_->open(this->clock_); },
                [&] { return std::make_unique<EndlessJudge>(began[1]); });
            for (;;)
                ::pause();
        } catch (...) {
            ::_exit(2);
        }
    }
    ::close(began[1]);
    char note = 0;
    // Blocks until the judge's byte arrives. If the child dies first, the read returns 0, because
    // the parent has closed its own copy of the write end.
    const bool judging = ::read(began[0], &note, 1) == 1;
    ::close(began[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked only after the kill and the wait, so a failure here leaves no child running.
    ASSERT_TRUE(judging) << "the worker never began judging";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the worker died of something else";
    EXPECT_EQ(this->stateOf(id), SubmissionState::verifying) << "the killed worker's claim";

    this->clock_.advance(leaseMs);
    const auto survivors = this->pool(2);
    ASSERT_TRUE(eventually([&] { return settledState(this->stateOf(id)); })) << "the submission was lost";
    EXPECT_EQ(this->stateOf(id), SubmissionState::ranked);
    // The killed worker used EndlessJudge, which doesn't touch the log, so the one call is the
    // survivors'.
    EXPECT_EQ(this->log_->calls, 1);
    const auto board = this->store_->topTimes(oval, 10);
    ASSERT_EQ(board.size(), 1u) << "ranked twice or never";
    EXPECT_EQ(board[0].raceTicks, 5400);
}

TYPED_TEST(VerificationPoolTest, KeepsAClaimForAsLongAsItsJudgementLasts)
{
    const auto id = this->queued("Ada", "ranked|5400");
    auto claim = this->store_->claimNext("slow", leaseMs).value();
    const auto other = this->backend_->open(this->clock_);
    {
        LeaseKeeper keeper(*this->store_, claim, leaseMs, 1);
        // Past the first lease: only the keeper's lengthening holds the claim now.
        this->clock_.advance(2 * leaseMs);
        // With the claim made at T, the first lease ends at T + 30 s. The clock now reads T + 60
        // s, so only a renewal made after the advance can reach T + 90 s.
        const std::int64_t lengthened = this->clock_.now() + leaseMs;
        ASSERT_TRUE(eventually([&] { return this->leaseInTheDatabase(id) >= lengthened; }))
            << "the lease was never lengthened";
        EXPECT_FALSE(other->claimNext("other", leaseMs)) << "a claim being judged was taken";
        EXPECT_TRUE(keeper.held());
    }
    // The judgement over (or its worker dead), the lease runs out and the claim is handed out again.
    this->clock_.advance(2 * leaseMs);
    // The clock is at T + 120 s, past the last renewal's T + 90 s, and the keeper went with its
    // scope.
    const auto again = other->claimNext("other", leaseMs);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->submission.id, id);

    // `claim` is now stale, since `other` holds the submission: renewing must fail, and so must
    // finishing with it.
    LeaseKeeper late(*this->store_, claim, leaseMs, 1);
    EXPECT_TRUE(eventually([&] { return !late.held(); })) << "a keeper of a lost claim thinks it holds it";
    EXPECT_EQ(this->store_->finish(claim, Verdict::ranked(5400)), FinishOutcome::claimLost);
}

TYPED_TEST(VerificationPoolTest, ThreeWorkersRankEveryQueuedReplayOnce)
{
    std::vector<std::int64_t> ids;
    for (int index = 0; index < 6; ++index)
        ids.push_back(this->queued("Player " + std::to_string(index), "ranked|" + std::to_string(5400 + index)));
    {
        // The inner scope destroys the pool before the states and the call count are read.
        const auto workers = this->pool(3);
        ASSERT_TRUE(eventually([&] { return this->store_->queueLength() == 0; }));
    }
    for (const auto id : ids)
        EXPECT_EQ(this->stateOf(id), SubmissionState::ranked);
    EXPECT_EQ(this->store_->topTimes(oval, 10).size(), ids.size());
    // The board alone might hide a second judgement of the same replay; the count shows it.
    EXPECT_EQ(this->log_->calls, int(ids.size())) << "a replay judged twice";
}

TEST(VerificationPoolTooSoon, RefusesOnlyARaceUploadedBeforeItCouldHaveBeenDriven)
{
    const auto early = [](const char* taken, const char* driven) {
        return std::string("uploaded ") + taken + " s after its attempt was issued, sooner than its race of " + driven
            + " s could have been driven";
    };
    // An empty reason means accepted. At 60 ticks a second, 61 ticks take 1016.67 ms, rounded up
    // to 1017, so 1016 is refused; 60 ticks in exactly 1000 ms pass, as the bound itself is
    // allowed.
    const struct {
        std::int64_t ticks;
        std::int64_t takenMs;
        std::string reason;
    } cases[] = {
        {5400, 90'000, ""},
        {5400, 600'000, ""},
        {5400, 89'999, early("89.999", "90.000")},
        {5400, 0, early("0.000", "90.000")},
        {61, 1016, early("1.016", "1.017")},
        {60, 1000, ""},
        {0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VerificationPool::tooSoon(c.ticks, c.takenMs), c.reason)
            << c.ticks << " ticks in " << c.takenMs << " ms";
}

} // namespace
