/*
 * Runs worker threads that loop between looking at the store's queue and sleeping until a wake, a
 * stop or a timeout. Each worker has its own store and judge, so the threads share only the
 * settings, the two makers and the stop flag and wake count, which the mutex guards. A claim
 * passes through the judge and then the upload time check before its verdict is stored; a failure
 * on the way leaves the claim unfinished.
 */
#include "VerificationPool.h"

#include "LeaseKeeper.h"

#include "game/RaceRules.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

#include <unistd.h>

namespace {

constexpr double millisecondsPerSecond = 1000.0;

std::string seconds(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", ms / millisecondsPerSecond);
    return text;
}

void complain(const std::string& worker, const std::string& what)
{
    std::fprintf(stderr, "hoverline-server: %s: %s\n", worker.c_str(), what.c_str());
}

} // namespace

VerificationPool::VerificationPool(const ServerSettings& settings, StoreOpener openStore, JudgeMaker makeJudge)
    : settings_(settings), openStore_(std::move(openStore)), makeJudge_(std::move(makeJudge))
{
    // The process is in the name so that workers of two servers on one database tell their claims apart.
    const std::string prefix = "worker-" + std::to_string(::getpid()) + "-";
    // Threads start in the constructor's body because they use the other members at once, which
    // are all initialised by then.
    for (int index = 0; index < settings_.workers; ++index)
        threads_.emplace_back([this, name = prefix + std::to_string(index + 1)] { work(name); });
}

VerificationPool::~VerificationPool()
{
    {
        // Set under the mutex, so a worker about to sleep in idle() cannot miss it between its
        // check and its wait.
        std::lock_guard<std::mutex> turn(turn_);
        stopping_ = true;
    }
    woken_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

void VerificationPool::wake()
{
    {
        std::lock_guard<std::mutex> turn(turn_);
        ++wakes_;
    }
    woken_.notify_one();
}

std::string VerificationPool::tooSoon(std::int64_t raceTicks, std::int64_t takenMs)
{
    // At 60 ticks a second, 1800 ticks make 30000 ms: an upload after 29999 ms is refused, one
    // after 30000 passes.
    const double drivenMs = double(raceTicks) / kTicksPerSecond * millisecondsPerSecond;
    if (double(takenMs) >= drivenMs)
        return "";
    return "uploaded " + seconds(double(takenMs)) + " after its attempt was issued, sooner than its race of "
        + seconds(drivenMs) + " could have been driven";
}

void VerificationPool::work(const std::string& name)
{
    std::unique_ptr<LeaderboardStore> store;
    std::unique_ptr<ReplayJudge> judge;
    // A database away for a while fails every look at the queue: it is said once, not at every look.
    std::string lastFailure;
    while (!stopping()) {
        try {
            // Made inside the try, so a failed opening is tried again on the next pass; once made,
            // both outlive later failures.
            if (!store)
                store = openStore_();
            if (!judge)
                judge = makeJudge_();
            // Sleeps only when nothing was claimed, so a backlog is worked through without pauses.
            if (!verifyNext(*store, *judge, name))
                idle();
            lastFailure.clear();
        } catch (const std::exception& failure) {
            // The database or the judge failed: whatever was claimed runs out and is claimed again.
            if (failure.what() != lastFailure)
                complain(name, failure.what());
            lastFailure = failure.what();
            idle();
        }
    }
}

bool VerificationPool::verifyNext(LeaderboardStore& store, ReplayJudge& judge, const std::string& name)
{
    auto claim = store.claimNext(name, settings_.leaseMs);
    if (!claim)
        return false;
    // With mostClaims at 3, the fourth claim is refused here without being judged.
    if (claim->number > settings_.mostClaims) {
        store.finish(*claim, Verdict::refused("it could not be verified in " + std::to_string(settings_.mostClaims)
                                 + " tries"));
        return true;
    }
    Verdict verdict;
    try {
        verdict = judged(store, judge, *claim);
    } catch (const std::exception& failure) {
        complain(name, "judging submission " + std::to_string(claim->submission.id) + " failed (it will be judged"
                " again once its lease runs out): " + failure.what());
        // True although nothing was finished: the worker goes straight on to the next submission.
        return true;
    }
    // Outside the try above, so a store failure here reaches work() and is not reported as a
    // failed judgement.
    store.finish(*claim, verdict);
    return true;
}

Verdict VerificationPool::judged(LeaderboardStore& store, ReplayJudge& judge, Claim& claim)
{
    Verdict verdict;
    {
        // The inner block ends the keeper before the caller finishes the claim.
        LeaseKeeper keeper(store, claim, settings_.leaseMs, settings_.leaseRenewEveryMs);
        verdict = judge.judge(claim.submission.replay, claim.submission.attempt);
    }
    if (verdict.state == SubmissionState::refused || !verdict.raceTicks)
        return verdict;
    const auto& submission = claim.submission;
    const std::string early = tooSoon(*verdict.raceTicks, submission.submittedAtMs - submission.attempt.issuedAtMs);
    return early.empty() ? verdict : Verdict::refused(early);
}

void VerificationPool::idle()
{
    std::unique_lock<std::mutex> turn(turn_);
    // Nothing here sends a wake when a lease runs out; the timeout gets the queue looked at again.
    woken_.wait_for(turn, std::chrono::milliseconds(settings_.idleLookEveryMs),
        [&] { return stopping_ || wakes_ > 0; });
    // A wake is kept until a worker takes it, so one sent while all were busy is not lost.
    if (wakes_ > 0)
        --wakes_;
}

bool VerificationPool::stopping() const
{
    std::lock_guard<std::mutex> turn(turn_);
    return stopping_;
}
