/*
 * Admitted upload times are kept per player in order of arrival, so both expiry and the remaining
 * wait are read from the front.
 */
#include "UploadRateLimit.h"

UploadRateLimit::UploadRateLimit(int most, std::int64_t windowMs) : most_(most), windowMs_(windowMs) {}

std::int64_t UploadRateLimit::admit(std::int64_t playerId, std::int64_t nowMs)
{
    std::lock_guard<std::mutex> turn(turn_);
    auto& times = uploads_[playerId];
    forgetOld(times, nowMs);
    // A refused try is not recorded: with a 1000 ms window and the oldest upload at 200, a call at
    // 900 returns 300.
    if (int(times.size()) >= most_)
        return times.empty() ? windowMs_ : times.front() + windowMs_ - nowMs;
    times.push_back(nowMs);
    return 0;
}

void UploadRateLimit::forgetOld(std::deque<std::int64_t>& times, std::int64_t nowMs) const
{
    while (!times.empty() && times.front() + windowMs_ <= nowMs)
        times.pop_front();
}
