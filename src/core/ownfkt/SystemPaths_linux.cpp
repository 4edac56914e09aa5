/*
 * Answers from the environment and the running process where temporary files, the command
 * interpreter and the program itself are found.
 */
#include "SystemPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

QString GetTempDir()
{
    return TempDirFrom({QStringLiteral("TEMP"), QStringLiteral("TMP"), QStringLiteral("TMPDIR")},
                       QStringLiteral("/tmp"));
}

QString CommandInterpreter()
{
    // A COMSPEC that is set but empty still counts and gives the empty text.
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
