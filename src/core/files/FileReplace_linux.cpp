#include "core/files/FileReplace.h"

#include "core/files/ContentCheck.h"
#include "core/files/CopyRecord.h"
#include "core/files/CopyRecordTrust.h"
#include "core/system/FileDescriptor.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char tempPrefix[] = ".zielwerk-";

// The copy in the making. While it has no name (O_TMPFILE) a crash leaves
// nothing behind; a named one is removed unless it took the target's place.
class TempFile
{
public:
    ~TempFile()
    {
        fd.close();
        if (!path.isEmpty())
            ::unlink(path.constData());
    }

    FileDescriptor fd;
    QByteArray path; // empty while the file has no name
};

QByteArray directoryOf(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

QByteArray randomTempName(const QByteArray &directory)
{
    return directory + tempPrefix +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// Linking an O_TMPFILE file into a directory goes through /proc/self/fd.
bool canLinkUnnamedFiles()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// The permission bits a new file loses to the umask; read once, as nothing
// in this program changes it.
mode_t umaskBits()
{
    static const mode_t bits = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }();
    return bits;
}

// Creates the copy-to-be, if it can without a name, with mode as far as the
// umask lets it. Returns 0 or the error code.
int createTempIn(const FilePlace &target, const QByteArray &directory, mode_t mode, TempFile *temp)
{
    if (canLinkUnnamedFiles()) {
        const QByteArray dir = directory.isEmpty() ? QByteArray(".") : directory;
        const int fd = target.directory != AT_FDCWD
                           ? ::openat(target.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)
                           : ::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            temp->fd.reset(fd);
            return 0;
        }
        // Older kernels and some file systems (network ones) know no O_TMPFILE.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    QByteArray name = directory + tempPrefix + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    temp->fd.reset(fd);
    temp->path = name;
    return 0;
}

// Creates directory with its missing parents, on the bytes of its name.
void makePath(const QByteArray &directory)
{
    for (qsizetype end = directory.indexOf('/', 1); end >= 0; end = directory.indexOf('/', end + 1))
        ::mkdir(directory.left(end).constData(), 0777);
    ::mkdir(directory.constData(), 0777);
}

// Creates target's missing directories only when needed, which spares two
// system calls per file of a tree. A failed creation shows in the retry.
int createTemp(const FilePlace &target, mode_t mode, TempFile *temp)
{
    const QByteArray directory = directoryOf(target.path);
    int code = createTempIn(target, directory, mode, temp);
    if (code == ENOENT && !directory.isEmpty()) {
        makePath(directory);
        code = createTempIn(target, directory, mode, temp);
    }
    const bool modeSet = temp->path.isEmpty() && (mode & umaskBits()) == 0;
    if (code == 0 && !modeSet && ::fchmod(temp->fd.get(), mode) != 0)
        code = errno;
    return code;
}

bool kernelCopyUnsupported(int code)
{
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

int readWriteCopy(int in, int out)
{
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.constData() + done, size_t(got - done));
            if (put == 0)
                return EIO; // nothing taken and no reason given: asking again would loop
            if (put < 0 && errno != EINTR)
                return errno;
            if (put > 0)
                done += put;
        }
    }
}

// Tries a reflink unless the source's file system has refused one before
// (ext4 refuses every time; asking again costs a system call per file). The
// refusal is remembered by the source's device only: a wrong guess costs
// speed, never data.
bool cloned(int in, int out, dev_t sourceDevice)
{
    static std::optional<dev_t> refusingDevice;
    if (refusingDevice == sourceDevice)
        return false;
    if (::ioctl(out, FICLONE, in) == 0)
        return true;
    if (errno == EOPNOTSUPP || errno == ENOTTY)
        refusingDevice = sourceDevice;
    return false;
}

// Copies the source's size in bytes, or up to the end of a source that
// shrank meanwhile. Returns 0 or the error code.
int copyContents(int in, int out, const struct stat &source)
{
    if (cloned(in, out, source.st_dev))
        return 0;
    const off_t size = source.st_size;
    off_t copied = 0;
    // A size of 0 may be a file (as in /proc) whose size tells nothing.
    while (size > 0 && copied < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(size - copied), 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n == 0 && copied > 0)
            return 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (copied > 0 || !kernelCopyUnsupported(errno)))
            return errno;
        // Nothing copied: the kernel cannot copy between these two, or the
        // source is a file whose size says more than it holds.
        break;
    }
    return copied < size || size == 0 ? readWriteCopy(in, out) : 0;
}

// Gives the unnamed copy a name. Returns 0 or the error code. Linking the
// descriptor itself spares the walk through /proc; kernels that allow it only
// with CAP_DAC_READ_SEARCH refuse with ENOENT, which /proc then tells apart
// from a real one (a wrong guess costs speed, never data).
int linkUnnamed(const TempFile &temp, int directory, const QByteArray &name)
{
    static bool emptyPathRefused = false;
    if (!emptyPathRefused) {
        if (::linkat(temp.fd.get(), "", directory, name.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(temp.fd.get());
    if (::linkat(AT_FDCWD, self.constData(), directory, name.constData(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    emptyPathRefused = true;
    return 0;
}

// Gives the finished copy the target's name. Returns 0 or the error code.
int publish(TempFile *temp, const FilePlace &target)
{
    if (temp->path.isEmpty()) {
        const int code = linkUnnamed(*temp, target.directory, target.name);
        if (code != EEXIST)
            return code;
        // The target exists: name the copy first, then swap it in.
        for (;;) {
            const QByteArray name = randomTempName(directoryOf(target.path));
            const int code = linkUnnamed(*temp, AT_FDCWD, name);
            if (code == 0) {
                temp->path = name;
                break;
            }
            if (code != EEXIST)
                return code;
        }
    } else if (const int code = temp->fd.close()) {
        return code; // a network file system may report a failed write only here
    }
    if (::renameat(AT_FDCWD, temp->path.constData(), target.directory, target.name.constData()) !=
        0)
        return errno;
    temp->path.clear();
    return 0;
}

// Opens source for reading; only regular files (or links to them) qualify, as
// reading a FIFO or a device would block or never end.
int openSource(const FilePlace &source, FileDescriptor *in, struct stat *st)
{
    in->reset(::openat(source.directory, source.name.constData(),
                       O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (in->get() < 0 || ::fstat(in->get(), st) != 0)
        return errno;
    if (S_ISDIR(st->st_mode))
        return EISDIR;
    if (!S_ISREG(st->st_mode))
        return EOPNOTSUPP;
    return 0;
}

// The state of the file just published under target's name.
int publishedStat(const TempFile &temp, const FilePlace &target, struct stat *st)
{
    const int result = temp.fd.isOpen() ? ::fstat(temp.fd.get(), st)
                                        : ::fstatat(target.directory, target.name.constData(), st,
                                                    AT_SYMLINK_NOFOLLOW);
    return result == 0 ? 0 : errno;
}

int copyOver(int in, const struct stat &st, const timespec &seen, const FilePlace &target)
{
    TempFile temp;
    // Set-user-ID and set-group-ID are dropped: the copy has a new owner.
    if (const int code = createTemp(target, st.st_mode & 0777, &temp))
        return code;
    if (const int code = copyContents(in, temp.fd.get(), st))
        return code;
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (::futimens(temp.fd.get(), times) != 0)
        return errno;
    if (const int code = publish(&temp, target))
        return code;
    const timespec published = RecordClock();
    struct stat written;
    if (publishedStat(temp, target, &written) == 0)
        RecordTarget(target.path, st, seen, written, published, Settled::Written);
    return 0;
}

// Gives an existing target that holds the source's contents the source's bits
// and time where they differ, as a full copy would leave it. Returns 0 when
// it is done, the error a full copy would meet, or -1 when only a full copy
// will do (the target cannot be changed in place, or another name shares it).
int settleEqual(const struct stat &st, const timespec &seen, const FilePlace &target,
                const struct stat &old, Settled how, TargetState *found)
{
    if (const int code = ReplaceBarrier(target.path, old))
        return code;
    if (SameAttributes(st, old)) {
        RecordTarget(target.path, st, seen, old, seen, how);
        *found = TargetState::Equal;
        return 0;
    }
    if (old.st_nlink > 1)
        return -1;
    const FileDescriptor fd(::openat(target.directory, target.name.constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat now;
    if (!fd.isOpen() || ::fstat(fd.get(), &now) != 0 || !SameStamp(now, old))
        return -1;
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (((old.st_mode & 07777) != (st.st_mode & 0777) && ::fchmod(fd.get(), st.st_mode & 0777)) ||
        ::futimens(fd.get(), times) != 0)
        return -1;
    const timespec changed = RecordClock();
    if (::fstat(fd.get(), &now) != 0)
        return -1;
    RecordTarget(target.path, st, seen, now, changed, how);
    *found = TargetState::Adjusted;
    return 0;
}

// The target the record vouches for, settled by two looks at the files
// without opening either: returns -1 when the record cannot settle it.
int settleVouched(const FilePlace &source, const FilePlace &target, const timespec &seen,
                  TargetState *found)
{
    struct stat st;
    struct stat old;
    if (!RecordKnows(target.path) ||
        ::fstatat(source.directory, source.name.constData(), &st, 0) != 0 ||
        ::fstatat(target.directory, target.name.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
        !RecordVouches(target.path, st, old))
        return -1;
    return settleEqual(st, seen, target, old, Settled::Vouched, found);
}

} // namespace

int ReplaceFileWithCopy(const FilePlace &source, const FilePlace &target, TargetState *found)
{
    TargetState unused;
    found = found ? found : &unused;
    const timespec seen = RecordClock();
    if (const int settled = settleVouched(source, target, seen, found); settled >= 0)
        return settled;
    FileDescriptor in;
    struct stat st;
    if (const int code = openSource(source, &in, &st))
        return code;
    struct stat old;
    const bool existed =
        !RecordKnowsAbsent(target.path) &&
        ::fstatat(target.directory, target.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && S_ISREG(old.st_mode) && old.st_size == st.st_size &&
        SameContents(in.get(), st, target.directory, target.name, old)) {
        if (const int settled = settleEqual(st, seen, target, old, Settled::Compared, found);
            settled >= 0)
            return settled;
    }
    *found = existed ? TargetState::Changed : TargetState::New;
    return copyOver(in.get(), st, seen, target);
}

int OpenDirectoryHandle(const QByteArray &path)
{
    return ::open(path.isEmpty() ? "." : path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}
