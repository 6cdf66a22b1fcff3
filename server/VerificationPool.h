#pragma once

#include "LeaderboardStore.h"
#include "ReplayJudge.h"
#include "ServerSettings.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Opens a store of a worker's own on the server's database.
using StoreOpener = std::function<std::unique_ptr<LeaderboardStore>()>;
// Makes a worker's judge (which loads the world once, for all its judgements).
using JudgeMaker = std::function<std::unique_ptr<ReplayJudge>()>;

// The threads that verify uploaded replays: each claims the oldest queued
// submission for a lease, has its judge race it while the lease is kept
// alive, and records the verdict. A judge that throws leaves its claim to run
// out, so that the submission is judged again; one that kept failing is
// refused after settings.mostClaims claims. A pool whose process dies leaves
// its claims to run out the same way.
class VerificationPool {
public:
    // Starts settings.workers threads on stores from `openStore`, judging with judges from `makeJudge`.
    VerificationPool(const ServerSettings& settings, StoreOpener openStore, JudgeMaker makeJudge);
    // Stops the threads after the judgements they are in.
    ~VerificationPool();
    VerificationPool(const VerificationPool&) = delete;
    VerificationPool& operator=(const VerificationPool&) = delete;

    // Tells idle workers that something was queued.
    void wake();

    // Why a verdict that raced `raceTicks` is refused for an upload `takenMs` after its attempt was issued, or "".
    static std::string tooSoon(std::int64_t raceTicks, std::int64_t takenMs);

private:
    void work(const std::string& name);
    // Claims, judges and finishes one submission; false when the queue was empty.
    bool verifyNext(LeaderboardStore& store, ReplayJudge& judge, const std::string& name);
    // The judge's verdict on `claim`, held while it judges, with the server's own checks after it.
    Verdict judged(LeaderboardStore& store, ReplayJudge& judge, Claim& claim);
    // Waits until woken, stopped or the idle interval passed.
    void idle();
    bool stopping() const;

    ServerSettings settings_;
    StoreOpener openStore_;
    JudgeMaker makeJudge_;
    mutable std::mutex turn_;
    std::condition_variable woken_;
    bool stopping_ = false;
    // Wakes sent and not yet taken by an idle worker.
    std::uint64_t wakes_ = 0;
    std::vector<std::thread> threads_;
};
