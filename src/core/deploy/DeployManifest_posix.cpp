/*
 * Stores and reloads the record of a project's last deploy as one checksummed binary file per
 * project. WriteManifest builds the whole body in memory, appends its SHA-1 and swaps the file in;
 * ReadManifest tests the checksum before it parses a single field, then tests version and project
 * path. Writer and reader must stream the fields in the same order and types, and a change to
 * either needs a new ManifestVersion.
 */
#include "DeployManifest.h"

#include "core/system/SystemPaths.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

const QByteArray magic = QByteArrayLiteral("ZWDM");
constexpr int checksumSize = 20;

QByteArray absoluteProjectPath(const QString &projectPath)
{
    return QFileInfo(projectPath).absoluteFilePath().toUtf8();
}

} // namespace

QString ManifestPath(const QString &projectPath)
{
    const QString base = UserStateDirectory();
    if (base.isEmpty() || projectPath.isEmpty())
        return {};
    // Hashing the absolute path gives a file name of 40 hex digits whatever the project path
    // contains, and a relative spelling leads to the same manifest as the absolute one.
    const QByteArray key =
        QCryptographicHash::hash(absoluteProjectPath(projectPath), QCryptographicHash::Sha1);
    return base + QStringLiteral("/zielwerk/manifests/") + QString::fromLatin1(key.toHex());
}

ManifestLoad ReadManifest(const QString &projectPath, DeployManifest *manifest)
{
    *manifest = {};
    const QString path = ManifestPath(projectPath);
    QFile file(path);
    if (path.isEmpty() || !file.exists())
        return ManifestLoad::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return ManifestLoad::Damaged;
    const QByteArray bytes = file.readAll();
    // Anything below 24 bytes (4 of magic, 20 of checksum) is rejected first, since cutting the
    // checksum off below needs that length.
    if (bytes.size() < magic.size() + checksumSize || !bytes.startsWith(magic))
        return ManifestLoad::Damaged;
    const QByteArray body = bytes.first(bytes.size() - checksumSize);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha1) != bytes.last(checksumSize))
        return ManifestLoad::Damaged;
    QDataStream in(body);
    in.skipRawData(int(magic.size()));
    quint32 version = 0;
    QByteArray project;
    quint32 count = 0;
    in >> version >> project >> count;
    // The path is compared as well, so a manifest of another project that shares the file name is
    // not taken for this one.
    if (version != ManifestVersion || project != absoluteProjectPath(projectPath))
        return ManifestLoad::Damaged;
    DeployManifest result;
    // The count comes from the file. Data that ends early turns the stream status bad, which ends
    // the loop before the count is used up.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        FileState entry;
        in >> entry.path >> entry.device >> entry.inode >> entry.size >> entry.modified >>
            entry.changed;
        result.files.append(entry);
    }
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QByteArray directory;
        in >> directory;
        result.directories.append(directory);
    }
    // Bytes left over after the last directory count as damage too. The caller's manifest is
    // filled only past this point and stays empty on every earlier return.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return ManifestLoad::Damaged;
    *manifest = result;
    return ManifestLoad::Loaded;
}

bool WriteManifest(const QString &projectPath, const DeployManifest &manifest, QString *error)
{
    const QString path = ManifestPath(projectPath);
    if (path.isEmpty()) {
        *error = QStringLiteral("kein Verzeichnis für den Zustand bekannt");
        return false;
    }
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.writeRawData(magic.constData(), int(magic.size()));
        out << ManifestVersion << absoluteProjectPath(projectPath)
            << quint32(manifest.files.size());
        for (const FileState &entry : manifest.files)
            out << entry.path << entry.device << entry.inode << entry.size << entry.modified
                << entry.changed;
        out << quint32(manifest.directories.size());
        for (const QByteArray &directory : manifest.directories)
            out << directory;
    }
    // A directory that could not be made shows up as a failed open below.
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile writes to a temporary file and renames it in commit, so a failure on the way
    // leaves the previous manifest as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() ||
        file.write(QCryptographicHash::hash(body, QCryptographicHash::Sha1)) != checksumSize ||
        !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool ReadFileState(const QByteArray &path, FileState *state)
{
    struct stat status;
    if (::lstat(path.constData(), &status) != 0)
        return false;
    *state = FileState::of(path, status);
    return true;
}
