#pragma once

#include "core/files/placed/FileState.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the last deploy of a project left in its targets: each file it put in
// place or found equal with the state it left the file in and whether a
// deploy of the project wrote it, and the directories deploys created. Kept
// per project (by the project file's absolute path) in the user's state
// directory, made for the user alone, replaced whole by a rename.
//
// Layout, integers big-endian, a byte string being a u32 length and its bytes:
//   "ZWDM"            4 bytes
//   version           u32, ManifestVersion
//   project path      byte string (UTF-8), to tell two paths of one hash apart
//   file count        u32, then per file:
//     path            byte string (the file system's bytes)
//     device, inode   u64, u64
//     size            i64
//     modified        i64, nanoseconds since 1970
//     changed         i64, nanoseconds since 1970 (status change)
//     written         u8, 1 when a deploy of the project wrote the file, else
//                     0 (not in version 1, whose files count as not written:
//                     that version kept no such mark)
//   directory count   u32, then per directory its path as a byte string
//   check sum         20 bytes, SHA-1 of everything before it
//
// Every path is absolute and plain (IsPlainAbsolutePath): a manifest with any
// other is damaged. Writing leaves out the paths that still hold a ".." step
// (the copies note their targets read below their destination), which lie
// outside every destination and could never be removed.

inline constexpr quint32 ManifestVersion = 2;

struct DeployManifest
{
    QList<FileState> files;
    QList<QByteArray> directories;
};

enum class ManifestLoad
{
    Loaded,
    Missing,
    Damaged
};

// UserStateDirectory()/zielwerk/manifests plus a name
// made from projectPath; empty when no state directory is known.
QString ManifestPath(const QString &projectPath);
// Reads it as ReadOwnFile (OwnFiles.h) reads: anything but a regular file of
// at most MaxOwnFileSize bytes is damaged.
ManifestLoad ReadManifest(const QString &projectPath, DeployManifest *manifest);
bool WriteManifest(const QString &projectPath, const DeployManifest &manifest, QString *error);
// The state of the file at path, not following a final link; false when it
// is not there.
bool ReadFileState(const QByteArray &path, FileState *state);
