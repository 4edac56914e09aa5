#include "core/files/ContentCheck.h"

#include "core/system/FileDescriptor.h"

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
    // O_NOFOLLOW: a link put in the file's place meanwhile is no match.
    const FileDescriptor in(::openat(directory, target.constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!in.isOpen() || ::fstat(in.get(), &st) != 0 || !SameStamp(st, targetStat))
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
