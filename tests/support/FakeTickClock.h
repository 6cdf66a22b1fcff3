#pragma once

#include "platform/TickClock.h"

#include <cstdint>
#include <vector>

// A millisecond clock that tests set by hand; delays advance it and are kept.
class FakeTickClock : public TickClock {
public:
    uint32_t ticks() override { return now; }
    void delay(uint32_t milliseconds) override
    {
        delays.push_back(milliseconds);
        now += milliseconds;
    }

    uint32_t now = 0;
    std::vector<uint32_t> delays;
};
