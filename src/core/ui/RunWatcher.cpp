/*
 * Holds the process-wide watcher; the base class's empty methods make the silent default.
 */
#include "RunWatcher.h"

namespace {

RunWatcher silent;
Seam<RunWatcher> seam(silent);

} // namespace

RunWatcher *InstallRunWatcher(RunWatcher *watcher)
{
    return seam.install(watcher);
}

RunWatcher &CurrentRunWatcher()
{
    return seam.current();
}
