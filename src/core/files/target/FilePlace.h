#pragma once

#include "core/files/target/DirectoryMaker.h"

#include <QByteArray>

#include <fcntl.h>

// A file named by its whole path (for the record and the messages) and, where
// the caller holds its directory open, by that directory and its name: looked
// up from there, the name costs one step instead of the whole path, and a
// path longer than the system's limit can still be reached.
struct FilePlace
{
    explicit FilePlace(const QByteArray &wholePath) : path(wholePath), name(wholePath) {}
    FilePlace(const QByteArray &wholePath, int openDirectory, const QByteArray &entryName)
        : path(wholePath), directory(openDirectory), name(entryName)
    {
    }
    FilePlace(const QByteArray &wholePath, DirectoryMaker *missingDirectory,
              const QByteArray &entryName)
        : path(wholePath), name(entryName), maker(missingDirectory)
    {
    }

    QByteArray path;
    int directory = AT_FDCWD; // AT_FDCWD: name is path
    QByteArray name;
    DirectoryMaker *maker = nullptr; // set: the directory is missing, made on demand
};

// A handle that names the directory at path (the working directory when
// empty) for the directory of a FilePlace; -1 with errno set on failure.
int OpenDirectoryHandle(const QByteArray &path);
