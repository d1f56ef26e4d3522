/*
 * Notes SIGTERM in an atomic flag that other code polls, and can later let the same signal end the
 * process.
 */
#include "platform/linux/TerminationSignal.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace orvel {

namespace {

std::atomic<bool> signalled { false };
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onTerminationSignal(int) { signalled.store(true); }

} // namespace

void TerminationSignal::install()
{
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    // System calls that the signal interrupts are resumed where they can be, instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

// Read and cleared in one step, so a signal arriving in between is not lost.
bool TerminationSignal::take() { return signalled.exchange(false); }

bool TerminationSignal::pending() { return signalled.load(); }

void TerminationSignal::endProcess()
{
    // The default action must be back and the signal unblocked before the raise, or it would not
    // end the process.
    std::signal(SIGTERM, SIG_DFL);
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &terminate, nullptr);
    std::raise(SIGTERM);
    std::_Exit(128 + SIGTERM);
}

} // namespace orvel
