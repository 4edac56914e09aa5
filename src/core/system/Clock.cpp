/*
 * Routes CurrentDateTime through a process-wide seam that holds the system clock until
 * InstallClock swaps in another.
 */
#include "Clock.h"

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock systemClock;
Seam<Clock> seam(systemClock);

} // namespace

Clock *InstallClock(Clock *impl)
{
    return seam.install(impl);
}

QDateTime CurrentDateTime()
{
    return seam.current().now();
}
