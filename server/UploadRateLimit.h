#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

// Uploads per player within a sliding window: a player who sent the most
// allowed in the last window waits until the oldest of them leaves it.
// Safe to share between the request threads.
class UploadRateLimit {
public:
    // At most `most` uploads per player in any `windowMs`.
    UploadRateLimit(int most, std::int64_t windowMs);

    // Counts an upload by `playerId` at `nowMs`; 0 when allowed, else the milliseconds until one would be.
    std::int64_t admit(std::int64_t playerId, std::int64_t nowMs);

private:
    // Forgets `times` older than the window before `nowMs`.
    void forgetOld(std::deque<std::int64_t>& times, std::int64_t nowMs) const;

    int most_;
    std::int64_t windowMs_;
    std::mutex turn_;
    std::map<std::int64_t, std::deque<std::int64_t>> uploads_;
};
