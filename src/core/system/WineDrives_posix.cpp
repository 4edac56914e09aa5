#include "WineDrives.h"

#include "SystemPaths.h"
#include "WinePrefix.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <array>
#include <optional>
#include <sys/stat.h>

namespace {

QString driveEntry(const QString &prefix, QChar letter)
{
    return prefix + QStringLiteral("/dosdevices/") + letter.toLower() + u':';
}

// Where the drive's entry in dosdevices/ leads, without trailing separators
// (the root stays "/"); nullopt where there is none.
std::optional<QString> driveDirectory(const QString &prefix, QChar letter)
{
    const QString entry = driveEntry(prefix, letter);
    const QFileInfo info(entry);
    // symLinkTarget reads a relative target from the link's directory; a
    // link to nowhere is still the drive, as Wine takes it.
    if (info.isSymLink())
        return WithoutTrailingSlashes(info.symLinkTarget());
    if (info.isDir())
        return entry;
    return std::nullopt;
}

// Device and inode: Wine knows a drive by them, whatever the way to it.
struct DirectoryIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const DirectoryIdentity &, const DirectoryIdentity &) = default;
};

std::optional<DirectoryIdentity> directoryIdentity(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return DirectoryIdentity{st.st_dev, st.st_ino};
}

constexpr int driveCount = 26;
using DriveIdentities = std::array<std::optional<DirectoryIdentity>, driveCount>;

// The directories the prefix's drives lead to, A: first.
DriveIdentities driveIdentities()
{
    DriveIdentities drives;
    const QString prefix = WinePrefixPath();
    if (!IsWinePrefix(prefix))
        return drives;
    for (int drive = 0; drive < driveCount; ++drive)
        drives[drive] =
            directoryIdentity(QFile::encodeName(driveEntry(prefix, QChar(u'a' + drive))));
    return drives;
}

// The letter of the first drive that leads to directory, or nullopt.
std::optional<char16_t> driveOf(const DriveIdentities &drives, const QByteArray &directory)
{
    const std::optional<DirectoryIdentity> identity = directoryIdentity(directory);
    if (!identity)
        return std::nullopt;
    for (int drive = 0; drive < driveCount; ++drive) {
        if (drives[drive] == identity)
            return char16_t(u'A' + drive);
    }
    return std::nullopt;
}

// head and the steps from first on, each after a backslash; one more after
// the last where the Linux path ends in a separator, or nothing follows head
// (the root of a drive is "C:\", never "C:").
QString windowsForm(QString head, const QByteArrayList &steps, qsizetype first, bool separatorLast)
{
    for (qsizetype step = first; step < steps.size(); ++step)
        head += u'\\' + QFile::decodeName(steps.at(step));
    if (separatorLast || first == steps.size())
        head += u'\\';
    return head;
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

QString WindowsPath(const QString &linuxPath)
{
    if (!linuxPath.startsWith(u'/'))
        return linuxPath;
    const QByteArrayList steps = ReadLexically(QFile::encodeName(linuxPath)).steps;
    const bool separatorLast = linuxPath.endsWith(u'/');
    const DriveIdentities drives = driveIdentities();
    // As Wine does: the path, then each directory above it; steps that do
    // not exist yet are no drive's.
    for (qsizetype depth = steps.size(); depth >= 0; --depth) {
        const QByteArray directory = '/' + steps.first(depth).join('/');
        if (const std::optional<char16_t> letter = driveOf(drives, directory))
            return windowsForm(QString(QChar(*letter)) + u':', steps, depth, separatorLast);
    }
    return windowsForm(QStringLiteral("\\\\?\\unix"), steps, 0, separatorLast);
}
