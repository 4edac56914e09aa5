#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <cstdio>
#include <ftw.h>

// Whole-file reads and writes for test fixtures; a failure shows as an empty
// read or a failed write.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes a fixture file, creating its directories; executable sets the owner's
// execute bit, for scripts that a test runs as programs.
inline bool writeFixture(const QString &path, const QByteArray &bytes, bool executable = false)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || !writeAll(path, bytes))
        return false;
    QFile file(path);
    return !executable || file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// The same inside a test function: a failed write fails the test.
inline void writeFile(const QString &path, const QByteArray &content = {}, bool executable = false)
{
    QVERIFY2(writeFixture(path, content, executable), qPrintable(path));
}

// Removes a tree by the bytes of its names: QTemporaryDir cannot remove names
// that are not UTF-8, so tests that make such names clean up with this.
inline void removeTree(const QByteArray &path)
{
    ::nftw(
        path.constData(),
        [](const char *entry, const struct stat *, int, struct FTW *) { return ::remove(entry); },
        16, FTW_DEPTH | FTW_PHYS);
}
