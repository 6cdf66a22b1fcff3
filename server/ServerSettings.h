#pragma once

#include "LargestReplay.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Everything about the leaderboard server a deployment may choose: where it
// listens, how much it takes in and how fast, and how its workers verify.
struct ServerSettings {
    // Only this machine reaches it unless a deployment says otherwise.
    std::string host = "127.0.0.1";
    // 0 takes any free port (the server says which).
    int port = 0;
    // Threads answering requests.
    int requestThreads = 8;
    // Connections the system holds for the server before it accepts them.
    int listenBacklog = 1024;

    // An uploaded replay's body, at most the largest replay the game can write.
    std::size_t largestReplayBytes = LargestReplay::bytes;
    // A JSON request's body (a name, a race kind).
    std::size_t largestJsonBytes = 4096;
    // The longest player name, in bytes of UTF-8.
    std::size_t longestName = 32;
    // Uploads one player may send in any minute, counted whether they are queued or refused.
    int uploadsPerMinute = 10;
    // The rate limit's window, in milliseconds.
    std::int64_t uploadWindowMs = 60 * 1000;
    // Replays waiting or under verification above which uploads are answered "busy".
    std::int64_t longestQueue = 1000;
    // What a "busy" answer asks the client to wait, in seconds.
    int busyRetryAfterSeconds = 30;
    // Most entries a board answers with at once, and how many when the client does not say.
    int mostBoardEntries = 100;
    int defaultBoardEntries = 10;

    // How long an issued attempt stays open for its upload, in milliseconds.
    std::int64_t attemptLifetimeMs = 2 * 60 * 60 * 1000;

    // Verification threads, each with its own judge and its own store.
    int workers = 2;
    // How long a worker's claim on a submission holds without being lengthened, in milliseconds.
    std::int64_t leaseMs = 60 * 1000;
    // How often a worker lengthens its claim while it judges, in milliseconds.
    std::int64_t leaseRenewEveryMs = 10 * 1000;
    // How long an idle worker waits before it looks at the queue again, in milliseconds (an upload wakes it sooner).
    std::int64_t idleLookEveryMs = 1000;
    // Claims of one submission after which it is refused rather than tried again (its judge kept failing).
    std::int64_t mostClaims = 5;
};
