/*
 * Judges a copy by the cheapest tests first: the target's type, then the source's type and
 * attributes, and the contents only when all of these fit.
 */
#include "core/ownfkt/FileCompare.h"

#include "core/ownfkt/ContentCheck.h"
#include "core/ownfkt/FileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

TargetState AssessTarget(const QString &source, const QString &target)
{
    const QByteArray targetPath = QFile::encodeName(target);
    struct stat targetStat;
    // lstat does not follow a link, so a link at the target shows as such. ENOTDIR means that a
    // parent in the path is no directory, hence no target file.
    if (::lstat(targetPath.constData(), &targetStat) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TargetState::New : TargetState::Changed;
    if (!S_ISREG(targetStat.st_mode))
        return TargetState::Changed;
    // O_NONBLOCK keeps the open from waiting for a writer when source is a FIFO; the type check on
    // the open descriptor then rejects it.
    const FileDescriptor in(::open(QFile::encodeName(source).constData(),
                                   O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat sourceStat;
    if (!in.isOpen() || ::fstat(in.get(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode) ||
        !SameAttributes(sourceStat, targetStat))
        return TargetState::Changed;
    return SameContents(in.get(), sourceStat, targetPath, targetStat) ? TargetState::Equal
                                                                       : TargetState::Changed;
}
