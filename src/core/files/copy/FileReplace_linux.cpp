#include "core/files/copy/FileReplace.h"

#include "core/files/copy/ContentCheck.h"
#include "core/files/leftovers/LeftoverSweep.h"
#include "core/files/record/CopyRecord.h"
#include "core/files/record/CopyRecordTrust.h"
#include "core/system/FileDescriptor.h"
#include "core/system/SystemError.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

const char tempPrefix[] = ".zielwerk-";

// Copies run on several threads: what they share is atomic or locked.
std::atomic<ContentsCopiedHook> contentsCopied{nullptr};

// The copy in the making. While it has no name (O_TMPFILE) a crash leaves
// nothing behind; a named one is removed unless it took the target's place.
// The name is looked up from directory (AT_FDCWD: name is a path).
class TempFile
{
public:
    ~TempFile()
    {
        fd.close();
        if (!name.isEmpty())
            ::unlinkat(directory, name.constData(), 0);
    }

    FileDescriptor fd;
    int directory = AT_FDCWD;
    QByteArray name; // empty while the file has no name
};

QByteArray directoryOf(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

// A name for the copy beside the target, looked up as the target is.
QByteArray randomTempName(const FilePlace &target)
{
    const QByteArray name =
        tempPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    return target.directory == AT_FDCWD ? directoryOf(target.path) + name : name;
}

// Linking an O_TMPFILE file into a directory goes through /proc/self/fd.
bool canLinkUnnamedFiles()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// The permission bits a new file loses to the umask; read once, as nothing
// in this program changes it. Read from /proc where it can be: setting it
// to read it would, for that moment, give the files other threads create
// wrong bits.
mode_t umaskBits()
{
    static const mode_t bits = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                bool octal = false;
                const uint mask =
                    line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&octal, 8) : 0;
                if (octal)
                    return mode_t(mask);
            }
        }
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
    for (;;) {
        const QByteArray name = randomTempName(target);
        const int fd = ::openat(target.directory, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        temp->fd.reset(fd);
        temp->directory = target.directory;
        temp->name = name;
        // Held while the file has a name: a later run's sweep leaves it alone.
        ::flock(fd, LOCK_SH);
        return 0;
    }
}

// Creates directory with its missing parents, on the bytes of its name.
void makePath(const QByteArray &directory)
{
    for (qsizetype end = directory.indexOf('/', 1); end >= 0; end = directory.indexOf('/', end + 1))
        ::mkdir(directory.left(end).constData(), 0777);
    ::mkdir(directory.constData(), 0777);
}

// Whether a copy may create its target's missing directories: one written
// ahead of its turn changes nothing in the target.
enum class MissingDirectories
{
    Make,
    Leave
};

// Creates target's missing directories only when needed, which spares two
// system calls per file of a tree. A failed creation shows in the retry.
int createTemp(const FilePlace &target, mode_t mode, TempFile *temp, MissingDirectories missing)
{
    const QByteArray directory = directoryOf(target.path);
    int code = createTempIn(target, directory, mode, temp);
    if (code == ENOENT && missing == MissingDirectories::Make && !directory.isEmpty() &&
        target.directory == AT_FDCWD) {
        makePath(directory);
        code = createTempIn(target, directory, mode, temp);
    }
    // Created with mode, named or not, the file has it unless the umask took
    // bits away; on a network file system the extra call is a round trip.
    const bool modeSet = (mode & umaskBits()) == 0;
    if (code == 0 && !modeSet && ::fchmod(temp->fd.get(), mode) != 0)
        code = errno;
    return code;
}

bool kernelCopyUnsupported(int code)
{
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// Writes size bytes of data into out at offset at. Returns 0 or the error code.
int writeAllAt(int out, const char *data, ssize_t size, off_t at)
{
    for (ssize_t done = 0; done < size;) {
        const ssize_t put = ::pwrite(out, data + done, size_t(size - done), at + done);
        if (put == 0)
            return EIO; // nothing taken and no reason given: asking again would loop
        if (put < 0 && errno != EINTR)
            return errno;
        if (put > 0)
            done += put;
    }
    return 0;
}

// Copies in to its end into out, which is still empty.
int readWriteCopy(int in, int out)
{
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (const int code = writeAllAt(out, buffer.constData(), got, at))
            return code;
        at += got;
    }
}

// Copies the bytes [from, to) of in to the same place in out. Returns 0 or
// the error code; a source that ends early ends the range.
int copyRange(int in, int out, off_t from, off_t to)
{
    off_t inAt = from;
    off_t outAt = from;
    while (inAt < to) {
        const ssize_t n = ::copy_file_range(in, &inAt, out, &outAt, size_t(to - inAt), 0);
        if (n > 0)
            continue;
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (!kernelCopyUnsupported(errno))
            return errno;
        break;
    }
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    while (inAt < to) {
        const ssize_t got =
            ::pread(in, buffer.data(), size_t(std::min<off_t>(to - inAt, buffer.size())), inAt);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (const int code = writeAllAt(out, buffer.constData(), got, inAt))
            return code;
        inAt += got;
    }
    return 0;
}

// Copies only the data of a file with holes, so that they stay holes in the
// copy, as cp keeps them. Returns 0, the error code, or -1 where the file
// system cannot tell data from holes (then the caller copies everything).
int copySparse(int in, int out, off_t size)
{
    for (off_t at = 0; at < size;) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // only a hole is left
            return at == 0 && (errno == EINVAL || errno == EOPNOTSUPP) ? -1 : errno;
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return errno;
        hole = std::min(hole, size);
        if (data >= hole)
            break;
        if (const int code = copyRange(in, out, data, hole))
            return code;
        at = hole;
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// Tries a reflink unless the source's file system has refused one before
// (ext4 refuses every time; asking again costs a system call per file). The
// refusal is remembered by the source's device only: a wrong guess costs
// speed, never data.
bool cloned(int in, int out, dev_t sourceDevice)
{
    // One more than the device, 0 for none.
    static std::atomic<quint64> refusingDevice{0};
    if (refusingDevice.load(std::memory_order_relaxed) == quint64(sourceDevice) + 1)
        return false;
    if (::ioctl(out, FICLONE, in) == 0)
        return true;
    if (errno == EOPNOTSUPP || errno == ENOTTY)
        refusingDevice.store(quint64(sourceDevice) + 1, std::memory_order_relaxed);
    return false;
}

// Copies the source's size in bytes, or up to the end of a source that
// shrank meanwhile. Returns 0 or the error code.
int copyContents(int in, int out, const struct stat &source)
{
    if (cloned(in, out, source.st_dev))
        return 0;
    const off_t size = source.st_size;
    if (MayHaveHoles(source)) {
        const int code = copySparse(in, out, size);
        if (code >= 0)
            return code;
    }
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
    static std::atomic<bool> emptyPathRefused{false};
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
    if (temp->name.isEmpty()) {
        const int code = linkUnnamed(*temp, target.directory, target.name);
        if (code != EEXIST)
            return code;
        // The target exists: name the copy first, then swap it in. The lock
        // keeps a sweep of another run from taking it for a leftover.
        ::flock(temp->fd.get(), LOCK_SH);
        for (;;) {
            const QByteArray name = randomTempName(target);
            const int code = linkUnnamed(*temp, target.directory, name);
            if (code == 0) {
                temp->directory = target.directory;
                temp->name = name;
                break;
            }
            if (code != EEXIST)
                return code;
        }
    } else if (const int code = FileDescriptor(::dup(temp->fd.get())).close()) {
        // A network file system may report a failed write only at a close;
        // the descriptor itself stays open, and with it the lock.
        return code;
    }
    if (::renameat(temp->directory, temp->name.constData(), target.directory,
                   target.name.constData()) != 0)
        return errno;
    temp->name.clear();
    return 0;
}

// Opens source for reading; only regular files (or links to them) qualify, as
// reading a FIFO or a device would block or never end. isLink, when given,
// tells whether source itself is a link: only a link costs a second open.
int openSource(const FilePlace &source, FileDescriptor *in, struct stat *st, bool *isLink = nullptr)
{
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (isLink) {
        in->reset(::openat(source.directory, source.name.constData(), flags | O_NOFOLLOW));
        *isLink = in->get() < 0 && errno == ELOOP;
    }
    if (!isLink || *isLink)
        in->reset(::openat(source.directory, source.name.constData(), flags));
    if (in->get() < 0 || ::fstat(in->get(), st) != 0)
        return errno;
    if (S_ISDIR(st->st_mode))
        return EISDIR;
    if (!S_ISREG(st->st_mode))
        return EOPNOTSUPP;
    return 0;
}

// Copies in into a new unnamed (or locked) file beside target, with the
// source's bits and modification time. A source whose state moved while it
// was read gives SourceChangedWhileCopied.
int writeCopy(int in, const struct stat &st, const FilePlace &target, const QByteArray &sourcePath,
              TempFile *temp, MissingDirectories missing = MissingDirectories::Make)
{
    // Set-user-ID and set-group-ID are dropped: the copy has a new owner.
    if (const int code = createTemp(target, st.st_mode & 0777, temp, missing))
        return code;
    if (const int code = copyContents(in, temp->fd.get(), st))
        return code;
    if (const ContentsCopiedHook hook = contentsCopied)
        hook(sourcePath);
    struct stat after;
    if (::fstat(in, &after) != 0)
        return errno;
    if (!SameStamp(after, st))
        return SourceChangedWhileCopied;
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (::futimens(temp->fd.get(), times) != 0)
        return errno;
    return 0;
}

int copyOver(int in, struct stat st, timespec seen, const FilePlace &target,
             const QByteArray &sourcePath, CopyResult &result)
{
    LeftoverSweep::directoryWritten(target.directory, directoryOf(target.path));
    std::optional<TempFile> temp;
    // A source that changed while it was read gives a file that never
    // existed: read it once more from its new state, and give up when it
    // changes again.
    for (int attempt = 0;; ++attempt) {
        temp.emplace();
        const int code = writeCopy(in, st, target, sourcePath, &*temp);
        if (code == 0)
            break;
        if (code != SourceChangedWhileCopied || attempt == 1)
            return code;
        temp.reset();
        seen = RecordClock();
        if (::fstat(in, &st) != 0 || ::lseek(in, 0, SEEK_SET) != 0)
            return errno;
    }
    if (const int code = publish(&*temp, target))
        return code;
    const timespec published = RecordClock();
    if (::fstat(temp->fd.get(), &result.left) == 0)
        RecordTarget(target.path, st, seen, result.left, published, Settled::Written);
    return 0;
}

// What a full copy could not get past when it replaces target; for paths the
// system cannot take whole, asked of the open directory.
int replaceBarrier(const FilePlace &target, const struct stat &old)
{
    if (target.directory == AT_FDCWD || target.path.size() < PATH_MAX)
        return ReplaceBarrier(target.path, old);
    struct stat dir;
    if (::fstat(target.directory, &dir) != 0 ||
        ::faccessat(target.directory, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    static const uid_t user = ::geteuid();
    return (dir.st_mode & S_ISVTX) && user != 0 && user != dir.st_uid && user != old.st_uid ? EPERM
                                                                                            : 0;
}

// True where a full copy would leave target as it is, beyond its contents,
// bits and time: with holes where the source has them and, run as root, with
// the owner and group of a new file. Reads nothing; for paths the system
// cannot take whole, the directory is asked of its handle.
bool keptAsCopied(const FilePlace &source, const struct stat &st, const FilePlace &target,
                  const struct stat &old)
{
    if (!HolesKept(source.directory, source.name, st, target.directory, target.name, old))
        return false;
    if (target.directory == AT_FDCWD || target.path.size() < PATH_MAX)
        return RecordOwnedAsNew(target.path, old);
    struct stat dir;
    return ::fstat(target.directory, &dir) == 0 && OwnedAsNew(dir, old);
}

// The names of a file's extended attributes, sorted; empty also when the
// file system keeps none.
QList<QByteArray> attributeNames(int fd)
{
    QByteArray list(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::flistxattr(fd, list.data(), size_t(list.size()));
        if (n >= 0) {
            list.truncate(n);
            break;
        }
        if (errno != ERANGE)
            return {};
        const ssize_t needed = ::flistxattr(fd, nullptr, 0);
        if (needed < 0)
            return {};
        list.resize(needed + 1);
    }
    QList<QByteArray> names = list.split('\0');
    names.removeAll(QByteArray());
    std::sort(names.begin(), names.end());
    return names;
}

// The attribute names a new file in target's directory gets (a default ACL,
// a security label), asked once per directory of a run on a file that
// vanishes with its descriptor.
QList<QByteArray> newFileAttributeNames(const FilePlace &target)
{
    const QByteArray directory = directoryOf(target.path);
    return SessionAttributeNames(directory, [&target, &directory] {
        TempFile probe;
        return createTempIn(target, directory, 0600, &probe) == 0 ? attributeNames(probe.fd.get())
                                                                  : QList<QByteArray>();
    });
}

// Gives an existing target that holds the source's contents the source's bits
// and time where they differ, as a full copy would leave it. Returns 0 when
// it is done, the error a full copy would meet, or -1 when only a full copy
// will do (another name shares the target, its extended attributes are not
// those of a new file, or it cannot be changed in place).
int settleEqual(const struct stat &st, const timespec &seen, const FilePlace &target,
                const struct stat &old, Settled how, CopyResult &result)
{
    // A second name would see every later change of the source or the target.
    if (old.st_nlink > 1)
        return -1;
    if (const int code = replaceBarrier(target, old))
        return code;
    const bool sameAttributes = SameAttributes(st, old);
    // The record vouches only for what it saw settled: attributes set since
    // moved the change time.
    if (sameAttributes && how == Settled::Vouched) {
        RecordTarget(target.path, st, seen, old, seen, how);
        result.found = TargetState::Equal;
        result.left = old;
        return 0;
    }
    const FileDescriptor fd(::openat(target.directory, target.name.constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat now;
    if (!fd.isOpen() || ::fstat(fd.get(), &now) != 0 || !SameStamp(now, old))
        return -1;
    if (attributeNames(fd.get()) != newFileAttributeNames(target))
        return -1;
    if (sameAttributes) {
        RecordTarget(target.path, st, seen, old, seen, how);
        result.found = TargetState::Equal;
        result.left = old;
        return 0;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (((old.st_mode & 07777) != (st.st_mode & 0777) && ::fchmod(fd.get(), st.st_mode & 0777)) ||
        ::futimens(fd.get(), times) != 0)
        return -1;
    const timespec changed = RecordClock();
    if (::fstat(fd.get(), &now) != 0)
        return -1;
    RecordTarget(target.path, st, seen, now, changed, how);
    result.found = TargetState::Adjusted;
    result.left = now;
    return 0;
}

// The target the record vouches for, settled by two looks at the files
// without opening either: returns -1 when the record cannot settle it.
int settleVouched(const FilePlace &source, const FilePlace &target, const timespec &seen,
                  CopyResult &result)
{
    struct stat st;
    struct stat old;
    if (!RecordKnows(target.path) ||
        ::fstatat(source.directory, source.name.constData(), &st, 0) != 0 ||
        ::fstatat(target.directory, target.name.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    // The common case, settled in one look at the record: a source with all
    // its blocks has no holes to look up.
    if (old.st_nlink == 1 && SameAttributes(st, old) && !MayHaveHoles(st) &&
        (target.directory == AT_FDCWD || target.path.size() < PATH_MAX)) {
        const int settled = RecordSettleVouched(target.path, st, old, seen);
        if (settled == 0) {
            result.found = TargetState::Equal;
            result.left = old;
        }
        if (settled >= 0)
            result.sourceSize = st.st_size;
        return settled;
    }
    if (!RecordVouches(target.path, st, old) || !keptAsCopied(source, st, target, old))
        return -1;
    const int settled = settleEqual(st, seen, target, old, Settled::Vouched, result);
    if (settled >= 0)
        result.sourceSize = st.st_size;
    return settled;
}

} // namespace

// The source as it was read and its copy, without a name, with a temporary
// one, or named ahead of its turn; gone without a trace when dropped.
class PreparedCopy
{
public:
    ~PreparedCopy() { withdraw(); }

    // Gives the copy the target's name where the target is still missing.
    bool name(const FilePlace &target)
    {
        LeftoverSweep::directoryWritten(target.directory, directoryOf(target.path));
        if (temp.name.isEmpty()
                ? linkUnnamed(temp, target.directory, target.name) != 0
                : ::renameat2(temp.directory, temp.name.constData(), target.directory,
                              target.name.constData(), RENAME_NOREPLACE) != 0)
            return false;
        temp.name.clear();
        named = RecordClock();
        leftKnown = ::fstat(temp.fd.get(), &left) == 0;
        return true;
    }

    // Takes back a name given ahead of a turn that never came, unless
    // another file took it meanwhile.
    void withdraw()
    {
        if (!namedAhead)
            return;
        struct stat there;
        if (leftKnown &&
            ::fstatat(namedAhead->directory, namedAhead->name.constData(), &there,
                      AT_SYMLINK_NOFOLLOW) == 0 &&
            there.st_dev == left.st_dev && there.st_ino == left.st_ino)
            ::unlinkat(namedAhead->directory, namedAhead->name.constData(), 0);
        namedAhead.reset();
    }

    FileDescriptor in;
    struct stat st = {};
    bool sourceIsLink = false;
    timespec seen = {};
    TempFile temp;
    timespec named = {};
    struct stat left = {};
    bool leftKnown = false;
    std::optional<FilePlace> namedAhead; // where it shows before its turn
};

namespace {

// Gives a copy prepared ahead the target's name, unless the source changed
// or a target came into being meanwhile (the copy must then compare with it
// as usual). Returns 0, or -1 when the copy must be made anew.
int publishPrepared(PreparedCopy &prepared, const FilePlace &target, CopyResult &result)
{
    // A source changed since is copied as it is now, as at its turn: into a
    // missing target, so a name given ahead goes first.
    // A source replaced or removed since is no longer the file its path
    // names, whatever its times say.
    struct stat now;
    if (::fstat(prepared.in.get(), &now) != 0 || !SameStamp(now, prepared.st) ||
        now.st_nlink == 0) {
        prepared.withdraw();
        return -1;
    }
    if (!prepared.namedAhead && !prepared.name(target))
        return -1;
    prepared.namedAhead.reset(); // its turn has come: the name stays
    result.found = TargetState::New;
    result.sourceSize = prepared.st.st_size;
    if (prepared.leftKnown) {
        result.left = prepared.left;
        RecordTarget(target.path, prepared.st, prepared.seen, prepared.left, prepared.named,
                     Settled::Written);
    }
    return 0;
}

} // namespace

std::shared_ptr<PreparedCopy> PrepareCopy(const FilePlace &source, const FilePlace &target)
{
    // A target the record knows is there: the turn settles it with its own
    // look, so looking here too would be a second one.
    struct stat old;
    if (target.maker || RecordKnows(target.path))
        return nullptr;
    if (!RecordKnowsAbsent(target.path) &&
        (::fstatat(target.directory, target.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 ||
         errno != ENOENT))
        return nullptr;
    auto prepared = std::make_shared<PreparedCopy>();
    prepared->seen = RecordClock();
    // Opened just before an earlier entry replaced it, the source is already
    // the file it was: its stamp, taken after, would not show the change.
    if (openSource(source, &prepared->in, &prepared->st, &prepared->sourceIsLink) != 0 ||
        prepared->st.st_nlink == 0 ||
        writeCopy(prepared->in.get(), prepared->st, target, source.path, &prepared->temp,
                  MissingDirectories::Leave) != 0)
        return nullptr;
    // A network file system may report a failed write only at a close.
    if (!prepared->temp.name.isEmpty() &&
        FileDescriptor(::dup(prepared->temp.fd.get())).close() != 0)
        return nullptr;
    return prepared;
}

bool NameAhead(PreparedCopy &prepared, const FilePlace &target)
{
    if (!prepared.name(target))
        return false;
    prepared.namedAhead = target;
    // Named, it needs no descriptor of its own at its turn; many may wait
    // for theirs. A network file system may report a failed write only now.
    if (prepared.temp.fd.close() != 0) {
        prepared.withdraw();
        return false;
    }
    return true;
}

FileIdentity PreparedSource(const PreparedCopy &prepared)
{
    return IdentityOf(prepared.st);
}

bool PreparedSourceIsLink(const PreparedCopy &prepared)
{
    return prepared.sourceIsLink;
}

FileIdentity NamedAheadCopy(const PreparedCopy &prepared)
{
    return IdentityOf(prepared.left);
}

int ReplaceFileWithCopy(const FilePlace &source, const FilePlace &target, CopyResult *result,
                        PreparedCopy *prepared)
{
    CopyResult unused;
    CopyResult &r = result ? *result : unused;
    LeftoverSweep::copiesTo(target.directory, target.path);
    const timespec seen = RecordClock();
    if (!target.maker) {
        // Named ahead: no earlier entry wrote that name, so the record knows
        // nothing of it either.
        if (prepared && prepared->namedAhead && publishPrepared(*prepared, target, r) == 0)
            return 0;
        if (const int settled = settleVouched(source, target, seen, r); settled >= 0)
            return settled;
        if (prepared && publishPrepared(*prepared, target, r) == 0)
            return 0;
    }
    FileDescriptor in;
    struct stat st;
    if (const int code = openSource(source, &in, &st))
        return code;
    r.sourceSize = st.st_size;
    if (target.maker) {
        FilePlace made = target;
        made.maker = nullptr;
        if (const int code = target.maker->make(&made.directory))
            return code;
        r.found = TargetState::New;
        return copyOver(in.get(), st, seen, made, source.path, r);
    }
    struct stat old;
    const bool existed =
        !RecordKnowsAbsent(target.path) &&
        ::fstatat(target.directory, target.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && S_ISREG(old.st_mode) && old.st_size == st.st_size && old.st_nlink == 1 &&
        keptAsCopied(source, st, target, old) &&
        SameContents(in.get(), st, target.directory, target.name, old)) {
        if (const int settled = settleEqual(st, seen, target, old, Settled::Compared, r);
            settled >= 0)
            return settled;
    }
    r.found = existed ? TargetState::Changed : TargetState::New;
    return copyOver(in.get(), st, seen, target, source.path, r);
}

QString CopyErrorText(int error)
{
    return error == SourceChangedWhileCopied
               ? QStringLiteral("die Quelldatei wurde während des Kopierens geändert")
               : SystemErrorText(error);
}

ContentsCopiedHook SetContentsCopiedHook(ContentsCopiedHook hook)
{
    return contentsCopied.exchange(hook);
}
