/*
 * Settles a target by the cheaper tests first: file type, then attributes, then the record, and
 * only last a comparison of both contents.
 */
#include "core/files/FileCompare.h"

#include "core/files/ContentCheck.h"
#include "core/files/CopyRecord.h"
#include "core/system/FileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

TargetState AssessTarget(const QString &source, const QString &target)
{
    return AssessTarget(QFile::encodeName(source), QFile::encodeName(target));
}

bool IsRegularFile(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

TargetState AssessTarget(const QByteArray &sourcePath, const QByteArray &targetPath)
{
    struct stat targetStat;
    // ENOTDIR means something above the target name is no directory, so "a/b" with a file at "a"
    // is New, just as with ENOENT.
    if (::lstat(targetPath.constData(), &targetStat) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TargetState::New : TargetState::Changed;
    if (!S_ISREG(targetStat.st_mode))
        return TargetState::Changed;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer. The type is checked afterwards
    // on the open descriptor, so the file checked is the one compared.
    const FileDescriptor in(
        ::open(sourcePath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat sourceStat;
    if (!in.isOpen() || ::fstat(in.get(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode) ||
        !SameAttributes(sourceStat, targetStat))
        return TargetState::Changed;
    if (RecordVouches(targetPath, sourceStat, targetStat)) {
        CountSettled(Settled::Vouched);
        return TargetState::Equal;
    }
    if (!SameContents(in.get(), sourceStat, AT_FDCWD, targetPath, targetStat))
        return TargetState::Changed;
    CountSettled(Settled::Compared);
    return TargetState::Equal;
}
