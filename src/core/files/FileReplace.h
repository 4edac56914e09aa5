#pragma once

#include "core/files/FileCompare.h"

#include <QByteArray>

#include <fcntl.h>

// A file named by its whole path (for the record and the messages) and, where
// the caller holds its directory open, by that directory and its name: looked
// up from there, the name costs one step instead of the whole path.
struct FilePlace
{
    explicit FilePlace(const QByteArray &wholePath) : path(wholePath), name(wholePath) {}
    FilePlace(const QByteArray &wholePath, int openDirectory, const QByteArray &entryName)
        : path(wholePath), directory(openDirectory), name(entryName)
    {
    }

    QByteArray path;
    int directory = AT_FDCWD; // AT_FDCWD: name is path
    QByteArray name;
};

// A handle that names the directory at path (the working directory when
// empty) for the directory of a FilePlace; -1 with errno set on failure.
int OpenDirectoryHandle(const QByteArray &path);

// Copies source over target in one step: the data goes through the kernel
// (reflink, else copy_file_range, else read/write) into a temporary file in
// target's directory, which then takes target's place. Missing directories of
// target are created. A failed copy leaves the old target (or none) and no
// temporary file. Permission bits and modification time come along; nothing is
// synced to disk. Returns 0 or the error code.
//
// A regular file at target that already holds the source's contents (the
// copy record vouches for it, or both are read and compared) is kept; only
// bits and time are set where they differ. It fails as the full copy would
// where that copy could not replace it (a directory without write permission).
// found, when given, tells what the copy met: New or Changed (written),
// Adjusted (only bits or time set) or Equal (nothing done).
int ReplaceFileWithCopy(const FilePlace &source, const FilePlace &target,
                        TargetState *found = nullptr);
