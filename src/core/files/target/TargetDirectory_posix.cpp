/*
 * Opens a target directory, making it first where the caller wants that, and removes one again.
 * Both functions build a TargetPath, which looks at nothing by itself, and put their question to
 * its last level; that pulls in the levels above as needed. The chain lives only for the call, so
 * the opened descriptor has to leave it before the levels are destroyed.
 */
#include "core/files/target/TargetDirectory.h"

#include "core/files/target/TargetPath.h"
#include "core/system/SystemPaths.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

std::shared_ptr<const FileDescriptor> OpenTargetDirectory(const QString &directory,
                                                          const QString &destinationDirectory,
                                                          DirectoryMaking making, bool *made)
{
    const TargetPath levels(AddTrailingSlash(QFile::encodeName(directory)),
                            QFile::encodeName(destinationDirectory));
    TargetLevel &last = *levels.last();
    bool madeNow = false;
    if (making == DirectoryMaking::MakeAll)
        madeNow = last.state() == TargetLevel::State::Missing && last.make(nullptr) == 0;
    else if (making == DirectoryMaking::MakeLast)
        madeNow = last.makeAlone();
    if (made)
        *made = madeNow;
    return last.releaseHandle();
}

void RemoveMadeTargetDirectory(const QString &directory, const QString &destinationDirectory)
{
    const QByteArray path = WithoutTrailingSlashes(QFile::encodeName(directory));
    // "/dst/a/b" is split into the parent "/dst/a/" and the name "b".
    const qsizetype slash = path.lastIndexOf('/');
    const TargetPath parent(path.left(slash + 1), QFile::encodeName(destinationDirectory));
    TargetLevel &level = *parent.last();
    // AT_REMOVEDIR refuses a directory that still has entries, so nothing copied into it is lost.
    if (level.state() == TargetLevel::State::Open)
        ::unlinkat(level.handle(), path.mid(slash + 1).constData(), AT_REMOVEDIR);
}
