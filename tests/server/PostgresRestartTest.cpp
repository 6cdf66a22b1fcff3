#include "StoreBackends.h"

#include "StoreError.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

constexpr std::int64_t attemptLifetimeMs = 10 * 60 * 1000;
const RaceKind desert{0, 1, 2};
const ReplayBytes someReplay = {'H', 'R', 3};

// A database server restarted under the store: each case has a cluster of
// its own, since it stops it.
class PostgresRestartTest : public ::testing::Test {
protected:
    PostgresCluster cluster_;
    std::string connection_ = cluster_.newDatabase();
    ManualClock clock_;
    PostgresLeaderboardStore store_{connection_, clock_.reader()};
};

TEST_F(PostgresRestartTest, ReconnectsAfterARestartBetweenTwoOperations)
{
    const auto ada = store_.registerPlayer("Ada");
    const auto attempt = store_.issueAttempt(ada.player.id, desert, attemptLifetimeMs);
    cluster_.stop();
    cluster_.start();
    // Each call finds the old connection broken, connects again and goes on.
    const auto receipt = store_.submitReplay(ada.player.id, attempt.seed, someReplay);
    EXPECT_EQ(receipt.outcome, SubmissionOutcome::queued);
    cluster_.stop();
    cluster_.start();
    const auto found = store_.playerByToken(ada.token);
    ASSERT_TRUE(found) << "the player registered before the restart is gone";
    EXPECT_EQ(found->id, ada.player.id);
    EXPECT_EQ(store_.queueLength(), 1);
    EXPECT_EQ(store_.submission(receipt.submissionId).value().replay, someReplay);
}

TEST_F(PostgresRestartTest, ReportsAStoppedDatabaseAndLosesNothingCommitted)
{
    const auto ada = store_.registerPlayer("Ada");
    const auto attempt = store_.issueAttempt(ada.player.id, desert, attemptLifetimeMs);
    const auto receipt = store_.submitReplay(ada.player.id, attempt.seed, someReplay);
    const auto claim = store_.claimNext("worker", 30000).value();
    cluster_.stop();
    // Every kind of call answers with the failure, none hangs or crashes.
    EXPECT_THROW(store_.finish(claim, Verdict::ranked(4000)), StoreUnavailable);
    EXPECT_THROW(store_.registerPlayer("Bob"), StoreUnavailable);
    EXPECT_THROW(store_.playerByToken(ada.token), StoreUnavailable);
    EXPECT_THROW(store_.topTimes(desert, 10), StoreUnavailable);
    EXPECT_THROW(PostgresLeaderboardStore(connection_, clock_.reader()), StoreUnavailable);
    cluster_.start();
    // The verdict that failed was not half written: the same claim finishes it now.
    EXPECT_EQ(store_.submission(receipt.submissionId).value().state, SubmissionState::verifying);
    EXPECT_EQ(store_.finish(claim, Verdict::ranked(4000)), FinishOutcome::finished);
    EXPECT_EQ(store_.topTimes(desert, 10).size(), 1u);
    EXPECT_EQ(store_.registerPlayer("Bob").outcome, RegistrationOutcome::registered);
    EXPECT_TRUE(store_.playerByToken(ada.token));
}

} // namespace

namespace {

// The cluster's superuser can run programs on the machine: while the tests
// run, no local user may reach it without the cluster's own password.
TEST(PostgresClusterTest, RefusesAConnectionWithoutItsPassword)
{
    PostgresCluster cluster;
    const std::string connection = cluster.newDatabase();
    const std::string withoutPassword = std::regex_replace(connection, std::regex(" password=[0-9a-f]+"), "");
    ASSERT_NE(withoutPassword, connection);
    EXPECT_NO_THROW(PostgresSession(connection).query("SELECT 1"));
    EXPECT_ANY_THROW(PostgresSession(withoutPassword).query("SELECT 1"));
}

}  // namespace
