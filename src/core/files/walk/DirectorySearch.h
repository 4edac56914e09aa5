#pragma once

#include "core/system/FileDescriptor.h"
#include "core/system/FileIdentity.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <dirent.h>

// Directory search for the tree walks. Names are the bytes the file system
// holds (not necessarily UTF-8). A link counts as what it points to;
// directories carry their identity so that a walk can tell a link back to an
// ancestor (a loop) from another way to a directory.
using DirectoryId = FileIdentity;

struct DirectoryEntry
{
    QByteArray name;
    bool isDirectory = false;
    DirectoryId id; // only for directories
};

struct DirectoryListing
{
    DirectoryId id;
    QList<DirectoryEntry> entries; // sorted by name; "." and ".." are no entries
};

// Reads all entries of path at once, so a walk that writes into the tree while
// it goes sees the tree as it was. False when path is no readable directory or
// its read fails before the end; error then receives the error code.
bool ReadDirectory(const QByteArray &path, DirectoryListing *listing, int *error = nullptr);
// The same for the directory name, looked up from the open directory parent
// (AT_FDCWD: name is a path), so that a walk reaches depths whose whole path
// the system would refuse; handle receives the directory, open for looking
// up its entries.
bool ReadDirectoryAt(int parent, const QByteArray &name, DirectoryListing *listing, int *error,
                     FileDescriptor *handle);

// True when path names a directory, or a link to one; id receives its identity.
bool StatDirectory(const QByteArray &path, DirectoryId *id = nullptr);
// True when path names a directory or a link to one.
bool IsDirectory(const QString &path);

// The call that yields the next entry of an open directory: readdir, unless a
// test puts a failing one in its place. Returns the one it replaces.
using DirectoryEntryReader = dirent *(*)(DIR *);
DirectoryEntryReader SetDirectoryEntryReader(DirectoryEntryReader reader);
