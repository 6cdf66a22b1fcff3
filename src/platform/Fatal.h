#pragma once

// Ends the process: prints the formatted text to standard error exactly as
// given (no line end is added), shows the mouse cursor again, shuts SDL down
// and exits with status 1. The normal quit goes this way too, with
// "shutting down normally".
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process as fatal() does, printing `message` as it is, but with
// exit status `status` (a replay's verdict: 0 when it matched).
[[noreturn]] void exitWithMessage(int status, const char* message);

// The normal quit's message, shared by Escape, the window's close request and
// the --frames limit.
inline constexpr const char* kShutdownMessage = "shutting down normally";
