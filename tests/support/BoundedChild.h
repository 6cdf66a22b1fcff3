#pragma once

#include <functional>
#include <string>

#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

// What a child process did: whether it ended by itself, its exit code and
// what it wrote on standard error.
struct ChildRun {
    bool ended = false;
    int exitCode = -1;
    std::string messages;
};

// For a child that must meet the permissions a player meets: root enters and
// writes every directory, so a child running as root becomes nobody. False
// when it cannot.
inline bool giveUpRoot()
{
    constexpr uid_t kNobody = 65534;
    return ::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

// Runs `work` in a child process that an alarm ends when it does not end by
// itself: a read that blocks for good fails the test instead of stalling the
// suite. The bound is a safety net far above any run, not a speed check.
// `work` gives the child's exit code; gtest's checks inside it do not count,
// so it returns what the parent is to check.
inline ChildRun runInBoundedChild(const std::function<int()>& work)
{
    constexpr unsigned kSafetyNetSeconds = 60;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::alarm(kSafetyNetSeconds);
        const int code = work();
        std::fflush(stderr);
        ::_exit(code);
    }
    ::close(pipeEnds[1]);
    ChildRun run;
    char chunk[4096];
    for (ssize_t count; (count = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        run.messages.append(chunk, std::size_t(count));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return run;
    run.ended = WIFEXITED(status);
    run.exitCode = run.ended ? WEXITSTATUS(status) : -1;
    return run;
}
