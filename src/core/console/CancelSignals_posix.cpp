/*
 * Counts SIGINT and SIGTERM in one shared counter while a CancelSignals object lives, and puts the
 * previous handlers back when it goes.
 */
#include "CancelSignals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t signalled = 0;
struct sigaction previousInt;
struct sigaction previousTerm;

void recordSignal(int)
{
    // Stops at 2, so the counter cannot overflow however many signals arrive.
    if (signalled < 2)
        signalled = signalled + 1;
}

} // namespace

CancelSignals::CancelSignals()
{
    signalled = 0;
    struct sigaction action = {};
    action.sa_handler = recordSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

CancelSignals::~CancelSignals()
{
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

int CancelSignals::received()
{
    return signalled;
}
