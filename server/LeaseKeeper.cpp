/*
 * Renews a claim from a background thread that waits out an interval before each renewal and ends
 * once the store answers false or the destructor wakes it.
 */
#include "LeaseKeeper.h"

#include <chrono>
#include <exception>

LeaseKeeper::LeaseKeeper(LeaderboardStore& store, Claim& claim, std::int64_t leaseMs, std::int64_t everyMs)
    : store_(store), claim_(claim), leaseMs_(leaseMs), everyMs_(everyMs), thread_([this] { keep(); })
{
}

LeaseKeeper::~LeaseKeeper()
{
    {
        // Changed under the mutex, or the thread could miss the wake-up between testing stopping_
        // and falling asleep, delaying the join by up to an interval.
        std::lock_guard<std::mutex> turn(turn_);
        stopping_ = true;
    }
    told_.notify_all();
    thread_.join();
}

void LeaseKeeper::keep()
{
    while (held_ && waitOneInterval()) {
        try {
            held_ = store_.extendLease(claim_, leaseMs_);
        } catch (const std::exception&) {
            // The database is away for now: the lease still runs, try again next interval.
        }
    }
}

bool LeaseKeeper::waitOneInterval()
{
    std::unique_lock<std::mutex> turn(turn_);
    return !told_.wait_for(turn, std::chrono::milliseconds(everyMs_), [this] { return stopping_; });
}
