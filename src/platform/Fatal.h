#pragma once

// Ends the process: prints the formatted text to standard error exactly as
// given (no line end is added), runs the exit cleanup (the windowed game's
// shows the mouse cursor again and shuts SDL down) and exits with status 1.
// The normal quit goes this way too, with "shutting down normally".
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process as fatal() does, printing `message` as it is, but with
// exit status `status` (a replay's verdict: 0 when it matched).
[[noreturn]] void exitWithMessage(int status, const char* message);

// What the two above run after the message and before exiting. A program
// without a window installs none, so that ending needs no display library.
using ExitCleanup = void (*)();

// Makes `cleanup` the one run on the way out (nullptr for none).
void setExitCleanup(ExitCleanup cleanup);

// The normal quit's message, shared by Escape, the window's close request and
// the --frames limit.
inline constexpr const char* kShutdownMessage = "shutting down normally";
