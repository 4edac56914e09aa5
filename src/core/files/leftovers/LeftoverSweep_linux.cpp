#include "core/files/leftovers/LeftoverSweep.h"

#include "core/files/record/CopyRecord.h"
#include "core/system/FileDescriptor.h"
#include "core/system/SpinningMutex.h"
#include "core/text/ShortKey.h"

#include <QList>
#include <QSet>

#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// A name that looked like a leftover when its directory was first written.
struct Found
{
    QByteArray directory; // the directory's path, ending in "/" (empty: the working directory)
    // Held only where the path is too long to be opened whole.
    std::shared_ptr<FileDescriptor> handle;
    QByteArray name;
    QByteArray key; // its placeKey
    dev_t device = 0;
    ino_t inode = 0;
};

struct Sweep
{
    timespec start{};
    QSet<NameKey> swept;
    QSet<NameKey> copied; // placeKeys of this run's targets that carry a temporary name
    QList<Found> found;
    SpinningMutex lock; // copies on several threads write into directories
};

// A name in a directory, by the directory's identity: the same whatever
// path leads there.
QByteArray placeKey(const struct stat &directory, const char *name)
{
    return QByteArray::number(quint64(directory.st_dev)) + ':' +
           QByteArray::number(quint64(directory.st_ino)) + '/' + name;
}

// A sweep is begun and ended while no copy runs.
Sweep *current = nullptr;

bool before(const timespec &a, const timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// True when name in directory is a regular file changed last before start.
bool olderRegularFile(int directory, const char *name, const timespec &start, struct stat *st)
{
    return ::fstatat(directory, name, st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st->st_mode) &&
           before(st->st_ctim, start);
}

// Removes what was found when it is still that file, changed last before
// start, and nobody holds a lock on it: a copy that is still running holds
// one from before the file has a name until it is renamed.
void removeIfLeft(const Found &found, const timespec &start)
{
    const FileDescriptor opened(
        found.handle ? -1
                     : ::open(found.directory.isEmpty() ? "." : found.directory.constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int directory = found.handle ? found.handle->get() : opened.get();
    const FileDescriptor fd(::openat(directory, found.name.constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || st.st_dev != found.device ||
        st.st_ino != found.inode || !before(st.st_ctim, start) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // Still the file just looked at, not one renamed into its place meanwhile.
    struct stat named;
    if (::fstatat(directory, found.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == st.st_dev && named.st_ino == st.st_ino)
        ::unlinkat(directory, found.name.constData(), 0);
}

// Removes the leftovers found, sparing what this run or an earlier deploy
// wrote under such a name.
void removeLeftovers(const Sweep &sweep)
{
    for (const Found &found : sweep.found) {
        if (!sweep.copied.contains(found.key) && !RecordHolds(found.directory + found.name))
            removeIfLeft(found, sweep.start);
    }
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
        removeLeftovers(*current);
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

void LeftoverSweep::copiesTo(int directory, const QByteArray &target)
{
    // Asked for every file of a run: the name is found with memrchr.
    const void *slash = ::memrchr(target.constData(), '/', size_t(target.size()));
    const char *name = slash ? static_cast<const char *>(slash) + 1 : target.constData();
    if (!isTemporaryName(name))
        return;
    // A directory still missing holds nothing older than the sweep.
    struct stat st;
    const QByteArray path = target.left(name - target.constData());
    if (directory != AT_FDCWD ? ::fstat(directory, &st) != 0
                              : ::stat(path.isEmpty() ? "." : path.constData(), &st) != 0)
        return;
    if (!current)
        return;
    const std::lock_guard<SpinningMutex> lock(current->lock);
    current->copied.insert(placeKey(st, name));
}

void LeftoverSweep::directoryWritten(int directory, const QByteArray &path)
{
    timespec start;
    {
        if (!current)
            return;
        const std::lock_guard<SpinningMutex> lock(current->lock);
        if (current->swept.contains(path))
            return;
        current->swept.insert(path);
        start = current->start;
    }
    // Looked at while other copies may already write into the directory:
    // their files are younger than the sweep, or held by a lock, and stay.
    const FileDescriptor fd(
        ::openat(directory, directory == AT_FDCWD && !path.isEmpty() ? path.constData() : ".",
                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return;
    DIR *dir = ::fdopendir(::dup(fd.get()));
    if (!dir)
        return;
    QList<QByteArray> names;
    while (const dirent *d = ::readdir(dir)) {
        if (isTemporaryName(d->d_name))
            names.append(QByteArray(d->d_name));
    }
    ::closedir(dir);
    if (names.isEmpty())
        return;
    struct stat directoryStat;
    if (::fstat(fd.get(), &directoryStat) != 0)
        return;
    std::shared_ptr<FileDescriptor> handle;
    if (path.size() >= PATH_MAX)
        handle = std::make_shared<FileDescriptor>(::dup(fd.get()));
    QList<Found> found;
    for (const QByteArray &name : std::as_const(names)) {
        struct stat st;
        if (olderRegularFile(fd.get(), name.constData(), start, &st))
            found.append({path, handle, name, placeKey(directoryStat, name.constData()), st.st_dev,
                          st.st_ino});
    }
    if (!current)
        return;
    const std::lock_guard<SpinningMutex> lock(current->lock);
    current->found.append(found);
}
