#pragma once

#include "core/files/walk/DirectorySearch.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// Walks over directory trees. Entries come in name order; directories whose
// names begin with "." are not entered, nor a directory already on the walk's
// current path (a link back to an ancestor); every other way to a directory,
// also several links to one, is walked under its own name.

// Called with a path and the data given to the walk.
using TreeCallback = std::function<void(const QString &path, const QString &data)>;

// Hands every file of directory, then depth first those of its sub-directories,
// to onFile as AddTrailingSlash(dir) + name. onDirectory gets directory once and
// every sub-directory twice: before its walk and inside it, after its files.
// The UI processes pending events after each entry of a directory that has
// sub-directories. Returns the number of directories walked, directory
// included; one that does not exist or cannot be read to its end counts,
// holds nothing and is reported in a box.
int EnumerateTree(const QString &directory, const QString &data, const TreeCallback &onFile,
                  const TreeCallback &onDirectory);

// File-search pattern: "*" is any run of characters, "?" exactly one, and
// "*.*" every name, with or without a dot. Case-sensitive.
bool MatchesPattern(const QString &name, const QString &pattern);
// The same for a name as the file system holds it.
bool MatchesPattern(const QByteArray &name, const QString &pattern);
// True when name holds "*" or "?", and so stands for a set of files.
bool HoldsWildcard(const QString &name);

// The way of one walk down the tree: which directories it stands in, and how
// often it entered each one. Links can multiply a tree without a loop (two
// links to a directory that holds two links to the next ...); a directory is
// therefore entered at most maxWays times in one walk, and the first refused
// way is reported (line and box), so that nothing is left out silently.
class WalkPath
{
public:
    static constexpr int maxWays = 100;
    enum class Step
    {
        Enter,
        Pass,    // a file, a hidden directory or a link back to an ancestor
        Refused, // one way too many to that directory; reported
    };

    // True for a directory that is not hidden and not on the current path.
    bool mayEnter(const DirectoryEntry &entry) const;
    // Whether the walk enters entry of the directory it stands in; path is the
    // entry's path as the report shows it. With fault, the refusal to be
    // reported is put there instead.
    Step check(const DirectoryEntry &entry, const QByteArray &path, QString *fault = nullptr);
    void enter(const DirectoryId &id);
    void leave() { m_path.removeLast(); }

private:
    QList<DirectoryId> m_path;
    QHash<DirectoryId, int> m_ways;
};
