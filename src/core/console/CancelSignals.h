#pragma once

// Ctrl+C and a termination request as the console's cancel control. The
// handler only records the signal; the console interface turns it into
// CancelRequested at its next event poll, where it is safe to act on it.
// Interrupted system calls resume, so a copy in progress is not broken off.
class CancelSignals
{
public:
    // Installs the handlers for the lifetime of this object.
    CancelSignals();
    ~CancelSignals();
    CancelSignals(const CancelSignals &) = delete;
    CancelSignals &operator=(const CancelSignals &) = delete;

    // True once a signal has arrived while handlers were installed.
    static bool received();
};
