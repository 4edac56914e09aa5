#pragma once

#include "core/files/copy/SingleFileCopy.h"

#include <QString>

class CopyPipeline;

// Copies every file of sourceDir that matches pattern into targetDir, and with
// withSubDirs the same through all sub-directories (TreeWalk.h tells which),
// as SingleFileCopy.h promises for one file; file names found in a tree are
// carried as the file system's bytes. A target directory comes into being
// only when a file is copied into it. Goes on after a failed copy; a
// directory that cannot be read to its end counts as one. True when every
// copy succeeded, also when nothing matched. Up to jobs files are copied at
// once; each is told (ReportCopiedFile) in the order of the walk all the
// same, and every one is done on return; a full disk fails the files that
// one at a time would fail (releaseSpace as for CopySingleFile).
bool CopyTree(const QString &sourceDir, const QString &pattern, const QString &targetDir,
              bool withSubDirs, const QString &destinationDirectory = {}, int jobs = 1,
              const SpaceRelease &releaseSpace = {});
// The same on the workers of pipeline, all of them.
bool CopyTree(const QString &sourceDir, const QString &pattern, const QString &targetDir,
              bool withSubDirs, const QString &destinationDirectory, CopyPipeline &pipeline,
              const SpaceRelease &releaseSpace);
