/*
 * Stores one project's manifest under a name hashed from its absolute path and reads it back.
 * Writing serialises plain paths with QDataStream and appends a hash of the bytes; reading checks
 * size, mark, hash, version and project before it takes any record. Both directions must keep the
 * same field order and widths, and a changed layout needs a new version number.
 */
#include "DeployManifest.h"

#include "core/system/OwnFiles.h"
#include "core/system/SystemError.h"
#include "core/system/SystemPaths.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sys/stat.h>

namespace {

const QByteArray magic = QByteArrayLiteral("ZWDM");
constexpr int checksumSize = 20;

QByteArray absoluteProjectPath(const QString &projectPath)
{
    // absoluteFilePath resolves no symbolic links, so one project file opened through two paths
    // has two manifests.
    return QFileInfo(projectPath).absoluteFilePath().toUtf8();
}

// The manifest without the paths it cannot keep: those with a ".." step
// (the user's own way out of a destination directory) could never be removed.
DeployManifest withPlainPaths(const DeployManifest &manifest)
{
    DeployManifest plain;
    std::copy_if(manifest.files.cbegin(), manifest.files.cend(), std::back_inserter(plain.files),
                 [](const FileState &file) { return IsPlainAbsolutePath(file.path); });
    std::copy_if(manifest.directories.cbegin(), manifest.directories.cend(),
                 std::back_inserter(plain.directories), IsPlainAbsolutePath);
    return plain;
}

} // namespace

QString ManifestPath(const QString &projectPath)
{
    const QString base = UserStateDirectory();
    if (base.isEmpty() || projectPath.isEmpty())
        return {};
    const QByteArray key =
        QCryptographicHash::hash(absoluteProjectPath(projectPath), QCryptographicHash::Sha1);
    return base + QStringLiteral("/zielwerk/manifests/") + QString::fromLatin1(key.toHex());
}

ManifestLoad ReadManifest(const QString &projectPath, DeployManifest *manifest)
{
    *manifest = {};
    const QString path = ManifestPath(projectPath);
    if (path.isEmpty())
        return ManifestLoad::Missing;
    QByteArray bytes;
    const int error = ReadOwnFile(QFile::encodeName(path), &bytes);
    // Only a file that is not there counts as missing; every other read error is treated as
    // damage.
    if (error == ENOENT)
        return ManifestLoad::Missing;
    // The shortest accepted file has 4 + 20 = 24 bytes. The size has to be tested first, because
    // first() and last() below need that many bytes.
    if (error != 0 || bytes.size() < magic.size() + checksumSize || !bytes.startsWith(magic))
        return ManifestLoad::Damaged;
    const QByteArray body = bytes.first(bytes.size() - checksumSize);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha1) != bytes.last(checksumSize))
        return ManifestLoad::Damaged;
    QDataStream in(body);
    // The mark was written raw, without a length before it, so it is skipped raw as well.
    in.skipRawData(int(magic.size()));
    quint32 version = 0;
    QByteArray project;
    quint32 count = 0;
    in >> version >> project >> count;
    // The stored path is compared too, so a file found under this name but made for another
    // project is not used.
    if ((version != 1 && version != ManifestVersion) || project != absoluteProjectPath(projectPath))
        return ManifestLoad::Damaged;
    DeployManifest result;
    bool plain = true;
    // The count comes from the file; the status test ends the loop at the first failed read,
    // however large the count is.
    for (quint32 i = 0; i < count && plain && in.status() == QDataStream::Ok; ++i) {
        FileState entry;
        quint8 written = 0;
        in >> entry.path >> entry.device >> entry.inode >> entry.size >> entry.modified >>
            entry.changed;
        // Version 1 has no such byte. Reading one would shift every later field, so written stays
        // 0 there.
        if (version >= 2)
            in >> written;
        entry.written = written == 1;
        plain = IsPlainAbsolutePath(entry.path) && written <= 1;
        result.files.append(entry);
    }
    in >> count;
    for (quint32 i = 0; i < count && plain && in.status() == QDataStream::Ok; ++i) {
        QByteArray directory;
        in >> directory;
        plain = IsPlainAbsolutePath(directory);
        result.directories.append(directory);
    }
    // Bytes left over after the last directory also mean damage. The caller's manifest is filled
    // only past this test and otherwise stays empty.
    if (!plain || in.status() != QDataStream::Ok || !in.atEnd())
        return ManifestLoad::Damaged;
    *manifest = result;
    return ManifestLoad::Loaded;
}

bool WriteManifest(const QString &projectPath, const DeployManifest &manifest, QString *error)
{
    const QString path = ManifestPath(projectPath);
    if (path.isEmpty()) {
        *error = QStringLiteral("kein Verzeichnis für den Zustand: %1")
                     .arg(NoUserDirectoryReason("XDG_STATE_HOME"));
        return false;
    }
    QByteArray body;
    {
        const DeployManifest plain = withPlainPaths(manifest);
        // The stream lives in its own block, so it is finished with body before the hash is
        // appended.
        QDataStream out(&body, QIODevice::WriteOnly);
        out.writeRawData(magic.constData(), int(magic.size()));
        out << ManifestVersion << absoluteProjectPath(projectPath) << quint32(plain.files.size());
        for (const FileState &entry : plain.files)
            out << entry.path << entry.device << entry.inode << entry.size << entry.modified
                << entry.changed << quint8(entry.written ? 1 : 0);
        out << quint32(plain.directories.size());
        for (const QByteArray &directory : plain.directories)
            out << directory;
    }
    body += QCryptographicHash::hash(body, QCryptographicHash::Sha1);
    const QByteArray file = QFile::encodeName(path);
    // The final slash stays with the directory: "/x/y" splits into "/x/" and "y".
    const QByteArray directory = file.left(file.lastIndexOf('/') + 1);
    if (!MakePrivateDirectory(directory, 2, error))
        return false;
    const int code = WriteOwnFile(directory, file.mid(directory.size()), body);
    if (code != 0)
        *error = SystemErrorText(code);
    return code == 0;
}

bool ReadFileState(const QByteArray &path, FileState *state)
{
    struct stat status;
    // Any lstat error gives false, not just a file that is gone.
    if (::lstat(path.constData(), &status) != 0)
        return false;
    *state = FileState::of(path, status);
    return true;
}
