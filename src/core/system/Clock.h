#pragma once

#include "core/system/Seam.h"

#include <QDateTime>

// Where the program takes the current date and time from. The system clock
// serves unless another is installed, as tests do so that no test waits for
// the wall clock or fails at midnight.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// Installs clock (not owned) for the whole process; nullptr restores the
// system clock. Returns the previously installed one.
Clock *InstallClock(Clock *clock);
using ScopedClock = ScopedInstall<Clock, InstallClock>;

// The local date and time of the installed clock.
QDateTime CurrentDateTime();
