#pragma once

// SIGHUP (the terminal the game was started from closed) as a request to
// quit the normal way, as SDL makes SIGTERM and SIGINT: the handler only
// notes it, and the event pump quits normally, so the run report and the
// --record replay are written as at Escape.
class HangUpSignal {
public:
    // Catches SIGHUP from now on, unless it was ignored when the game started
    // (nohup), which it then stays.
    static void install();
    // A SIGHUP has arrived since install().
    static bool received();
};
