#include "RunWatcher.h"

namespace {

RunWatcher silent;
RunWatcher *installed = &silent;

} // namespace

RunWatcher &CurrentRunWatcher()
{
    return *installed;
}

ScopedRunWatcher::ScopedRunWatcher(RunWatcher &watcher) : m_previous(installed)
{
    installed = &watcher;
}

ScopedRunWatcher::~ScopedRunWatcher()
{
    installed = m_previous;
}
