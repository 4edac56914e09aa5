#include "SystemPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString GetTempDir()
{
    return TempDirFrom({"TEMP", "TMP", "TMPDIR"}, QStringLiteral("/tmp"));
}

namespace {

// The XDG base directory named by variable when it is an absolute path, else
// belowHome in the home directory.
QString userDirectory(const char *variable, const QString &belowHome)
{
    const QString set = qEnvironmentVariable(variable);
    if (set.startsWith(u'/'))
        return set;
    // A home that is not there (nobody's /nonexistent) or the root directory
    // is none: nothing is made in its place.
    const QString home = qEnvironmentVariable("HOME");
    const bool usable =
        home.startsWith(u'/') && QDir(home) != QDir::root() && QFileInfo(home).isDir();
    return usable ? home + belowHome : QString();
}

} // namespace

QString UserCacheDirectory()
{
    return userDirectory("XDG_CACHE_HOME", QStringLiteral("/.cache"));
}

QString UserStateDirectory()
{
    return userDirectory("XDG_STATE_HOME", QStringLiteral("/.local/state"));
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
