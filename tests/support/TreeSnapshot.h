#pragma once

#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

// Every entry below directory, by its path below it, with its type and
// permission bits, its modification time and, for a file, a digest of its
// content: equal snapshots, equal trees. Directory times tell when a
// directory was made, not what it holds: with DirectoryTimes::Left out, two
// copies of a tree made at different times compare equal.
enum class DirectoryTimes
{
    Kept,
    Left
};

inline QStringList treeSnapshot(const QString &directory,
                                DirectoryTimes directoryTimes = DirectoryTimes::Kept)
{
    QStringList state;
    QDirIterator it(directory,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            state << path.mid(directory.size()) + QStringLiteral(" ?");
            continue;
        }
        QString line = path.mid(directory.size()) + u' ' + QString::number(st.st_mode, 8);
        if (!S_ISDIR(st.st_mode) || directoryTimes == DirectoryTimes::Kept)
            line += u' ' + QString::number(st.st_mtim.tv_sec) + u'.' +
                    QString::number(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode))
            line += u' ' +
                    QString::fromLatin1(
                        QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha1).toHex());
        state << line;
    }
    state.sort();
    return state;
}
