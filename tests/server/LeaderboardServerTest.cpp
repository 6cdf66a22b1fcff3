/*
 * Drives a leaderboard server over HTTP and checks its answers against its store, its clock and
 * the log of its judge. A race usually goes one way through a test: a player is registered, an
 * attempt issues a seed, the clock is advanced, a replay is uploaded for that seed, a worker has
 * it judged, and the board shows the time. The replays are short scripts such as "ranked|5400"
 * that tell the judge which verdict to give. Time moves by calls to advance, so leases, limits and
 * expiry can be checked to the millisecond, and the advance has to stand between attempt and
 * upload, or the race counts as sent too soon. Tests that need the queue to stand still run the
 * server with no workers.
 */
#include "ServerHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <type_traits>
#include <vector>

using nlohmann::json;

namespace {

// The backend comes in as a type parameter, so each test body below runs once on SQLite and once
// on PostgreSQL with the same expectations. The tests reach the harness as TestFixture::Server
// because a name from a dependent base class is not found unqualified.
template <typename Backend> class LeaderboardServerTest : public ::testing::Test {
protected:
    using Server = ServerHarness<Backend>;
};

// Gives the two runs readable names in the test output in place of the indexes 0 and 1 that
// GoogleTest would use.
struct BackendNames {
    template <typename Backend> static std::string GetName(int)
    {
        // All but SqliteBackend is called Postgres, so a third type in Backends needs a case of
        // its own here.
        return std::is_same_v<Backend, SqliteBackend> ? "Sqlite" : "Postgres";
    }
};

using Backends = ::testing::Types<SqliteBackend, PostgresBackend>;
// The suite has to be registered with its types before the first TYPED_TEST that belongs to it.
TYPED_TEST_SUITE(LeaderboardServerTest, Backends, BackendNames);

// Builds a replay that the judge ranks with this many ticks. There are 60 ticks in a second:
// ranked(5400) is "ranked|5400", a race of 90 s, and ranked(5100) is one of 85 s.
std::string ranked(std::int64_t ticks)
{
    return "ranked|" + std::to_string(ticks);
}

// Parses without exceptions: a body that is not JSON gives a discarded value and a request without
// an answer gives null. Neither is an object, which errorOf relies on to tell a proper refusal
// from anything else.
json bodyOf(const httplib::Result& result)
{
    return result ? json::parse(result->body, nullptr, false) : json();
}

// The reason in a refusal's body, or what was wrong with the answer.
std::string errorOf(const httplib::Result& result)
{
    // Without an answer there is no response to dereference, so the transport's error is returned
    // as text and shows up in the failed comparison.
    if (!result)
        return "(no answer: " + httplib::to_string(result.error()) + ")";
    const json body = bodyOf(result);
    return body.is_object() && body.contains("error") ? body["error"].get<std::string>()
                                                      : "(no error named in: " + result->body + ")";
}

// Follows two races through every stage, from registration to the download of the ghost. Ada
// uploads first but is slower, so the board can only be right if it orders by time and not by
// arrival.
TYPED_TEST(LeaderboardServerTest, RacesFromRegistrationToTheBoardAndTheGhost)
{
    typename TestFixture::Server server;
    // The highest track, ship and difficulty the server knows (2, 4 and 2), so the upper end of
    // each range is shown to be accepted. The same three numbers, in the order track, ship,
    // difficulty, make up the board's path.
    const RaceKind kind{2, 4, 2};
    const std::string ada = server.registered("Ada");
    const std::string bob = server.registered("Bob");
    const auto adaSeed = server.attempt(ada, kind);
    const auto bobSeed = server.attempt(bob, kind);
    // Both attempts are issued before this and both uploads come after it, so that enough time has
    // passed for races of 90 s and 85 s to have been driven.
    server.clock_.advance(server.raceDrivenMs);
    // The tail holds a zero byte and a byte that is not valid UTF-8, to show that a replay is kept
    // as raw bytes. The length of 7 must be given: without it the string would end at the zero
    // byte and the tail would be empty.
    const std::string adaReplay = ranked(5400) + std::string("\0\xff tail", 7);
    const auto adaId = server.queued(ada, adaSeed, adaReplay);
    const auto bobId = server.queued(bob, bobSeed, ranked(5100));
    // Waits until a worker has judged the replay. The board is read only after both have settled,
    // as an upload is answered before its verdict is known.
    ASSERT_EQ(server.settled(adaId), SubmissionState::ranked);
    ASSERT_EQ(server.settled(bobId), SubmissionState::ranked);

    const json state = bodyOf(server.http().Get("/submissions/" + std::to_string(adaId)));
    // The defaults given to value() differ from what is expected, so a missing field fails the
    // check. For the track the default is -1, as 0 is a real track.
    EXPECT_EQ(state.value("state", ""), "ranked");
    EXPECT_EQ(state.value("ticks", 0), 5400);
    EXPECT_EQ(state.value("track", -1), kind.track);

    const auto board = server.http().Get("/boards/2/4/2?top=10");
    ASSERT_TRUE(board && board->status == 200) << errorOf(board);
    const json entries = bodyOf(board)["entries"];
    ASSERT_EQ(entries.size(), 2u) << board->body;
    EXPECT_EQ(entries[0]["name"], "Bob");
    EXPECT_EQ(entries[0]["ticks"], 5100);
    EXPECT_EQ(entries[0]["rank"], 1);
    EXPECT_EQ(entries[1]["name"], "Ada");
    EXPECT_EQ(entries[1]["submission"], adaId);
    // 5400 ticks at 60 a second are 90 s.
    EXPECT_DOUBLE_EQ(entries[1]["seconds"].get<double>(), 90.0);
    // The clock started at 1,765,000,000,000 ms and the uploads came 95 s later.
    EXPECT_EQ(entries[1]["date"], "2025-12-06T05:48:15.000Z");
    EXPECT_EQ(bodyOf(server.http().Get("/boards/2/4/2?top=1"))["entries"].size(), 1u);
    EXPECT_TRUE(bodyOf(server.http().Get("/boards/2/4/1"))["entries"].empty()) << "another board shows the times";

    const auto rank = server.http().Get("/boards/2/4/2/rank", TestFixture::Server::bearer(ada));
    ASSERT_TRUE(rank && rank->status == 200) << errorOf(rank);
    EXPECT_EQ(bodyOf(rank)["rank"], 2);
    EXPECT_EQ(bodyOf(rank)["ticks"], 5400);

    const auto ghost = server.http().Get("/replays/" + std::to_string(adaId));
    ASSERT_TRUE(ghost && ghost->status == 200) << errorOf(ghost);
    EXPECT_EQ(ghost->body, adaReplay) << "the ghost is not the replay uploaded";
    EXPECT_EQ(ghost->get_header_value("Content-Type"), "application/octet-stream");
}

// Sends one bad request after another to a single server and checks status, reason and headers,
// then shows that none of them changed the queue or used up an open attempt.
TYPED_TEST(LeaderboardServerTest, RefusesEveryBadRequestWithItsReason)
{
    ServerSettings settings = testSettings();
    // With no workers the one good upload stays queued and unranked, which the ghost case and the
    // queue length at the end depend on.
    settings.workers = 0;
    typename TestFixture::Server server(settings);
    const std::string ada = server.registered("Ada");
    const std::string bob = server.registered("Bob");
    // The order of these steps matters. This attempt is issued before the clock moves by a whole
    // lifetime and so has expired; the three issued after that move are still open when the
    // requests are sent.
    const auto expired = server.attempt(ada);
    server.clock_.advance(settings.attemptLifetimeMs);
    const auto open = server.attempt(ada);
    const auto bobs = server.attempt(bob);
    const auto used = server.attempt(ada);
    server.clock_.advance(server.raceDrivenMs);
    const auto usedId = server.queued(ada, used, ranked(5400));
    // Looks for a seed that belongs to none of the four attempts. It starts one above the open
    // seed, so it cannot equal that one, and steps past the other three; unsigned arithmetic wraps
    // from 4294967295 to 0, which is a seed like any other.
    std::uint32_t neverIssued = open + 1;
    while (neverIssued == expired || neverIssued == bobs || neverIssued == used)
        ++neverIssued;

    const auto withToken = [](const std::string& token) { return TestFixture::Server::bearer(token); };
    // Takes the seed as text so that malformed ones such as "12x" can be sent too; seeded() below
    // is for real numbers.
    const auto withSeed = [&](const std::string& seed) {
        auto headers = withToken(ada);
        headers.emplace("X-Hoverline-Seed", seed);
        return headers;
    };
    const auto seeded = [&](std::uint32_t seed) { return withSeed(std::to_string(seed)); };
    const std::string attemptBody = R"({"track": 0, "ship": 0, "difficulty": 0})";
    // Each reason is a piece of the expected text, not the whole, so "unknown track -1" is enough
    // for a message that goes on to name the range. Where a request could be refused on more than
    // one ground, the rest of it is valid, so that the reason named is the one under test.
    const struct {
        const char* what;
        const char* method;
        std::string path;
        httplib::Headers headers;
        std::string body;
        int status;
        std::string reason;
    } cases[] = {
        {"malformed JSON", "POST", "/players", {}, "{\"name\": ", 400, "malformed JSON"},
        {"JSON not an object", "POST", "/players", {}, "[\"Cy\"]", 400, "the body must be a JSON object"},
        {"a name not a string", "POST", "/players", {}, R"({"name": 7})", 400, "name must be a string"},
        {"no name", "POST", "/players", {}, "{}", 400, "name must be a string"},
        {"an empty name", "POST", "/players", {}, R"({"name": ""})", 400, "the name is empty"},
        {"a name too long", "POST", "/players", {}, json{{"name", std::string(33, 'x')}}.dump(), 400,
            "the name is longer than 32 bytes"},
        {"a name taken", "POST", "/players", {}, R"({"name": "Ada"})", 409, "the name is taken"},
        {"a JSON body too large", "POST", "/players", {}, json{{"name", std::string(5000, 'x')}}.dump(), 413,
            "the body is larger than 4096 bytes"},
        {"an attempt without a token", "POST", "/attempts", {}, attemptBody, 401, "no token"},
        {"an attempt with another scheme", "POST", "/attempts", {{"Authorization", "Basic " + ada}}, attemptBody,
            401, "no token"},
        {"an attempt with a bad token", "POST", "/attempts", withToken(std::string(64, '0')), attemptBody, 401,
            "bad token"},
        {"an attempt with a token cut short", "POST", "/attempts", withToken(ada.substr(1)), attemptBody, 401,
            "bad token"},
        {"an unknown track", "POST", "/attempts", withToken(ada), R"({"track": 3, "ship": 0, "difficulty": 0})",
            400, "unknown track 3 (tracks are 0 to 2)"},
        {"an unknown ship", "POST", "/attempts", withToken(ada), R"({"track": 0, "ship": 5, "difficulty": 0})", 400,
            "unknown ship 5 (ships are 0 to 4)"},
        {"an unknown difficulty", "POST", "/attempts", withToken(ada), R"({"track": 0, "ship": 0, "difficulty": 3})",
            400, "unknown difficulty 3 (difficulties are 0 to 2)"},
        {"a negative track", "POST", "/attempts", withToken(ada), R"({"track": -1, "ship": 0, "difficulty": 0})",
            400, "unknown track -1"},
        {"a track not a number", "POST", "/attempts", withToken(ada), R"({"track": "1", "ship": 0, "difficulty": 0})",
            400, "track must be a whole number"},
        {"a track with a fraction", "POST", "/attempts", withToken(ada),
            R"({"track": 1.5, "ship": 0, "difficulty": 0})", 400, "track must be a whole number"},
        {"no difficulty", "POST", "/attempts", withToken(ada), R"({"track": 0, "ship": 0})", 400,
            "difficulty must be a whole number"},
        {"an upload with a bad token", "POST", "/replays", withToken(bob + "0"), ranked(5400), 401, "bad token"},
        {"an upload without a seed", "POST", "/replays", withToken(ada), ranked(5400), 400, "no seed"},
        {"a seed not a number", "POST", "/replays", withSeed("12x"), ranked(5400), 400,
            "the seed must be a whole number from 0 to 4294967295"},
        {"a seed past 32 bits", "POST", "/replays", withSeed("4294967296"), ranked(5400), 400,
            "the seed must be a whole number"},
        {"a seed never issued", "POST", "/replays", seeded(neverIssued), ranked(5400), 404, "unknown attempt"},
        {"another player's attempt", "POST", "/replays", seeded(bobs), ranked(5400), 403,
            "the attempt is another player's"},
        {"an expired attempt", "POST", "/replays", seeded(expired), ranked(5400), 410, "the attempt expired"},
        {"an attempt used already", "POST", "/replays", seeded(used), ranked(5400), 409,
            "the attempt was used already"},
        {"an empty replay", "POST", "/replays", seeded(open), "", 400, "the replay is empty"},
        {"a replay larger than the largest", "POST", "/replays", seeded(open),
            std::string(settings.largestReplayBytes + 1, 'r'), 413, "the body is larger than the largest replay"},
        {"an unknown submission", "GET", "/submissions/" + std::to_string(usedId + 1000), {}, "", 404,
            "unknown submission"},
        {"a submission not a number", "GET", "/submissions/first", {}, "", 404, "unknown submission"},
        {"a board of an unknown track", "GET", "/boards/9/0/0", {}, "", 404, "unknown track 9"},
        {"a board of an unknown ship", "GET", "/boards/0/5/0", {}, "", 404, "unknown ship 5"},
        {"a board not in numbers", "GET", "/boards/one/0/0", {}, "", 404, "no such board"},
        {"a board's top of none", "GET", "/boards/0/0/0?top=0", {}, "", 400,
            "top must be a whole number from 1 to 100"},
        {"a board's top too long", "GET", "/boards/0/0/0?top=101", {}, "", 400, "top must be a whole number"},
        {"a board's top not a number", "GET", "/boards/0/0/0?top=ten", {}, "", 400, "top must be a whole number"},
        {"a board's top wrapping past the largest number", "GET", "/boards/0/0/0?top=9223372036855775808", {}, "", 400,
            "top must be a whole number"},
        {"a rank without a token", "GET", "/boards/0/0/0/rank", {}, "", 401, "no token"},
        {"a rank on a board not raced", "GET", "/boards/0/0/0/rank", withToken(ada), "", 404,
            "not ranked on this board"},
        {"the ghost of a replay not ranked", "GET", "/replays/" + std::to_string(usedId), {}, "", 404,
            "no ranked replay with this submission"},
        {"a path the server does not have", "GET", "/leaders", {}, "", 404, "no such resource"},
    };
    // The clock stands still during the loop, so Ada's uploads all fall within one minute. The
    // limit in testSettings() has to leave room for them, or a 429 would take the place of the
    // expected answers.
    for (const auto& c : cases) {
        // Both method names are C strings, so one side becomes a std::string to compare the text
        // and not the pointers. JSON bodies go out as application/octet-stream as well, so these
        // cases also rely on the server not choosing its parser by the content type.
        const auto result = std::string(c.method) == "POST"
            ? server.http().Post(c.path, c.headers, c.body, "application/octet-stream")
            : server.http().Get(c.path, c.headers);
        // Stops the test here, as the checks below dereference the result.
        ASSERT_TRUE(result) << c.what << ": no answer (" << httplib::to_string(result.error()) << ")";
        EXPECT_EQ(result->status, c.status) << c.what << ": " << result->body;
        EXPECT_NE(errorOf(result).find(c.reason), std::string::npos)
            << c.what << ": the reason is \"" << errorOf(result) << "\"";
        // Refusals are JSON even on paths that answer with raw bytes when they succeed, such as
        // /replays.
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json") << c.what;
        // HTTP requires a 401 to name the scheme the client should use.
        if (c.status == 401) {
            EXPECT_EQ(result->get_header_value("WWW-Authenticate"), "Bearer") << c.what;
        }
    }
    // A body sent in chunks has no length to check before it is read in: it is
    // refused unread, so a client that goes on sending finds the connection closed.
    const auto inChunks = [&](std::size_t bytes) {
        // Giving a content provider without a length makes the client send the body in chunks. It
        // calls the provider again and again with the number of bytes sent so far until done() is
        // called.
        return server.http().Post("/replays", seeded(open),
            [bytes](std::size_t sent, httplib::DataSink& sink) {
                // At most 64 KiB at a time, and empty once everything is sent. For 1000 bytes the
                // first call makes a chunk of 1000 and the second, with sent at 1000, makes an
                // empty one and ends the body.
                const std::string chunk(std::min<std::size_t>(bytes - sent, 64 * 1024), 'c');
                if (chunk.empty())
                    sink.done();
                else
                    sink.write(chunk.data(), chunk.size());
                // Returning false would cancel the request from the client's side, and the
                // server's answer would not be seen.
                return true;
            },
            "application/octet-stream");
    };
    // A body this small can be sent whole before the refusal arrives, so here an answer is
    // required.
    const auto chunked = inChunks(1000);
    ASSERT_TRUE(chunked) << httplib::to_string(chunked.error());
    EXPECT_EQ(chunked->status, 411);
    EXPECT_EQ(errorOf(chunked), "send the body with its Content-Length, not in chunks");
    // Four times the largest replay. The server may close the connection while the client is still
    // sending, so a missing answer is as good as a 411; what must not come back is any other
    // status.
    const auto endless = inChunks(4 * settings.largestReplayBytes);
    EXPECT_TRUE(!endless || endless->status == 411) << "a body in chunks larger than any replay was read";
    // The one entry is the upload made for the used attempt before the loop.
    EXPECT_EQ(server.store_->queueLength(), 1) << "a refused upload was queued";
    const std::string kept = ranked(5400);
    EXPECT_EQ(server.store_->submission(usedId)->replay, ReplayBytes(kept.begin(), kept.end()));
    // This attempt was named by the empty, the oversized and the chunked uploads. That it still
    // takes a replay shows that an attempt is used up when its replay is queued and not when it is
    // first named.
    const auto stillOpen = TestFixture::Server::upload(server.http(), ada, open, ranked(5400));
    EXPECT_TRUE(stillOpen && stillOpen->status == 202)
        << "a refused upload used the attempt up: " << errorOf(stillOpen);
}

// Each replay here is accepted and queued; the verdict comes afterwards. The check of the time has
// to wait for the judge, because the length of the race is known only from its ticks.
TYPED_TEST(LeaderboardServerTest, RecordsTheJudgesVerdictAndItsOwnCheckOfTheTime)
{
    typename TestFixture::Server server;
    const std::string ada = server.registered("Ada");
    // The times stand on either side of the limit: 5400 ticks take 90.000 s, so an upload after
    // 90'000 ms is ranked and one after 89'900 ms is refused. The last case shows which rule wins:
    // a race that would be flagged is refused if it also came too soon.
    const struct {
        const char* what;
        std::string replay;
        std::int64_t afterIssueMs;
        SubmissionState state;
        std::string reason;
    } cases[] = {
        {"an honest race", ranked(5400), 90'000, SubmissionState::ranked, ""},
        {"an autopilot's race", "refused|the autopilot drove", 90'000, SubmissionState::refused,
            "the autopilot drove"},
        {"another world", "refused|the world digest is not the server's", 90'000, SubmissionState::refused,
            "the world digest is not the server's"},
        {"a cut file", "refused|cut short in the inputs", 90'000, SubmissionState::refused, "cut short in the inputs"},
        {"keys like the autopilot's", "flagged|the keys match the autopilot's|5400", 90'000, SubmissionState::flagged,
            "the keys match the autopilot's"},
        {"a race sent before it could be driven", ranked(5400), 89'900, SubmissionState::refused,
            "uploaded 89.900 s after its attempt was issued, sooner than its race of 90.000 s could have been driven"},
        {"a flagged race sent too soon", "flagged|the keys match the autopilot's|5400", 1000, SubmissionState::refused,
            "sooner than its race of 90.000 s"},
    };
    for (const auto& c : cases) {
        // A new attempt for each case, as one takes a single replay. All are on the board 0/0/0,
        // so a refused or flagged race that was ranked by mistake would show up in the count
        // below.
        const auto seed = server.attempt(ada, {0, 0, 0});
        server.clock_.advance(c.afterIssueMs);
        const auto id = server.queued(ada, seed, c.replay);
        EXPECT_EQ(server.settled(id), c.state) << c.what;
        const json state = bodyOf(server.http().Get("/submissions/" + std::to_string(id)));
        EXPECT_NE(state.value("reason", "").find(c.reason), std::string::npos)
            << c.what << ": the reason is \"" << state.value("reason", "") << "\"";
    }
    const json entries = bodyOf(server.http().Get("/boards/0/0/0"))["entries"];
    ASSERT_EQ(entries.size(), 1u) << "only the honest race is on the board: " << entries.dump();
}

// The limit is a sliding window of 60 s for each player, not a counter reset at fixed times. The
// uploads are placed at 0 s, 20 s and 60 s to show which of them still count.
TYPED_TEST(LeaderboardServerTest, LimitsEachPlayersUploadsInAMinute)
{
    ServerSettings settings = testSettings();
    settings.workers = 0;
    settings.uploadsPerMinute = 3;
    typename TestFixture::Server server(settings);
    const std::string ada = server.registered("Ada");
    const std::string bob = server.registered("Bob");
    std::vector<std::uint32_t> seeds;
    // Five attempts: four will be queued, and the last is there to be refused when the window is
    // full again.
    for (int made = 0; made < 5; ++made)
        seeds.push_back(server.attempt(ada));
    server.clock_.advance(server.raceDrivenMs);
    // A refused upload counts as much as a queued one.
    EXPECT_EQ(TestFixture::Server::upload(server.http(), ada, 1, ranked(5400))->status, 404);
    // The second upload at 0 s, after the refused one; the one at 20 s fills the limit of 3.
    server.queued(ada, seeds[0], ranked(5400));
    server.clock_.advance(20'000);
    server.queued(ada, seeds[1], ranked(5400));
    const auto limited = TestFixture::Server::upload(server.http(), ada, seeds[2], ranked(5400));
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(errorOf(limited), "too many uploads: at most 3 a minute");
    // The oldest upload was at 0 s and it is now 20 s, so a place comes free in 60 - 20 = 40 s.
    EXPECT_EQ(limited->get_header_value("Retry-After"), "40") << "the first upload leaves the minute in 40 s";
    EXPECT_EQ(TestFixture::Server::upload(server.http(), bob, 1, ranked(5400))->status, 404)
        << "another player was limited";
    // The two uploads of the first second leave the minute; the one 20 s later stays in it.
    server.clock_.advance(40'000);
    // At 60 s only the upload made at 20 s counts, which leaves two places. Both being accepted
    // also shows that the upload answered 429 was not counted, since it too was made at 20 s and
    // would have taken one of them. It did not use up the attempt either, as the same seed is
    // accepted now.
    server.queued(ada, seeds[2], ranked(5400));
    server.queued(ada, seeds[3], ranked(5400));
    EXPECT_EQ(TestFixture::Server::upload(server.http(), ada, seeds[4], ranked(5400))->status, 429);
    // One for each of the first four seeds; neither the 404 nor the 429 answers added to the
    // queue.
    EXPECT_EQ(server.store_->queueLength(), 4);
}

// Fills a queue of two that no worker empties, then plays the worker by hand through the store to
// make room.
TYPED_TEST(LeaderboardServerTest, AnswersBusyWhileTheQueueIsFull)
{
    ServerSettings settings = testSettings();
    settings.workers = 0;
    settings.longestQueue = 2;
    typename TestFixture::Server server(settings);
    const std::string ada = server.registered("Ada");
    const auto first = server.attempt(ada);
    const auto second = server.attempt(ada);
    const auto third = server.attempt(ada);
    server.clock_.advance(server.raceDrivenMs);
    server.queued(ada, first, ranked(5400));
    server.queued(ada, second, ranked(5400));
    const auto busy = TestFixture::Server::upload(server.http(), ada, third, ranked(5400));
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(errorOf(busy), "busy: 2 replays are waiting to be verified");
    EXPECT_EQ(busy->get_header_value("Retry-After"), std::to_string(settings.busyRetryAfterSeconds));

    // Once a worker took one off the queue, the attempt refused as busy is still open.
    const auto claim = server.store_->claimNext("worker", settings.leaseMs);
    // The claim is dereferenced in the next step, so an empty one ends the test.
    ASSERT_TRUE(claim);
    ASSERT_EQ(server.store_->finish(*claim, Verdict::ranked(5400)), FinishOutcome::finished);
    server.queued(ada, third, ranked(5400));
}

// Uploads from 50 threads at once while workers are judging, to show that no replay is lost,
// ranked twice or judged twice.
TYPED_TEST(LeaderboardServerTest, RanksFiftyUploadsAtOnceEachOnce)
{
    constexpr int players = 50;
    typename TestFixture::Server server;
    std::vector<std::string> tokens;
    std::vector<std::uint32_t> seeds;
    for (int index = 0; index < players; ++index) {
        tokens.push_back(server.registered("Player " + std::to_string(index)));
        // An attempt asked for without a kind is for track 1, ship 2 and difficulty 1, so these
        // races land on the board 1/2/1.
        seeds.push_back(server.attempt(tokens.back()));
    }
    // The longest race here is 5049 ticks, or 84.15 s, and so well within the time that passes.
    server.clock_.advance(server.raceDrivenMs);
    // Both vectors get their full size before the threads start, and each thread writes only to
    // its own index, so no lock is needed. An id left at 0 marks an upload that was not queued.
    std::vector<std::int64_t> ids(players, 0);
    std::vector<std::string> refusals(players);
    std::vector<std::thread> uploaders;
    for (int index = 0; index < players; ++index)
        uploaders.emplace_back([&, index] {
            // A client for each thread, so that the uploads go out side by side on connections of
            // their own. The index is captured by value, as the loop changes it while the threads
            // run.
            const auto client = server.client();
            const auto result = TestFixture::Server::upload(*client, tokens[index], seeds[index], ranked(5000 + index));
            if (result && result->status == 202)
                ids[index] = bodyOf(result).value("submission", 0);
            else
                refusals[index] = errorOf(result);
        });
    // All threads must have ended before their results are read, and a std::thread destroyed while
    // joinable would end the program.
    for (auto& uploader : uploaders)
        uploader.join();
    for (int index = 0; index < players; ++index) {
        ASSERT_NE(ids[index], 0) << "player " << index << "'s upload was not queued: " << refusals[index];
        EXPECT_EQ(server.settled(ids[index]), SubmissionState::ranked) << "player " << index;
    }
    // Asks for 100 places, the most a board gives, so that entries beyond the expected 50 would be
    // seen.
    const json entries = bodyOf(server.http().Get("/boards/1/2/1?top=100"))["entries"];
    ASSERT_EQ(entries.size(), std::size_t(players));
    std::set<std::int64_t> submissions;
    for (int place = 0; place < players; ++place) {
        // Player n drove 5000 + n ticks, so the place on the board equals the player's number
        // whatever order the uploads arrived in.
        EXPECT_EQ(entries[place]["name"], "Player " + std::to_string(place)) << "the board's order";
        EXPECT_EQ(entries[place]["ticks"], 5000 + place);
        submissions.insert(entries[place]["submission"].get<std::int64_t>());
    }
    // Equal sets mean that each submission queued is on the board; with 50 entries for 50 ids,
    // none is there twice.
    EXPECT_EQ(submissions, std::set<std::int64_t>(ids.begin(), ids.end()));
    EXPECT_EQ(server.log_->calls, players) << "a replay was judged twice";
    EXPECT_EQ(server.store_->queueLength(), 0);
}

// Twelve threads race for one attempt. Looking up the attempt and marking it used must act as one
// step in the store, or two uploads could both find it open.
TYPED_TEST(LeaderboardServerTest, QueuesOneAttemptUploadedFromManyThreadsOnce)
{
    constexpr int uploads = 12;
    ServerSettings settings = testSettings();
    settings.workers = 0;
    typename TestFixture::Server server(settings);
    const std::string ada = server.registered("Ada");
    const auto seed = server.attempt(ada);
    server.clock_.advance(server.raceDrivenMs);
    std::vector<int> statuses(uploads, 0);
    std::vector<std::thread> uploaders;
    for (int index = 0; index < uploads; ++index)
        uploaders.emplace_back([&, index] {
            const auto client = server.client();
            const auto result = TestFixture::Server::upload(*client, ada, seed, ranked(5400));
            // A request without an answer is noted as -1, which is counted as neither 202 nor 409
            // and so fails the totals below.
            statuses[index] = result ? result->status : -1;
        });
    for (auto& uploader : uploaders)
        uploader.join();
    // Which thread wins is not fixed, so the statuses are counted and not compared by index: one
    // 202 and eleven 409.
    std::multiset<int> answered(statuses.begin(), statuses.end());
    EXPECT_EQ(answered.count(202), 1u);
    EXPECT_EQ(answered.count(409), std::size_t(uploads - 1));
    EXPECT_EQ(server.store_->queueLength(), 1);
}

// The script makes the judge throw on its first call and rank 5400 ticks on the next. A judge that
// throws gives no verdict, so the submission stays claimed until its lease runs out and a worker
// claims it again.
TYPED_TEST(LeaderboardServerTest, JudgesAgainAReplayWhoseJudgeThrew)
{
    typename TestFixture::Server server;
    const std::string ada = server.registered("Ada");
    const auto seed = server.attempt(ada);
    server.clock_.advance(server.raceDrivenMs);
    const auto id = server.queued(ada, seed, "throw once|5400");
    // The clock may move only after the first call. If it moved earlier, the claim would be taken
    // after the move and its lease would not run out.
    ASSERT_TRUE(eventually([&] { return server.log_->calls == 1; })) << "the judge was never called";
    EXPECT_EQ(server.store_->submission(id)->state, SubmissionState::verifying)
        << "the failed judgement's claim was given up before its lease ran out";
    // Moves the clock by exactly one lease, which is enough for the claim to lapse.
    server.clock_.advance(testSettings().leaseMs);
    EXPECT_EQ(server.settled(id), SubmissionState::ranked);
    EXPECT_EQ(server.log_->calls, 2);
    EXPECT_EQ(bodyOf(server.http().Get("/boards/1/2/1"))["entries"].size(), 1u);
}

// A replay that makes the judge throw each time must not be tried for ever: once its claims are
// used up it is refused with a reason.
TYPED_TEST(LeaderboardServerTest, RefusesAReplayWhoseJudgeKeepsFailing)
{
    ServerSettings settings = testSettings();
    settings.mostClaims = 3;
    typename TestFixture::Server server(settings);
    const std::string ada = server.registered("Ada");
    const auto seed = server.attempt(ada);
    server.clock_.advance(server.raceDrivenMs);
    const auto id = server.queued(ada, seed, "throw");
    // Each round waits for its judgement before letting the lease run out, so that one advance
    // ends one claim. After the third, the lapsed claim leads to the refusal and not to a fourth
    // call, which the count at the end confirms.
    for (int judged = 1; judged <= settings.mostClaims; ++judged) {
        ASSERT_TRUE(eventually([&] { return server.log_->calls == judged; })) << "judgement " << judged;
        server.clock_.advance(settings.leaseMs);
    }
    EXPECT_EQ(server.settled(id), SubmissionState::refused);
    EXPECT_EQ(server.store_->submission(id)->reason, "it could not be verified in 3 tries");
    EXPECT_EQ(server.log_->calls, settings.mostClaims);
}

} // namespace

namespace {

// A PostgreSQL store on a cluster of the test's own, which it stops and starts.
class RestartedPostgresBackend {
public:
    // Opens the store on the cluster's one database, so what was written before a stop is there
    // again after the start.
    std::unique_ptr<LeaderboardStore> open(const ManualClock& clock) const
    {
        return std::make_unique<PostgresLeaderboardStore>(connection_, clock.reader());
    }
    // Lets the test stop and start the database behind a server that goes on running.
    PostgresCluster& cluster() { return cluster_; }

private:
    PostgresCluster cluster_;
    // Must stay below cluster_: members are initialised in the order of their declaration, and
    // this one asks the cluster for a new database.
    std::string connection_ = cluster_.newDatabase();
};

// Takes the database away between attempt and upload, then brings it back under the same server,
// to show that an outage is answered with 503 and leaves the attempt open.
TEST(LeaderboardServerRestart, AnswersUnavailableWhileTheDatabaseIsDownAndLosesNothing)
{
    ServerHarness<RestartedPostgresBackend> server;
    const std::string ada = server.registered("Ada");
    const auto seed = server.attempt(ada);
    // Registration and attempt both need the database, so they come before the stop.
    server.clock_.advance(server.raceDrivenMs);
    server.backend_->cluster().stop();
    const auto upload = ServerHarness<RestartedPostgresBackend>::upload(server.http(), ada, seed, ranked(5400));
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 503);
    EXPECT_EQ(errorOf(upload), "the database is unavailable") << "the database's own words reached the client";
    EXPECT_EQ(upload->get_header_value("Retry-After"), std::to_string(testSettings().busyRetryAfterSeconds));
    const auto board = server.http().Get("/boards/1/2/1");
    ASSERT_TRUE(board);
    // Reading a board fails in the same way as writing an upload does.
    EXPECT_EQ(board->status, 503) << board->body;

    server.backend_->cluster().start();
    // The upload that failed did not use the attempt up, and the workers found the database again.
    const auto id = server.queued(ada, seed, ranked(5400));
    // The server was not restarted, so this verdict comes from workers that were running during
    // the outage.
    EXPECT_EQ(server.settled(id), SubmissionState::ranked);
    EXPECT_EQ(bodyOf(server.http().Get("/boards/1/2/1"))["entries"].size(), 1u);
}

} // namespace
