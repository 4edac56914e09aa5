#include "core/files/copy/ContentCheck.h"

#include "core/system/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reads up to length bytes at offset; fewer only at the end of the file.
// Returns the count, or -1 on an error.
ssize_t readAt(int fd, char *buffer, size_t length, off_t offset)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, buffer + done, length - done, offset + off_t(done));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

constexpr size_t chunkSize = 256 * 1024;

// A descriptor of the file at name (opened without following a link where
// follow is false) if it is still in the state st describes, else -1.
int openAsSeen(int directory, const QByteArray &name, const struct stat &st, bool follow)
{
    FileDescriptor fd(
        ::openat(directory, name.constData(),
                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    struct stat now;
    return fd.isOpen() && ::fstat(fd.get(), &now) == 0 && SameStamp(now, st) ? fd.release() : -1;
}

// Where the data after at begins in fd; size where only a hole is left.
off_t dataAfter(int fd, off_t at, off_t size)
{
    const off_t data = ::lseek(fd, at, SEEK_DATA);
    return data < 0 && errno == ENXIO ? size : data;
}

// Two buffers for each thread that compares (the copy's workers do).
char *buffers()
{
    thread_local const std::unique_ptr<char[]> both(new char[2 * (chunkSize + 1)]);
    return both.get();
}

} // namespace

bool SameStamp(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mode == b.st_mode && sameTime(a.st_mtim, b.st_mtim) &&
           sameTime(a.st_ctim, b.st_ctim);
}

bool SameAttributes(const struct stat &source, const struct stat &target)
{
    return (target.st_mode & 07777) == (source.st_mode & 0777) &&
           sameTime(target.st_mtim, source.st_mtim);
}

bool SameContents(int sourceFd, const struct stat &sourceStat, int directory,
                  const QByteArray &target, const struct stat &targetStat)
{
    if (!S_ISREG(sourceStat.st_mode) || !S_ISREG(targetStat.st_mode) ||
        sourceStat.st_size != targetStat.st_size)
        return false;
    // Without following: a link put in the file's place meanwhile is no match.
    const FileDescriptor in(openAsSeen(directory, target, targetStat, false));
    if (!in.isOpen())
        return false;
    char *a = buffers();
    char *b = a + chunkSize + 1;
    const off_t size = sourceStat.st_size;
    // One byte more than is left, so that the last read also shows that both
    // end there (a size of 0 may hide contents, as in /proc).
    for (off_t at = 0;;) {
        const size_t left = size_t(qMin<off_t>(size - at, off_t(chunkSize)));
        const bool last = off_t(left) == size - at;
        const size_t ask = last ? left + 1 : left;
        const ssize_t gotA = readAt(sourceFd, a, ask, at);
        const ssize_t gotB = readAt(in.get(), b, ask, at);
        if (gotA != ssize_t(left) || gotB != ssize_t(left) || std::memcmp(a, b, left) != 0)
            return false;
        at += off_t(left);
        if (last)
            break;
    }
    // Neither may have changed while it was read.
    struct stat sourceAfter;
    struct stat targetAfter;
    return ::fstat(sourceFd, &sourceAfter) == 0 && SameStamp(sourceAfter, sourceStat) &&
           ::fstat(in.get(), &targetAfter) == 0 && SameStamp(targetAfter, targetStat);
}

bool HolesKept(int sourceDirectory, const QByteArray &source, const struct stat &sourceStat,
               int directory, const QByteArray &target, const struct stat &targetStat)
{
    if (!MayHaveHoles(sourceStat))
        return true;
    const off_t size = sourceStat.st_size;
    const FileDescriptor in(openAsSeen(sourceDirectory, source, sourceStat, true));
    const FileDescriptor out(openAsSeen(directory, target, targetStat, false));
    if (!in.isOpen() || !out.isOpen())
        return false;
    // The target's holes cover whole blocks of its own file system.
    const off_t block = std::max<off_t>(targetStat.st_blksize, 1);
    for (off_t at = 0; at < size;) {
        const off_t hole = ::lseek(in.get(), at, SEEK_HOLE);
        // Where the source's file system cannot tell holes, the copy has none.
        if (hole < 0)
            return at == 0 && (errno == EINVAL || errno == EOPNOTSUPP);
        if (hole >= size)
            return true;
        const off_t data = dataAfter(in.get(), hole, size);
        if (data < 0)
            return false;
        const off_t from = (hole + block - 1) / block * block;
        const off_t to = data == size ? size : data / block * block;
        if (from < to) {
            const off_t written = dataAfter(out.get(), from, size);
            if (written < to)
                return false;
        }
        at = data;
    }
    return true;
}
