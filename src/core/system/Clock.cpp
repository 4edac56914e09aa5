#include "Clock.h"

namespace {

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock systemClock;
Clock *installed = &systemClock;

} // namespace

Clock *InstallClock(Clock *clock)
{
    Clock *previous = installed;
    installed = clock ? clock : &systemClock;
    return previous == &systemClock ? nullptr : previous;
}

QDateTime CurrentDateTime()
{
    return installed->now();
}
