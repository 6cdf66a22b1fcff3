#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

// A game in a child process: starting reads what a game reads when it
// starts, and gives the finish, which saves and says whether all went well.
using GameFinish = std::function<bool()>;
using GameStart = std::function<GameFinish()>;

namespace games_at_once {

// Starts the game, says so on `ready` and finishes when a byte arrives on `go`.
inline pid_t startInChild(const GameStart& start, int ready, int go)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    const GameFinish finish = start();
    char byte = 'r';
    const bool synced = ::write(ready, &byte, 1) == 1 && ::read(go, &byte, 1) == 1;
    const bool finished = finish();
    ::_exit(synced && finished ? 0 : 1);
}

}  // namespace games_at_once

// Both games have started before either finishes: the one to save second
// holds what it read before the other's race was saved. Both must end well.
inline void finishTwoGamesAtOnce(const GameStart& first, const GameStart& second)
{
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t games[] = {games_at_once::startInChild(first, ready[1], go[0]),
                           games_at_once::startInChild(second, ready[1], go[0])};
    char bytes[2];
    ASSERT_EQ(::read(ready[0], bytes, 1), 1);
    ASSERT_EQ(::read(ready[0], bytes + 1, 1), 1);
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    for (const pid_t game : games) {
        int status = 0;
        ASSERT_EQ(::waitpid(game, &status, 0), game);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const int end : {ready[0], ready[1], go[0], go[1]})
        ::close(end);
}
