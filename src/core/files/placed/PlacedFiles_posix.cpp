/*
 * Gathers what a deploy's copies put in place. A static note call does nothing without an active
 * list; otherwise it takes that list's lock, strips empty steps from the path and records it.
 * Directories are noted before they are made, since noteMissing tells a new one by its absence,
 * while files are noted after the copy, with the state it left. Both ways of noting a directory
 * share m_known, so one already looked at is not listed twice.
 */
#include "PlacedFiles.h"

#include "core/system/SpinningMutex.h"
#include "core/system/SystemPaths.h"

#include <cerrno>
#include <mutex>
#include <sys/stat.h>

namespace {

// A list is made and ended while no copy runs.
PlacedFiles *activeList = nullptr;

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // Ends the climb in noteMissing: "/usr" and "usr" both give an empty path, "/usr/lib" gives
    // "/usr".
    return slash <= 0 ? QByteArray() : path.left(slash);
}

} // namespace

PlacedFiles::PlacedFiles() : m_previous(activeList)
{
    activeList = this;
}

PlacedFiles::~PlacedFiles()
{
    // Nested lists have to end in the reverse order of their making, or activeList would point at
    // one already gone.
    activeList = m_previous;
}

void PlacedFiles::noteTargetAhead(const QByteArray &target)
{
    if (!activeList)
        return;
    const std::lock_guard<SpinningMutex> lock(activeList->m_lock);
    activeList->noteMissing(parentOf(WithoutEmptySteps(target)));
}

void PlacedFiles::noteDirectoryAhead(const QByteArray &directory)
{
    if (!activeList)
        return;
    const std::lock_guard<SpinningMutex> lock(activeList->m_lock);
    activeList->noteMissing(WithoutEmptySteps(directory));
}

void PlacedFiles::noteDirectoryMadeAhead(const QByteArray &directory)
{
    if (!activeList)
        return;
    const std::lock_guard<SpinningMutex> lock(activeList->m_lock);
    const QByteArray path = WithoutEmptySteps(directory);
    if (activeList->m_known.contains(path))
        return;
    activeList->m_known.insert(path);
    activeList->m_created.append(path);
    activeList->noteMissing(parentOf(path));
}

void PlacedFiles::notePlaced(const QByteArray &target, const struct stat &state, bool written)
{
    if (!activeList)
        return;
    const std::lock_guard<SpinningMutex> lock(activeList->m_lock);
    activeList->m_files.append(FileState::of(WithoutEmptySteps(target), state, written));
}

// One look per directory and run: files mostly share theirs.
void PlacedFiles::noteMissing(const QByteArray &directory)
{
    QByteArray path = directory;
    while (!path.isEmpty() && !m_known.contains(path)) {
        m_known.insert(path);
        struct stat status;
        // Only ENOENT counts as missing; any other error ends the climb like a directory that is
        // there. With only /a present, /a/b/c appends /a/b/c and then /a/b, children before
        // parents.
        if (::lstat(path.constData(), &status) == 0 || errno != ENOENT)
            return;
        m_created.append(path);
        path = parentOf(path);
    }
}
