#pragma once

#include "LeaderboardStore.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Lengthens a worker's claim from a thread of its own for as long as the
// object lives, so that a judgement longer than one lease keeps its claim,
// while a worker that dies stops lengthening it and the claim runs out.
class LeaseKeeper {
public:
    // Lengthens `claim` in `store` by `leaseMs` every `everyMs` until destroyed.
    LeaseKeeper(LeaderboardStore& store, Claim& claim, std::int64_t leaseMs, std::int64_t everyMs);
    ~LeaseKeeper();
    LeaseKeeper(const LeaseKeeper&) = delete;
    LeaseKeeper& operator=(const LeaseKeeper&) = delete;

    // False once the store said the claim went to another worker.
    bool held() const { return held_; }

private:
    void keep();
    // Waits one interval; false when told to stop.
    bool waitOneInterval();

    LeaderboardStore& store_;
    Claim& claim_;
    std::int64_t leaseMs_;
    std::int64_t everyMs_;
    std::atomic<bool> held_{true};
    std::mutex turn_;
    std::condition_variable told_;
    bool stopping_ = false;
    std::thread thread_;
};
