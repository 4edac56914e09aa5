#include "SystemPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString GetTempDir()
{
    return TempDirFrom({"TEMP", "TMP", "TMPDIR"}, QStringLiteral("/tmp"));
}

namespace {

// What is wrong with HOME as a place for the user's own directories; empty
// when nothing is. A home that is not there (nobody's /nonexistent) or the
// root directory is none: nothing is made in its place.
QString homeFault()
{
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        return QStringLiteral("HOME ist nicht gesetzt");
    if (!home.startsWith(u'/'))
        return QStringLiteral("HOME (\"%1\") ist kein absoluter Pfad").arg(home);
    if (QDir(home) == QDir::root())
        return QStringLiteral("das Home-Verzeichnis ist \"/\"");
    if (!QFileInfo(home).isDir())
        return QStringLiteral("das Home-Verzeichnis \"%1\" gibt es nicht").arg(home);
    return {};
}

// The XDG base directory named by variable when it is an absolute path, else
// belowHome in the home directory.
QString userDirectory(const char *variable, const QString &belowHome)
{
    const QString set = qEnvironmentVariable(variable);
    if (set.startsWith(u'/'))
        return set;
    return homeFault().isEmpty() ? qEnvironmentVariable("HOME") + belowHome : QString();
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

QString NoUserDirectoryReason(const char *variable)
{
    return QStringLiteral("%1 ist nicht gesetzt und %2").arg(QLatin1String(variable), homeFault());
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
