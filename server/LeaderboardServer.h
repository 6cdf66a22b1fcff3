#pragma once

#include "LeaderboardStore.h"
#include "ServerSettings.h"
#include "SqlLeaderboardStore.h"
#include "UploadRateLimit.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// The leaderboard's HTTP API over its store: players register and receive
// their token, ask for attempts, upload their replays (queued for the
// workers) and read the boards, their rank and the ranked replays. Every
// refusal is answered with its status and {"error": reason}.
class LeaderboardServer {
public:
    // Serves `store` (shared by the request threads) under `settings` on `clock`'s time, telling `queued` of uploads.
    LeaderboardServer(const ServerSettings& settings, LeaderboardStore& store, MillisecondClock clock,
        std::function<void()> queued = {});
    // Stops serving.
    ~LeaderboardServer();
    LeaderboardServer(const LeaderboardServer&) = delete;
    LeaderboardServer& operator=(const LeaderboardServer&) = delete;

    // Listens on settings.host and settings.port (a free one for 0) and serves from a thread; the port.
    int start();
    // Stops listening and waits for the requests being answered.
    void stop();

private:
    using Handler = nlohmann::json (LeaderboardServer::*)(const httplib::Request&, httplib::Response&);

    void route();
    // Serves `handler` at `pattern` for `method`, turning its refusals into their answers.
    void serve(const char* method, const std::string& pattern, Handler handler);
    // Runs `handler`, writing what it returns as JSON (unless it wrote a body itself) or the refusal it threw.
    void answer(Handler handler, const httplib::Request& request, httplib::Response& response);
    // Gives an answer httplib made itself (a body too large, a path unknown) its reason.
    void explainBareError(httplib::Response& response) const;

    nlohmann::json registerPlayer(const httplib::Request& request, httplib::Response& response);
    nlohmann::json issueAttempt(const httplib::Request& request, httplib::Response& response);
    nlohmann::json uploadReplay(const httplib::Request& request, httplib::Response& response);
    nlohmann::json submissionState(const httplib::Request& request, httplib::Response& response);
    nlohmann::json board(const httplib::Request& request, httplib::Response& response);
    nlohmann::json rank(const httplib::Request& request, httplib::Response& response);
    nlohmann::json ghost(const httplib::Request& request, httplib::Response& response);

    // The player whose token the request carries; refused without one that is known.
    Player bearer(const httplib::Request& request) const;
    // The request's body as a JSON object; refused when too large or malformed.
    nlohmann::json jsonBody(const httplib::Request& request) const;
    // Refuses `player`'s upload over the rate limit or when the queue is full.
    void admitUpload(const Player& player);
    // The race kind in the path's first three numbers; refused when unknown.
    RaceKind kindInPath(const httplib::Request& request) const;

    ServerSettings settings_;
    LeaderboardStore& store_;
    MillisecondClock clock_;
    std::function<void()> queued_;
    UploadRateLimit uploads_;
    httplib::Server http_;
    // The socket the server listens on, once bound.
    int socket_ = -1;
    std::atomic<bool> listening_{false};
    std::thread listener_;
};
