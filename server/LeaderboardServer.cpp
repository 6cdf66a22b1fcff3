/*
 * Answers the leaderboard's HTTP requests: registering players, issuing seeded attempts, taking
 * replays in, and reading submissions, boards, ranks and ghosts. The constructor sets up the
 * routes, start binds the port and runs the listener on its own thread, and stop ends and joins
 * it. A routed request goes through answer, which calls its handler and turns the returned JSON,
 * or the exception thrown, into the reply. Handlers run on a thread pool and share the store, the
 * settings and the upload limiter. An upload must pass the token, rate and queue checks before the
 * store queues it and the queued callback runs.
 */
#include "LeaderboardServer.h"

#include "ApiRefusal.h"
#include "StoreError.h"

#include "game/RaceNames.h"
#include "game/RaceRules.h"
#include "game/RaceSetup.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

#include <sys/socket.h>

using nlohmann::json;

namespace {

constexpr int statusCreated = 201;
constexpr int statusAccepted = 202;
constexpr int statusBadRequest = 400;
constexpr int statusUnauthorized = 401;
constexpr int statusForbidden = 403;
constexpr int statusNotFound = 404;
constexpr int statusConflict = 409;
constexpr int statusGone = 410;
constexpr int statusLengthRequired = 411;
constexpr int statusTooLarge = 413;
constexpr int statusTooMany = 429;
constexpr int statusInternal = 500;
constexpr int statusUnavailable = 503;
constexpr std::int64_t millisecondsPerSecond = 1000;
// The constant names the last valid difficulty, while the range checks want a count: a last value
// of 2 would give 3.
constexpr int difficultyCount = int(RaceSetup::kLastDifficulty) + 1;
constexpr const char* seedHeader = "X-Hoverline-Seed";
// Kept in lower case because bearer lowers the header's scheme before comparing. The trailing
// space belongs to it, so what follows in the header is the token.
constexpr const char* bearerScheme = "bearer ";

// A decimal number of at most `most`, nothing else around it.
std::optional<std::int64_t> wholeNumber(const std::string& text, std::int64_t most)
{
    // Without this an empty text would skip the loop and come out as 0.
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char character : text) {
        // isdigit is undefined for negative values, which a plain char may hold, hence the cast.
        // Signs, blanks and decimal points are refused here too.
        if (!std::isdigit(static_cast<unsigned char>(character)))
            return std::nullopt;
        const int digit = character - '0';
        // Checked before the step, so that no number wraps around past `most`.
        if (value > (most - digit) / 10)
            return std::nullopt;
        // With a limit of 100, the text "100" arrives here with value 10 and digit 0; (100 - 0) /
        // 10 is 10, so it passes and gives 100. For "101" the bound is (100 - 1) / 10 = 9, and 10
        // is refused. Leading zeros are accepted: "007" gives 7.
        value = value * 10 + digit;
    }
    return value;
}

// The count is exclusive: with 3 difficulties, 2 passes and 3 is refused. The caller picks the
// status because the same bad number is a bad request in a body but a missing resource in a path.
void refuseOutside(int value, int count, const char* what, const char* whats, int status)
{
    if (value < 0 || value >= count)
        throw ApiRefusal(status, "unknown " + std::string(what) + " " + std::to_string(value) + " (" + whats
                + " are 0 to " + std::to_string(count - 1) + ")");
}

// The numbers are checked in this order, so when several are unknown the reply names the first.
// The kind returned is within the game's tables.
RaceKind knownKind(int track, int ship, int difficulty, int status)
{
    refuseOutside(track, int(kTrackCount), "track", "tracks", status);
    refuseOutside(ship, int(kShipModelCount), "ship", "ships", status);
    refuseOutside(difficulty, difficultyCount, "difficulty", "difficulties", status);
    return {track, ship, difficulty};
}

int integerField(const json& body, const char* name)
{
    const auto field = body.find(name);
    // JSON's 3.0 is a floating-point number and is refused as well, just like "3" in quotes or a
    // missing member.
    if (field == body.end() || !field->is_number_integer())
        throw ApiRefusal(statusBadRequest, std::string(name) + " must be a whole number");
    // Read as 64 bits first, so that 3000000000 is seen to be too large for an int instead of
    // being cut down to some other number.
    const auto value = field->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ApiRefusal(statusBadRequest, std::string(name) + " is out of range");
    return int(value);
}

// A time of day as ISO 8601 in UTC, to the millisecond.
std::string isoDate(std::int64_t ms)
{
    // Whole seconds go to the calendar and the remainder is printed as the fraction: 1500 ms gives
    // 1970-01-01T00:00:01.500Z. Expects a time from 1970 on, as the remainder of a negative one
    // would be negative.
    const std::time_t seconds = std::time_t(ms / millisecondsPerSecond);
    // gmtime_r fills this local struct; plain gmtime shares one result between the threads
    // answering requests.
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, int(ms % millisecondsPerSecond));
    return text;
}

json entryJson(const BoardEntry& entry)
{
    // The board and a player's rank share this form. Ticks are the exact result and seconds are
    // derived from them; the cast to double keeps the fraction, so at 60 ticks a second 90 ticks
    // would read as 1.5.
    return {{"rank", entry.rank}, {"player", entry.playerId}, {"name", entry.playerName}, {"ticks", entry.raceTicks},
        {"seconds", double(entry.raceTicks) / kTicksPerSecond}, {"date", isoDate(entry.setAtMs)},
        {"submission", entry.submissionId}};
}

// Why the store would not queue an upload, as the client is told.
ApiRefusal refusalOf(SubmissionOutcome outcome)
{
    switch (outcome) {
    case SubmissionOutcome::unknownSeed:
        return {statusNotFound, "unknown attempt: no attempt was issued with this seed"};
    case SubmissionOutcome::otherPlayersAttempt: return {statusForbidden, "the attempt is another player's"};
    case SubmissionOutcome::attemptExpired: return {statusGone, "the attempt expired"};
    case SubmissionOutcome::attemptUsed: return {statusConflict, "the attempt was used already"};
    // uploadReplay asks for a refusal only when the outcome is not queued, so this case has no
    // reason of its own and falls to the internal error below.
    case SubmissionOutcome::queued: break;
    }
    return {statusInternal, "the upload was queued"};
}

// The header wins over the query parameter. A header that is present but empty is refused as no
// seed, even when ?seed= is given.
std::uint32_t seedOf(const httplib::Request& request)
{
    const std::string text = request.has_header(seedHeader) ? request.get_header_value(seedHeader)
        : request.has_param("seed")                         ? request.get_param_value("seed")
                                                            : "";
    if (text.empty())
        throw ApiRefusal(statusBadRequest, std::string("no seed: send it as ") + seedHeader + " or ?seed=");
    // The limit is what a 32-bit seed can hold, so the conversion in the return loses nothing.
    const auto seed = wholeNumber(text, std::numeric_limits<std::uint32_t>::max());
    if (!seed)
        throw ApiRefusal(statusBadRequest, "the seed must be a whole number from 0 to 4294967295");
    return std::uint32_t(*seed);
}

std::int64_t idInPath(const httplib::Request& request, const char* what)
{
    // matches[0] is the whole path and matches[1] the first captured segment. Text that is no
    // number gets the same 404 as an id nobody has, since neither names a resource.
    const auto id = wholeNumber(request.matches[1], std::numeric_limits<std::int64_t>::max());
    if (!id)
        throw ApiRefusal(statusNotFound, std::string("unknown ") + what);
    return *id;
}

void writeJson(httplib::Response& response, int status, const json& body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

// The one place where a refusal becomes a reply, used by answer, the pre-routing check and the
// error handler, so clients find the reason under "error" in each case.
void writeRefusal(httplib::Response& response, const ApiRefusal& refusal)
{
    // A wait of 0 means none was given, and the header is left out.
    if (refusal.retryAfterSeconds() > 0)
        response.set_header("Retry-After", std::to_string(refusal.retryAfterSeconds()));
    // HTTP requires a 401 to name the scheme the client should authenticate with.
    if (refusal.status() == statusUnauthorized)
        response.set_header("WWW-Authenticate", "Bearer");
    writeJson(response, refusal.status(), {{"error", refusal.what()}});
}

} // namespace

// Sets up the routes but opens no port; that waits for start. The queued callback may be empty, as
// uploadReplay tests it before the call.
LeaderboardServer::LeaderboardServer(
    const ServerSettings& settings, LeaderboardStore& store, MillisecondClock clock, std::function<void()> queued)
    : settings_(settings),
      store_(store),
      clock_(std::move(clock)),
      queued_(std::move(queued)),
      uploads_(settings.uploadsPerMinute, settings.uploadWindowMs)
{
    route();
}

// Destroying a std::thread that is still joinable ends the program, so the listener has to be
// joined first.
LeaderboardServer::~LeaderboardServer()
{
    stop();
}

// Returns the port actually bound, which the caller needs when the settings say 0 and the system
// picks one. Must not be called again before stop, since assigning over a running thread ends the
// program.
int LeaderboardServer::start()
{
    // Both ways of binding report failure as a negative number, so the single test below covers
    // them.
    const int port = settings_.port == 0 ? http_.bind_to_any_port(settings_.host)
        : http_.bind_to_port(settings_.host, settings_.port) ? settings_.port
                                                               : -1;
    if (port < 0)
        throw std::runtime_error("cannot listen on " + settings_.host + ":" + std::to_string(settings_.port));
    // The library listens with a queue of five: a burst of clients beyond it
    // would see their connections dropped unanswered. Listening again lengthens it.
    if (::listen(socket_, settings_.listenBacklog) != 0)
        throw std::runtime_error("cannot lengthen the queue of connections on " + settings_.host + ":"
            + std::to_string(port) + ": " + std::strerror(errno));
    // Set before the thread starts. If the thread set it itself, a stop called right away could
    // read false, skip its wait and reach the library before it runs.
    listening_ = true;
    listener_ = std::thread([this] {
        http_.listen_after_bind();
        // Reached when listening ends for whatever reason, also when it fails at once; otherwise
        // stop could wait forever for a server that never runs.
        listening_ = false;
    });
    return port;
}

// May be called repeatedly or without a start: with no thread to join it returns at once. After
// the join the listener thread no longer touches this object.
void LeaderboardServer::stop()
{
    if (!listener_.joinable())
        return;
    // A stop before the listener runs would be missed by it.
    while (listening_ && !http_.is_running())
        std::this_thread::yield();
    // This makes listen_after_bind return, which lets the thread finish; joining first would wait
    // without end.
    http_.stop();
    listener_.join();
}

void LeaderboardServer::route()
{
    const int threads = settings_.requestThreads;
    // Captures the number rather than this object. The library takes ownership of the pool and
    // deletes it.
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    // The largest body is a replay's; a JSON body's smaller limit is each handler's.
    http_.set_payload_max_length(std::max(settings_.largestReplayBytes, settings_.largestJsonBytes));
    // The library calls this while it creates the socket, before binding. That is how start gets
    // the descriptor for its second listen call, and why this must be set before start binds.
    // Reusing the address lets a restarted server bind while old connections on the port are still
    // closing.
    http_.set_socket_options([this](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        socket_ = socket;
    });
    // The library caps a body it is told the length of, not one sent in chunks:
    // a chunked upload could grow without end, so the length must be said.
    http_.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        // Unhandled lets routing go on as usual; Handled below sends the refusal without running a
        // handler.
        if (!request.has_header("Transfer-Encoding"))
            return httplib::Server::HandlerResponse::Unhandled;
        writeRefusal(
            response, ApiRefusal(statusLengthRequired, "send the body with its Content-Length, not in chunks"));
        return httplib::Server::HandlerResponse::Handled;
    });
    // The library calls this for error statuses, including those a handler has already explained,
    // so explainBareError leaves replies with a body alone.
    http_.set_error_handler([this](const httplib::Request&, httplib::Response& response) {
        explainBareError(response);
    });
    // Each [^/]+ captures one path segment, which handlers read as matches[1] and up. A pattern
    // must match the whole path, so the board's route does not also take the one ending in /rank.
    // Both /replays routes can coexist because their methods differ.
    serve("POST", "/players", &LeaderboardServer::registerPlayer);
    serve("POST", "/attempts", &LeaderboardServer::issueAttempt);
    serve("POST", "/replays", &LeaderboardServer::uploadReplay);
    serve("GET", R"(/submissions/([^/]+))", &LeaderboardServer::submissionState);
    serve("GET", R"(/boards/([^/]+)/([^/]+)/([^/]+))", &LeaderboardServer::board);
    serve("GET", R"(/boards/([^/]+)/([^/]+)/([^/]+)/rank)", &LeaderboardServer::rank);
    serve("GET", R"(/replays/([^/]+))", &LeaderboardServer::ghost);
}

// Any method other than POST is registered as GET, so a route with another method needs a new
// branch here.
void LeaderboardServer::serve(const char* method, const std::string& pattern, Handler handler)
{
    auto served = [this, handler](const httplib::Request& request, httplib::Response& response) {
        answer(handler, request, response);
    };
    if (std::string(method) == "POST")
        http_.Post(pattern, served);
    else
        http_.Get(pattern, served);
}

// Handlers report failure by throwing and need no error replies of their own. The first matching
// clause wins, so the specific types stand before std::exception, which would otherwise take an
// ApiRefusal and answer 500.
void LeaderboardServer::answer(Handler handler, const httplib::Request& request, httplib::Response& response)
{
    try {
        // Writing the reply is inside the try as well, so an exception while turning the JSON into
        // text also ends as a 500.
        const json body = (this->*handler)(request, response);
        // A handler that has filled the body itself, as ghost does, keeps it and its returned JSON
        // is ignored. The library starts the status at -1, meaning not set, which becomes 200
        // here; handlers that set 201 or 202 keep theirs.
        if (response.body.empty())
            writeJson(response, response.status == -1 ? 200 : response.status, body);
    } catch (const ApiRefusal& refusal) {
        writeRefusal(response, refusal);
    } catch (const StoreUnavailable& away) {
        // The database's own words (its host, port, user) are for the operator, not the client.
        std::fprintf(stderr, "hoverline-server: %s %s: %s\n", request.method.c_str(), request.path.c_str(), away.what());
        writeRefusal(response, ApiRefusal(statusUnavailable, "the database is unavailable", settings_.busyRetryAfterSeconds));
    } catch (const std::exception& failure) {
        // The details go to the log, while the client gets a fixed sentence that shows nothing of
        // the cause.
        std::fprintf(stderr, "hoverline-server: %s %s failed: %s\n", request.method.c_str(), request.path.c_str(),
            failure.what());
        writeRefusal(response, ApiRefusal(statusInternal, "the server failed to answer"));
    }
}

// Gives the library's own errors the same JSON form as the handlers' refusals. Such errors arrive
// with a status and no body, for example when no route matches or the body exceeds the payload
// limit.
void LeaderboardServer::explainBareError(httplib::Response& response) const
{
    if (!response.body.empty())
        return;
    if (response.status == statusTooLarge)
        writeRefusal(response, ApiRefusal(statusTooLarge, "the body is larger than the largest replay ("
                                              + std::to_string(settings_.largestReplayBytes) + " bytes)"));
    else if (response.status == statusNotFound)
        writeRefusal(response, ApiRefusal(statusNotFound, "no such resource"));
    else
        writeRefusal(response, ApiRefusal(response.status, "the request was refused"));
}

// Answers 201 with the player's token, which later requests must send in the Authorization header
// for bearer to recognise them.
json LeaderboardServer::registerPlayer(const httplib::Request& request, httplib::Response& response)
{
    const json body = jsonBody(request);
    const auto name = body.find("name");
    if (name == body.end() || !name->is_string())
        throw ApiRefusal(statusBadRequest, "name must be a string");
    const auto text = name->get<std::string>();
    // Counts bytes, not characters: in UTF-8 a name of ten accented letters can take twenty.
    if (text.size() > settings_.longestName)
        throw ApiRefusal(statusBadRequest, "the name is longer than " + std::to_string(settings_.longestName)
                + " bytes");
    const auto registration = store_.registerPlayer(text);
    // What counts as empty or taken is the store's decision; here its outcome is just turned into
    // a status.
    if (registration.outcome == RegistrationOutcome::nameEmpty)
        throw ApiRefusal(statusBadRequest, "the name is empty");
    if (registration.outcome == RegistrationOutcome::nameTaken)
        throw ApiRefusal(statusConflict, "the name is taken");
    response.status = statusCreated;
    return {{"id", registration.player.id}, {"name", registration.player.name}, {"token", registration.token}};
}

// The token is checked before the body is read, so a caller without one gets 401 whatever the body
// holds. The seed returned is what the player must send back with the replay.
json LeaderboardServer::issueAttempt(const httplib::Request& request, httplib::Response& response)
{
    const Player player = bearer(request);
    const json body = jsonBody(request);
    // C++ leaves the order of these three calls open, so with several bad fields it is not fixed
    // which one the reply names.
    const RaceKind kind = knownKind(integerField(body, "track"), integerField(body, "ship"),
        integerField(body, "difficulty"), statusBadRequest);
    const Attempt attempt = store_.issueAttempt(player.id, kind, settings_.attemptLifetimeMs);
    response.status = statusCreated;
    return {{"attempt", attempt.id}, {"seed", attempt.seed}, {"track", kind.track}, {"ship", kind.ship},
        {"difficulty", kind.difficulty}, {"issued", isoDate(attempt.issuedAtMs)},
        {"expires", isoDate(attempt.expiresAtMs)}};
}

// The order of checks decides which refusal a client sees: token, upload limits, seed, size, and
// last the store's verdict on the attempt.
json LeaderboardServer::uploadReplay(const httplib::Request& request, httplib::Response& response)
{
    const Player player = bearer(request);
    // Comes before the seed and body are looked at, so malformed uploads go through the limits
    // too.
    admitUpload(player);
    const std::uint32_t seed = seedOf(request);
    if (request.body.empty())
        throw ApiRefusal(statusBadRequest, "the replay is empty");
    // The library's payload limit is the larger of the replay and JSON limits, so it may let
    // through more than a replay may have.
    if (request.body.size() > settings_.largestReplayBytes)
        throw ApiRefusal(statusTooLarge, "the body is larger than the largest replay ("
                + std::to_string(settings_.largestReplayBytes) + " bytes)");
    const auto receipt = store_.submitReplay(player.id, seed, ReplayBytes(request.body.begin(), request.body.end()));
    if (receipt.outcome != SubmissionOutcome::queued)
        throw refusalOf(receipt.outcome);
    // Called after the store has accepted the replay, so whoever is told can already find it
    // there. An empty std::function would throw when called, hence the test.
    if (queued_)
        queued_();
    // 202 because the replay is accepted but not yet verified; the Location leads to
    // submissionState, where the client can ask for the result.
    response.status = statusAccepted;
    response.set_header("Location", "/submissions/" + std::to_string(receipt.submissionId));
    return {{"submission", receipt.submissionId}, {"state", "queued"}};
}

// Asks for no token, so anyone with the id can read the state. The member "ticks" appears only
// when a race time is known, so clients must not count on it.
json LeaderboardServer::submissionState(const httplib::Request& request, httplib::Response&)
{
    const auto submission = store_.submission(idInPath(request, "submission"));
    if (!submission)
        throw ApiRefusal(statusNotFound, "unknown submission");
    json state = {{"submission", submission->id}, {"state", submissionStateName(submission->state)},
        {"reason", submission->reason}, {"track", submission->attempt.kind.track},
        {"ship", submission->attempt.kind.ship}, {"difficulty", submission->attempt.kind.difficulty}};
    if (submission->raceTicks)
        state["ticks"] = *submission->raceTicks;
    return state;
}

json LeaderboardServer::board(const httplib::Request& request, httplib::Response&)
{
    const RaceKind kind = kindInPath(request);
    int count = settings_.defaultBoardEntries;
    if (request.has_param("top")) {
        // A number above the limit is refused rather than lowered to it. wholeNumber accepts 0, so
        // that is tested separately.
        const auto top = wholeNumber(request.get_param_value("top"), settings_.mostBoardEntries);
        if (!top || *top == 0)
            throw ApiRefusal(statusBadRequest, "top must be a whole number from 1 to "
                    + std::to_string(settings_.mostBoardEntries));
        count = int(*top);
    }
    // Created as an array so that a board without entries is sent as []; a default JSON value
    // would be sent as null.
    json entries = json::array();
    for (const auto& entry : store_.topTimes(kind, count))
        entries.push_back(entryJson(entry));
    return {{"track", kind.track}, {"ship", kind.ship}, {"difficulty", kind.difficulty}, {"entries", entries}};
}

json LeaderboardServer::rank(const httplib::Request& request, httplib::Response&)
{
    // The token decides whose rank is looked up, so a player can ask only for their own. It is
    // checked before the path's numbers.
    const Player player = bearer(request);
    const auto entry = store_.entryOf(player.id, kindInPath(request));
    if (!entry)
        throw ApiRefusal(statusNotFound, "not ranked on this board");
    return entryJson(*entry);
}

json LeaderboardServer::ghost(const httplib::Request& request, httplib::Response& response)
{
    const auto replay = store_.rankedReplay(idInPath(request, "ranked replay"));
    if (!replay)
        throw ApiRefusal(statusNotFound, "no ranked replay with this submission");
    // Sends the stored bytes as they are. Filling the body here keeps answer from writing the null
    // JSON returned below.
    response.set_content(std::string(replay->begin(), replay->end()), "application/octet-stream");
    return {};
}

// Finds the player behind the request's token and throws a 401 otherwise, so a handler that calls
// it first goes on only with a known player.
Player LeaderboardServer::bearer(const httplib::Request& request) const
{
    const std::string header = request.get_header_value("Authorization");
    // substr cuts at the end of a short header, so a missing or brief one gives a shorter text
    // that fails the comparison below.
    std::string scheme = header.substr(0, std::string(bearerScheme).size());
    // Scheme names ignore case in HTTP, so "BEARER abc" is accepted. Only this copy is lowered;
    // the token "abc" is taken from the original header with its case intact.
    for (auto& letter : scheme)
        letter = char(std::tolower(static_cast<unsigned char>(letter)));
    if (scheme != bearerScheme)
        throw ApiRefusal(statusUnauthorized, "no token: send Authorization: Bearer TOKEN");
    const auto player = store_.playerByToken(header.substr(scheme.size()));
    if (!player)
        throw ApiRefusal(statusUnauthorized, "bad token");
    return *player;
}

json LeaderboardServer::jsonBody(const httplib::Request& request) const
{
    // The library's limit allows for a whole replay, so the smaller JSON limit is applied here,
    // before any parsing.
    if (request.body.size() > settings_.largestJsonBytes)
        throw ApiRefusal(statusTooLarge, "the body is larger than " + std::to_string(settings_.largestJsonBytes)
                + " bytes");
    // The false turns off exceptions: bad text gives a discarded value, which becomes a 400 below
    // instead of a 500 in answer.
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded())
        throw ApiRefusal(statusBadRequest, "malformed JSON");
    // Valid JSON such as [1] or 5 is refused too, because the handlers look members up by name.
    if (!body.is_object())
        throw ApiRefusal(statusBadRequest, "the body must be a JSON object");
    return body;
}

// Two limits in turn: the player's own rate gives 429, and a full queue gives 503 to whoever
// uploads. Both tell the client when to come back.
void LeaderboardServer::admitUpload(const Player& player)
{
    const std::int64_t waitMs = uploads_.admit(player.id, clock_());
    // Rounds up to whole seconds: 1 ms gives (1 + 999) / 1000 = 1 and 1500 ms gives 2. Rounding
    // down would send clients back too early, and a wait below a second would become 0, for which
    // writeRefusal sends no Retry-After.
    if (waitMs > 0)
        throw ApiRefusal(statusTooMany, "too many uploads: at most " + std::to_string(settings_.uploadsPerMinute)
                + " a minute", int((waitMs + millisecondsPerSecond - 1) / millisecondsPerSecond));
    const std::int64_t waiting = store_.queueLength();
    // The limit itself already counts as full: with a longest queue of 100, an upload is let in at
    // 99 waiting and refused at 100.
    if (waiting >= settings_.longestQueue)
        throw ApiRefusal(statusUnavailable, "busy: " + std::to_string(waiting) + " replays are waiting to be verified",
            settings_.busyRetryAfterSeconds);
}

RaceKind LeaderboardServer::kindInPath(const httplib::Request& request) const
{
    int numbers[3] = {};
    for (int index = 0; index < 3; ++index) {
        // The captures start at 1, so index 0, 1 and 2 read track, ship and difficulty in the
        // route's order. The limit makes the conversion to int below exact.
        const auto number = wholeNumber(request.matches[std::size_t(index + 1)], std::numeric_limits<int>::max());
        if (!number)
            throw ApiRefusal(statusNotFound, "no such board: its track, ship and difficulty are whole numbers");
        numbers[index] = int(*number);
    }
    // An unknown number in a path means the board does not exist, hence 404, where issueAttempt
    // answers 400 for the same number in a body.
    return knownKind(numbers[0], numbers[1], numbers[2], statusNotFound);
}
