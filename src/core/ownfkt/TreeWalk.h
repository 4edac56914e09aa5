#pragma once

#include "core/ownfkt/DirectorySearch.h"

#include <QSet>
#include <QString>

#include <functional>

// Walks over directory trees. Entries come in name order; directories whose
// names begin with "." are not entered, and no walk enters a directory twice,
// whatever links there are.

// Called with a path and the data given to the walk.
using TreeCallback = std::function<void(const QString &path, const QString &data)>;

// Hands every file of directory, then depth first those of its sub-directories,
// to onFile as AddBackslash(dir) + name. onDirectory gets directory once and
// every sub-directory twice: before its walk and inside it, after its files.
// The UI processes pending events after each entry of a directory that has
// sub-directories. Returns the number of directories walked, directory
// included; one that does not exist or cannot be read counts and holds nothing.
int EnumerateTree(const QString &directory, const QString &data, const TreeCallback &onFile,
                  const TreeCallback &onDirectory);

// File-search pattern: "*" is any run of characters, "?" exactly one, and
// "*.*" every name, with or without a dot. Case-sensitive.
bool MatchesPattern(const QString &name, const QString &pattern);
// True when name holds "*" or "?", and so stands for a set of files.
bool HoldsWildcard(const QString &name);

// True for an entry that a walk enters: a directory not hidden by a leading
// "." and not entered before.
bool IsWalkedDirectory(const DirectoryEntry &entry, const QSet<DirectoryId> &visited);
