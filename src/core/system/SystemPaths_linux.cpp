#include "SystemPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString GetTempDir()
{
    return TempDirFrom({QStringLiteral("TEMP"), QStringLiteral("TMP"), QStringLiteral("TMPDIR")},
                       QStringLiteral("/tmp"));
}

QString UserCacheDirectory()
{
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.startsWith(u'/'))
        return cache;
    // A home that is not there (nobody's /nonexistent) or the root directory
    // is none: nothing is made in its place.
    const QString home = qEnvironmentVariable("HOME");
    const bool usable =
        home.startsWith(u'/') && QDir(home) != QDir::root() && QFileInfo(home).isDir();
    return usable ? home + QStringLiteral("/.cache") : QString();
}

QString CommandInterpreter()
{
    return qEnvironmentVariableIsSet("COMSPEC") ? qEnvironmentVariable("COMSPEC")
                                                : QStringLiteral("/bin/sh");
}

QString ProgramDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object Qt cannot tell; the kernel always can.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}
