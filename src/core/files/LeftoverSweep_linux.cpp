#include "core/files/LeftoverSweep.h"

#include "core/system/FileDescriptor.h"
#include "core/system/SpinningMutex.h"
#include "core/text/ShortKey.h"

#include <QSet>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

struct Sweep
{
    timespec start{};
    QSet<NameKey> swept;
};

Sweep *current = nullptr;
// Copies on several threads write into directories; a sweep is begun and
// ended while no copy runs.
SpinningMutex sweptLock;

bool before(const timespec &a, const timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes name from directory when it is a regular file changed last before
// start and nobody holds a lock on it: a copy that is still running holds one
// from before the file has a name until it is renamed.
void removeIfLeft(int directory, const char *name, const timespec &start)
{
    const FileDescriptor fd(
        ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !before(st.st_ctim, start) || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // Still the file just looked at, not one renamed into its place meanwhile.
    struct stat named;
    if (::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino)
        ::unlinkat(directory, name, 0);
}

} // namespace

LeftoverSweep::LeftoverSweep()
{
    if (current) {
        m_nested = true;
        return;
    }
    current = new Sweep;
    ::clock_gettime(CLOCK_REALTIME, &current->start);
}

LeftoverSweep::~LeftoverSweep()
{
    if (!m_nested) {
        delete current;
        current = nullptr;
    }
}

bool LeftoverSweep::isTemporaryName(const char *name)
{
    static const char prefix[] = ".zielwerk-";
    const size_t prefixLength = sizeof prefix - 1;
    if (std::strncmp(name, prefix, prefixLength) != 0)
        return false;
    const char *rest = name + prefixLength;
    size_t length = 0;
    for (; rest[length] != '\0'; ++length) {
        const char c = rest[length];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return length >= 1 && length <= 13;
}

void LeftoverSweep::directoryWritten(int directory, const QByteArray &path)
{
    timespec start;
    {
        const std::lock_guard<SpinningMutex> lock(sweptLock);
        if (!current || current->swept.contains(path))
            return;
        current->swept.insert(path);
        start = current->start;
    }
    // Swept while other copies may already write into the directory: their
    // files are younger than the sweep, or held by a lock, and stay.
    const FileDescriptor fd(
        ::openat(directory, directory == AT_FDCWD && !path.isEmpty() ? path.constData() : ".",
                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return;
    DIR *dir = ::fdopendir(::dup(fd.get()));
    if (!dir)
        return;
    QList<QByteArray> found;
    while (const dirent *d = ::readdir(dir)) {
        if (isTemporaryName(d->d_name))
            found.append(QByteArray(d->d_name));
    }
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(found))
        removeIfLeft(fd.get(), name.constData(), start);
}
