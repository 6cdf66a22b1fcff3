#pragma once

#include "ScriptedJudge.h"
#include "StoreBackends.h"

#include "LeaderboardServer.h"
#include "VerificationPool.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

// The settings the server tests run with: a free loopback port, the store's
// clock moved by hand (so leases and the rate limit's minute pass when the test
// says), and idle workers that look at the queue again often.
inline ServerSettings testSettings()
{
    ServerSettings settings;
    settings.port = 0;
    settings.workers = 2;
    settings.leaseMs = 30 * 1000;
    settings.leaseRenewEveryMs = 1000;
    settings.idleLookEveryMs = 5;
    settings.uploadsPerMinute = 1000;
    return settings;
}

// A state a submission is left in once a worker is done with it.
inline bool settledState(SubmissionState state)
{
    return state != SubmissionState::queued && state != SubmissionState::verifying;
}

// Polls `done` until it holds or a minute has gone by; whether it held. The
// minute is only a bound on a test gone wrong, never what a test waits for.
template <typename Condition> bool eventually(Condition done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The real server on a store of `Backend`'s, with its workers judging by
// script, and an HTTP client on 127.0.0.1 talking to it.
template <typename Backend> class ServerHarness {
public:
    // A race long enough to be plausible and the time it takes to drive it.
    static constexpr std::int64_t raceTicks = 5400;
    static constexpr std::int64_t raceDrivenMs = 95 * 1000;

    explicit ServerHarness(const ServerSettings& settings = testSettings())
    {
        backend_ = std::make_unique<Backend>();
        store_ = backend_->open(clock_);
        if (settings.workers > 0)
            pool_ = std::make_unique<VerificationPool>(
                settings, [this] { return backend_->open(clock_); },
                [log = log_] { return std::make_unique<ScriptedJudge>(log); });
        server_ = std::make_unique<LeaderboardServer>(settings, *store_, clock_.reader(), [this] {
            if (pool_)
                pool_->wake();
        });
        port_ = server_->start();
        http_ = client();
    }

    // A client of the server's own (one for each thread that talks to it).
    std::unique_ptr<httplib::Client> client() const
    {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client->set_read_timeout(60, 0);
        return client;
    }
    httplib::Client& http() { return *http_; }

    // Registers `name` through the API; the token.
    std::string registered(const std::string& name)
    {
        const auto result = http_->Post("/players", nlohmann::json{{"name", name}}.dump(), "application/json");
        EXPECT_TRUE(result && result->status == 201) << name << ": " << (result ? result->body : "no answer");
        return result ? nlohmann::json::parse(result->body).value("token", "") : "";
    }
    // An attempt at `kind` for the player holding `token`; its seed.
    std::uint32_t attempt(const std::string& token, const RaceKind& kind = {1, 2, 1})
    {
        const auto result = http_->Post("/attempts", bearer(token),
            nlohmann::json{{"track", kind.track}, {"ship", kind.ship}, {"difficulty", kind.difficulty}}.dump(),
            "application/json");
        EXPECT_TRUE(result && result->status == 201) << (result ? result->body : "no answer");
        return result ? nlohmann::json::parse(result->body).value("seed", 0u) : 0u;
    }
    // Uploads `replay` for the attempt with `seed` as the player holding `token`, from `client`.
    static httplib::Result upload(httplib::Client& client, const std::string& token, std::uint32_t seed,
        const std::string& replay)
    {
        auto headers = bearer(token);
        headers.emplace("X-Hoverline-Seed", std::to_string(seed));
        return client.Post("/replays", headers, replay, "application/octet-stream");
    }
    // Uploads `replay` and expects it queued; its submission.
    std::int64_t queued(const std::string& token, std::uint32_t seed, const std::string& replay)
    {
        const auto result = upload(*http_, token, seed, replay);
        EXPECT_TRUE(result && result->status == 202) << (result ? result->body : "no answer");
        return result && result->status == 202 ? nlohmann::json::parse(result->body).value("submission", 0) : 0;
    }
    // What the workers left submission `id` in, once they are done with it.
    SubmissionState settled(std::int64_t id)
    {
        SubmissionState state = SubmissionState::queued;
        EXPECT_TRUE(eventually([&] { return settledState(state = store_->submission(id).value().state); }))
            << "submission " << id << " was never judged";
        return state;
    }
    // The headers that name the player holding `token`.
    static httplib::Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

    ManualClock clock_;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<LeaderboardStore> store_;
    std::shared_ptr<JudgeLog> log_ = std::make_shared<JudgeLog>();
    std::unique_ptr<VerificationPool> pool_;
    std::unique_ptr<LeaderboardServer> server_;
    int port_ = 0;
    std::unique_ptr<httplib::Client> http_;
};
