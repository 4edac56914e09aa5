/*
 * Derives the path from environment variables anew on each call and tests a given path separately
 * against the file system.
 */
#include "WinePrefix.h"

#include "SystemPaths.h"

#include <QFileInfo>

QString WinePrefixPath()
{
    if (!qEnvironmentVariableIsEmpty("WINEPREFIX"))
        return WithoutTrailingSlashes(qEnvironmentVariable("WINEPREFIX"));
    if (qEnvironmentVariableIsEmpty("HOME"))
        return QString();
    // A home of "/" gives "/.wine", not "//.wine".
    return StripTrailingSlash(WithoutTrailingSlashes(qEnvironmentVariable("HOME"))) +
           QStringLiteral("/.wine");
}

bool IsWinePrefix(const QString &path)
{
    // An empty path fails the first test; isDir follows links.
    return path.startsWith(u'/') && QFileInfo(path).isDir();
}
