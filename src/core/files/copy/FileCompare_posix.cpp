#include "core/files/copy/FileCompare.h"

#include "core/files/copy/ContentCheck.h"
#include "core/files/record/CopyRecord.h"
#include "core/system/FileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray directoryOf(const QByteArray &path)
{
    const QByteArray directory = path.left(path.lastIndexOf('/') + 1);
    return directory.isEmpty() ? QByteArrayLiteral(".") : directory;
}

QByteArray parentOf(QByteArray directory)
{
    while (directory.size() > 1 && directory.endsWith('/'))
        directory.chop(1);
    const qsizetype slash = directory.lastIndexOf('/');
    return slash < 0 ? QByteArray() : directory.left(qMax<qsizetype>(slash, 1));
}

int writeBarrier(const QByteArray &directory)
{
    return ::faccessat(AT_FDCWD, directory.constData(), W_OK | X_OK, AT_EACCESS) != 0 ? errno : 0;
}

// The error a new file in directory meets, or 0. A missing directory is made
// with its parents where the nearest existing one lets it; where it does not,
// the copy meets the directory still missing.
int newFileBarrier(QByteArray directory)
{
    // Without its trailing slash, so that a file in its place is found as one.
    while (directory.size() > 1 && directory.endsWith('/'))
        directory.chop(1);
    struct stat st;
    if (::stat(directory.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? writeBarrier(directory) : ENOTDIR;
    if (errno != ENOENT && errno != ENOTDIR)
        return errno;
    for (QByteArray up = parentOf(directory); !up.isEmpty(); up = parentOf(up)) {
        if (::stat(up.constData(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            return errno;
        }
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        return writeBarrier(up) == 0 ? 0 : ENOENT;
    }
    return ENOENT;
}

// A target that holds the source's content: kept, its bits and time set in
// place where the owner may, else copied over.
TargetState settled(const QByteArray &sourcePath, const struct stat &source,
                    const QByteArray &target, const struct stat &old, int *error)
{
    if ((*error = ReplaceBarrier(target, old)))
        return TargetState::Failing;
    // The copy writes a target anew that another name shares, that lacks the
    // source's holes, or whose owner is not a new file's.
    if (old.st_nlink > 1 || !HolesKept(AT_FDCWD, sourcePath, source, AT_FDCWD, target, old) ||
        !RecordOwnedAsNew(target, old))
        return TargetState::Changed;
    if (SameAttributes(source, old))
        return TargetState::Equal;
    const uid_t user = ::geteuid();
    const bool mayChange = user == 0 || user == old.st_uid;
    return old.st_nlink == 1 && mayChange ? TargetState::Adjusted : TargetState::Changed;
}

} // namespace

TargetState AssessTarget(const QString &source, const QString &target, int *error)
{
    return AssessTarget(QFile::encodeName(source), QFile::encodeName(target), error);
}

bool IsRegularFile(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The order of the looks is the copy's (ReplaceFileWithCopy), so that the
// fault found first is the one the copy would report.
TargetState AssessTarget(const QByteArray &sourcePath, const QByteArray &targetPath, int *error)
{
    int unused = 0;
    error = error ? error : &unused;
    *error = 0;
    const auto failing = [error](int code) {
        *error = code;
        return TargetState::Failing;
    };
    struct stat targetStat;
    const bool exists = ::lstat(targetPath.constData(), &targetStat) == 0;
    const bool regular = exists && S_ISREG(targetStat.st_mode);
    struct stat sourceStat;
    if (regular && RecordKnows(targetPath) && ::stat(sourcePath.constData(), &sourceStat) == 0 &&
        RecordVouches(targetPath, sourceStat, targetStat)) {
        CountSettled(Settled::Vouched);
        return settled(sourcePath, sourceStat, targetPath, targetStat, error);
    }
    const FileDescriptor in(
        ::open(sourcePath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.isOpen() || ::fstat(in.get(), &sourceStat) != 0)
        return failing(errno);
    if (S_ISDIR(sourceStat.st_mode))
        return failing(EISDIR);
    if (!S_ISREG(sourceStat.st_mode))
        return failing(EOPNOTSUPP);
    if (regular && targetStat.st_size == sourceStat.st_size &&
        SameContents(in.get(), sourceStat, AT_FDCWD, targetPath, targetStat)) {
        CountSettled(Settled::Compared);
        return settled(sourcePath, sourceStat, targetPath, targetStat, error);
    }
    // A full copy: a new file in the directory, renamed over what is there.
    if (const int code = exists ? ReplaceBarrier(targetPath, targetStat)
                                : newFileBarrier(directoryOf(targetPath)))
        return failing(code);
    if (exists && S_ISDIR(targetStat.st_mode))
        return failing(EISDIR);
    return exists ? TargetState::Changed : TargetState::New;
}
