/*
 * Notes a SIGHUP in a flag, the one thing the handler does, for received() to read later.
 */
#include "platform/HangUpSignal.h"

#include <csignal>

#include <signal.h>

namespace {

volatile std::sig_atomic_t hangUpReceived = 0;

extern "C" void noteHangUp(int)
{
    hangUpReceived = 1;
}

}  // namespace

void HangUpSignal::install()
{
    struct sigaction previous {};
    // Passing no new action only reads the current one, so an inherited ignore is found before
    // being replaced.
    if (::sigaction(SIGHUP, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = noteHangUp;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &action, nullptr);
}

bool HangUpSignal::received()
{
    return hangUpReceived != 0;
}
