/*
 * Splits and joins paths as plain text on "/", without looking at the disk, and finds a directory
 * for temporary files from environment variables.
 */
#include "SystemPaths.h"

#include <QDir>
#include <QFileInfo>

QString AddBackslash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QByteArray AddBackslash(const QByteArray &path)
{
    return path.isEmpty() || path.endsWith('/') ? path : path + '/';
}

QString StripBackslash(const QString &path)
{
    // Takes off one slash at most, so "/" becomes the empty text, which AddBackslash leaves empty.
    return path.endsWith(u'/') ? path.chopped(1) : path;
}

QString DirectoryPart(const QString &path)
{
    // Without a slash lastIndexOf gives -1 and the result is empty: "a/b.txt" gives "a/", "b.txt"
    // gives "".
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString FileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString TempDirFrom(const QStringList &variables, const QString &fallback)
{
    for (const QString &variable : variables) {
        const QString value = qEnvironmentVariable(variable.toLocal8Bit().constData());
        if (!value.isEmpty() && QFileInfo(value).isDir())
            return value;
    }
    // Asked for every expanded text: look before creating, which costs one
    // system call instead of three when the directory is there.
    if (QFileInfo(fallback).isDir())
        return fallback;
    return QDir().mkpath(fallback) && QFileInfo(fallback).isDir() ? fallback : QString();
}
