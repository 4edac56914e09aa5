#include "core/ownfkt/DirectorySearch.h"

#include "core/ownfkt/FileDescriptor.h"
#include "core/ownfkt/SystemError.h"

#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

size_t qHash(const DirectoryId &id, size_t seed) noexcept
{
    return qHashMulti(seed, id.device, id.inode);
}

namespace {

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

bool ReadDirectory(const QString &path, DirectoryListing *listing, QString *error)
{
    listing->entries.clear();
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    DIR *dir = nullptr;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !(dir = ::fdopendir(fd.get()))) {
        if (error)
            *error = SystemErrorText(errno);
        return false;
    }
    fd.release(); // closedir closes it
    listing->id = idOf(st);
    while (const dirent *d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        DirectoryEntry entry;
        entry.name = QFile::decodeName(d->d_name);
        classify(::dirfd(dir), d, &entry);
        listing->entries.append(std::move(entry));
    }
    ::closedir(dir);
    std::sort(listing->entries.begin(), listing->entries.end(),
              [](const DirectoryEntry &a, const DirectoryEntry &b) { return a.name < b.name; });
    return true;
}

bool StatDirectory(const QString &path, DirectoryId *id)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return false;
    if (id)
        *id = idOf(st);
    return true;
}

bool IsDirectory(const QString &path)
{
    return StatDirectory(path);
}
