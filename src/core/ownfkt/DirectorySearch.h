#pragma once

#include <QList>
#include <QString>

// Directory search for the tree walks. A link counts as what it points to;
// directories carry their identity so that a walk can refuse to enter one twice
// (links may form loops or reach the same directory by two roads).
struct DirectoryId
{
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const DirectoryId &, const DirectoryId &) = default;
};
size_t qHash(const DirectoryId &id, size_t seed = 0) noexcept;

struct DirectoryEntry
{
    QString name;
    bool isDirectory = false;
    DirectoryId id; // only for directories
};

struct DirectoryListing
{
    DirectoryId id;
    QList<DirectoryEntry> entries; // sorted by name; "." and ".." are no entries
};

// Reads all entries of path at once, so a walk that writes into the tree while
// it goes sees the tree as it was. False when path is no readable directory;
// error then receives the system's text.
bool ReadDirectory(const QString &path, DirectoryListing *listing, QString *error = nullptr);

// True when path names a directory, or a link to one; id receives its identity.
bool StatDirectory(const QString &path, DirectoryId *id = nullptr);
// True when path names a directory or a link to one.
bool IsDirectory(const QString &path);
