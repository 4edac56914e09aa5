#pragma once

#include <QByteArray>
#include <QString>

// The files the program keeps for itself in the user's cache and state
// directories (copy records, manifests): made for the user alone, each
// replaced whole, and read only the guarded way, since anything may have
// been put in their place.

// The most such a file may hold: a bigger one is not read.
inline constexpr qint64 MaxOwnFileSize = qint64(256) << 20;

// Reads the file at path whole. Only a regular file of at most MaxOwnFileSize
// bytes qualifies, opened without following a link and without waiting (a
// FIFO put in its place would block the open, a link to /dev/zero never
// end). Returns 0, ENOENT when nothing is there, or another error code (ELOOP
// for a link, EINVAL for anything but a regular file, EFBIG for one too big,
// EIO for one shorter than it said).
int ReadOwnFile(const QByteArray &path, QByteArray *data);

// Creates directory (ending in '/') and its missing parents for this user
// alone (mode 0700); tightens the last ownSteps of them, the program's own,
// where an earlier version made them open to others. Returns 0, or why
// directory is no directory afterwards: the error of the first step that
// could not be made (a read-only home: EACCES, not the ENOENT of the steps
// below it), with that step in *unmade where given, else the error of
// directory itself.
int MakePrivateDirectory(const QByteArray &directory, int ownSteps, QByteArray *unmade = nullptr);
// The same, with what failed as a status line quotes it in error: the
// directory that could not be made and the system's reason.
bool MakePrivateDirectory(const QByteArray &directory, int ownSteps, QString *error);

// Writes bytes as the file name in directory (ending in '/'): under a
// temporary name beginning ".neu-" (mode 0600), then renamed into place, so
// a reader finds the old file or the new one whole, and a link in its place
// is replaced, not followed. Returns 0 or the error code.
int WriteOwnFile(const QByteArray &directory, const QByteArray &name, const QByteArray &bytes);
