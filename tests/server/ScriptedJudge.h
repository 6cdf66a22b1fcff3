#pragma once

#include "ReplayJudge.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

// What the scripted judges of one test saw, shared by all of them.
struct JudgeLog {
    // Judgements begun, of any replay.
    std::atomic<int> calls{0};
    // Judgements begun of each seed's replay.
    std::map<std::uint32_t, int> callsBySeed;
    std::mutex turn;

    // Counts a judgement of `seed`'s replay; how many that seed had before it.
    int count(std::uint32_t seed)
    {
        ++calls;
        std::lock_guard<std::mutex> held(turn);
        return callsBySeed[seed]++;
    }
};

// A stand-in for the race core: the "replay" is a line that says the verdict,
// so that a test decides what the judge finds:
//   "ranked|TICKS"              ranked at TICKS
//   "refused|REASON"            refused for REASON
//   "flagged|REASON|TICKS"      flagged for REASON at TICKS
//   "throw once|TICKS"          throws at its first judgement, then ranked at TICKS
//   "throw"                     throws at every judgement
class ScriptedJudge : public ReplayJudge {
public:
    explicit ScriptedJudge(std::shared_ptr<JudgeLog> log) : log_(std::move(log)) {}

    Verdict judge(const ReplayBytes& replay, const Attempt& attempt) override
    {
        const int before = log_->count(attempt.seed);
        const std::string script(replay.begin(), replay.end());
        const std::string verdict = field(script, 0);
        if (verdict == "ranked")
            return Verdict::ranked(std::stoll(field(script, 1)));
        if (verdict == "refused")
            return Verdict::refused(field(script, 1));
        if (verdict == "flagged")
            return Verdict::flagged(field(script, 1), std::stoll(field(script, 2)));
        if (verdict == "throw once" && before > 0)
            return Verdict::ranked(std::stoll(field(script, 1)));
        throw std::runtime_error("the judge failed on \"" + script + "\"");
    }

private:
    // The `index`th of the fields split by '|'.
    static std::string field(const std::string& script, int index)
    {
        std::size_t start = 0;
        for (int skipped = 0; skipped < index; ++skipped) {
            start = script.find('|', start);
            if (start == std::string::npos)
                return "";
            ++start;
        }
        return script.substr(start, script.find('|', start) - start);
    }

    std::shared_ptr<JudgeLog> log_;
};
