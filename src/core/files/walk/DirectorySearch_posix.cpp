#include "core/files/walk/DirectorySearch.h"

#include "core/system/FileDescriptor.h"

#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DirectoryEntryReader entryReader = &::readdir;

DirectoryId idOf(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

// d_type spares a stat for plain files; links and directories need one, the
// first to learn what they point to, the second for their identity (a mount
// point's d_ino is not the inode of the mounted directory).
void classify(int dirFd, const dirent *d, DirectoryEntry *entry)
{
    if (d->d_type != DT_DIR && d->d_type != DT_LNK && d->d_type != DT_UNKNOWN)
        return;
    struct stat st;
    if (::fstatat(dirFd, d->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode))
        return; // a dangling link counts as a file; copying it reports the fault
    entry->isDirectory = true;
    entry->id = idOf(st);
}

} // namespace

bool ReadDirectory(const QByteArray &path, DirectoryListing *listing, int *error)
{
    FileDescriptor handle;
    return ReadDirectoryAt(AT_FDCWD, path.isEmpty() ? QByteArrayLiteral(".") : path, listing, error,
                           &handle);
}

bool ReadDirectoryAt(int parent, const QByteArray &name, DirectoryListing *listing, int *error,
                     FileDescriptor *handle)
{
    listing->entries.clear();
    handle->reset(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    // The listing reads through a second descriptor, which closedir closes;
    // the handle stays for the lookups of the walk.
    FileDescriptor second;
    if (handle->isOpen() && ::fstat(handle->get(), &st) == 0)
        second.reset(::fcntl(handle->get(), F_DUPFD_CLOEXEC, 0));
    DIR *dir = second.isOpen() ? ::fdopendir(second.get()) : nullptr;
    if (!dir) {
        if (error)
            *error = errno;
        return false;
    }
    second.release();
    listing->id = idOf(st);
    int code = 0;
    for (;;) {
        // readdir tells its end and its failure apart only by errno.
        errno = 0;
        const dirent *d = entryReader(dir);
        if (!d) {
            code = errno;
            break;
        }
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        DirectoryEntry entry;
        entry.name = QByteArray(d->d_name);
        classify(::dirfd(dir), d, &entry);
        listing->entries.append(std::move(entry));
    }
    ::closedir(dir);
    if (code != 0) {
        if (error)
            *error = code;
        return false;
    }
    std::sort(listing->entries.begin(), listing->entries.end(),
              [](const DirectoryEntry &a, const DirectoryEntry &b) { return a.name < b.name; });
    return true;
}

bool StatDirectory(const QByteArray &path, DirectoryId *id)
{
    struct stat st;
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (id)
        *id = idOf(st);
    return true;
}

bool IsDirectory(const QString &path)
{
    return StatDirectory(QFile::encodeName(path));
}

DirectoryEntryReader SetDirectoryEntryReader(DirectoryEntryReader reader)
{
    const DirectoryEntryReader previous = entryReader;
    entryReader = reader;
    return previous;
}
