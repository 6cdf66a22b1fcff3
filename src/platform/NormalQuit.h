#pragma once

#include <functional>

// Ends the process the normal way: runs the before-quit action, if one is
// set, then calls fatal() with kShutdownMessage. Escape, the window's close
// request (SIGTERM, SIGINT and SIGHUP too), the --frames limit and
// --exit-at-finish all quit through here; error exits call fatal() directly
// and skip the action.
[[noreturn]] void quitNormally();

// The normal quit with exit status `status` instead of 1: a replay that
// matched ends with 0.
[[noreturn]] void quitNormallyWithStatus(int status);

// Sets the one action a normal quit runs first (the run report), replacing
// any earlier one; an empty function clears it.
void setBeforeQuitAction(std::function<void()> action);
