/*
 * Checks each argument against the file system at the moment of the call and converts only those
 * taken for Linux paths, so the result keeps the number and order of the arguments.
 */
#include "WindowsArguments.h"

#include "core/system/SystemPaths.h"
#include "core/system/WineDrives.h"

#include <QFileInfo>

namespace {

bool namesLinuxPath(const QString &argument)
{
    if (!argument.startsWith(u'/'))
        return false;
    if (QFileInfo::exists(argument))
        return true;
    // Trailing slashes go first, so that a new "/srv/out/" is judged by its parent "/srv" and not
    // by its own missing directory.
    const QString directory =
        WithoutTrailingSlashes(DirectoryPart(WithoutTrailingSlashes(argument)));
    return directory != u"/" && QFileInfo(directory).isDir();
}

} // namespace

QStringList WindowsArguments(const QStringList &arguments)
{
    QStringList converted;
    converted.reserve(arguments.size());
    for (const QString &argument : arguments)
        converted.append(namesLinuxPath(argument) ? WindowsPath(argument) : argument);
    return converted;
}
