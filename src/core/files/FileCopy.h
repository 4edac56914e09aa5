#pragma once

#include "core/files/FileReplace.h"

#include <QString>

#include <functional>

// Copying of single files and directory trees. Every failed copy is told to
// the user at once in an OK box with the system's error text; callers only see
// the result. Paths use "/" and are taken as they stand; file names found in a
// tree are carried as the file system's bytes.
//
// A target that already holds the source's content is not written again
// (only its permission bits and time are set where they differ); the end
// state and the result are those of a full copy (FileReplace.h).

// Copies source to target, replacing an existing target as one step, and
// creates target's missing directories.
bool CopySingleFile(const QString &source, const QString &target);

// Copies every file of sourceDir that matches pattern into targetDir, and with
// withSubDirs the same through all sub-directories (TreeWalk.h tells which).
// A target directory comes into being only when a file is copied into it. Goes
// on after a failed copy; a directory that cannot be read to its end counts as
// one. True when every copy succeeded, also when nothing matched.
bool CopyTree(const QString &sourceDir, const QString &pattern, const QString &targetDir,
              bool withSubDirs);

// What the walk of a tree copy does with each file it comes to (error 0), or
// with a directory it cannot read to its end (error set; source is that
// directory plus the pattern); false counts as a failure.
using TreeFileAction =
    std::function<bool(const FilePlace &source, const FilePlace &target, int error)>;

// Goes through the files that CopyTree copies, in the same order, handing
// each to action instead. True when action never returned false and no
// directory was refused.
bool WalkTreeCopy(const QString &sourceDir, const QString &pattern, const QString &targetDir,
                  bool withSubDirs, const TreeFileAction &action);
