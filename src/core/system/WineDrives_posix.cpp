#include "WineDrives.h"

#include "SystemPaths.h"
#include "WinePrefix.h"

#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace {

// Where the drive's entry in dosdevices/ leads, without trailing separators
// (the root stays "/"); nullopt where there is none.
std::optional<QString> driveDirectory(const QString &prefix, QChar letter)
{
    const QString entry = prefix + QStringLiteral("/dosdevices/") + letter.toLower() + u':';
    const QFileInfo info(entry);
    // symLinkTarget reads a relative target from the link's directory; a
    // link to nowhere is still the drive, as Wine takes it.
    if (info.isSymLink())
        return WithoutTrailingSlashes(info.symLinkTarget());
    if (info.isDir())
        return entry;
    return std::nullopt;
}

} // namespace

bool IsDrivePath(const QString &text)
{
    if (text.size() < 2 || text.at(1) != u':')
        return false;
    const char16_t letter = text.at(0).toLower().unicode();
    return letter >= u'a' && letter <= u'z';
}

DrivePath ResolveDrivePath(const QString &text)
{
    DrivePath result;
    if (!IsDrivePath(text)) {
        result.path = text;
        return result;
    }
    result.prefix = WinePrefixPath();
    if (!IsWinePrefix(result.prefix)) {
        result.outcome = DrivePath::Outcome::NoPrefix;
        return result;
    }
    const std::optional<QString> drive = driveDirectory(result.prefix, text.at(0));
    if (!drive) {
        result.outcome = DrivePath::Outcome::NoDrive;
        return result;
    }
    QString rest = text.mid(2);
    rest.replace(u'\\', u'/');
    const QStringList steps = rest.split(u'/', Qt::SkipEmptyParts);
    result.outcome = DrivePath::Outcome::Resolved;
    result.path = *drive;
    if (!steps.isEmpty()) {
        result.path = AddTrailingSlash(result.path) + steps.join(u'/');
        if (rest.endsWith(u'/'))
            result.path += u'/';
    }
    return result;
}

QString LinuxPath(const QString &text)
{
    const QString path = ResolveDrivePath(text).path;
    return path.isEmpty() ? text : path;
}
