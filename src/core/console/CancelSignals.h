#pragma once

// Ctrl+C and a termination request as the console's cancel control. The
// handler only counts the signals; the console interface turns the first into
// the cancel request and a second into the end of the run at its next event
// poll, where it is safe to act on them. Interrupted system calls resume, so a
// copy in progress is not broken off.
class CancelSignals
{
public:
    // Installs the handlers for the lifetime of this object.
    CancelSignals();
    ~CancelSignals();
    CancelSignals(const CancelSignals &) = delete;
    CancelSignals &operator=(const CancelSignals &) = delete;

    // How many signals have arrived while handlers were installed (at most 2).
    static int received();
};
