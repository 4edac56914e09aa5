#pragma once

#include "core/files/copy/CopiedFile.h"
#include "core/system/FileDescriptor.h"
#include "core/system/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The copy of a single-file entry. Paths use "/" and are taken as they
// stand. A target that already holds the source's content is not written
// again (only its permission bits and time are set where they differ); the
// end state and the result are those of a full copy (FileReplace.h).
//
// Nothing is written outside the destination directory: below it, a
// directory of the target path that is a symbolic link is not followed but
// reported (line and box) as a fault of the files that would go through it;
// the link and what it points to stay as they are, and no directory is made
// through it. The destination directory itself may be a link. What lies
// below it is what the texts of both read as lying below (ReadLexically:
// "d/a/../b" is d/b); a target that does not lie below it is taken as it
// stands.

// Drops the copies written ahead for later entries (PrepareSingleFile), as
// they hold room on the disk; true when there were any.
using SpaceRelease = std::function<bool()>;

// Copies source to target, replacing an existing target as one step, and
// creates target's missing directories. destinationDirectory, when target
// lies below it, is where links stop being followed; empty: target's own
// directory. prepared, when PrepareSingleFile gave it for the same three, is
// the copy written ahead (FileReplace.h). A copy that finds the disk full is
// tried once more after releaseSpace, as one at a time the room would have
// been free. targetDirectory, when given, is target's directory as
// OpenTargetDirectory opened it for destinationDirectory: the copy goes there.
class PreparedSingleFile;
bool CopySingleFile(const QString &source, const QString &target,
                    const QString &destinationDirectory = {},
                    PreparedSingleFile *prepared = nullptr, const SpaceRelease &releaseSpace = {},
                    const std::shared_ptr<const FileDescriptor> &targetDirectory = {});

// Writes CopySingleFile's copy ahead of its turn, on any thread, where the
// target is missing (PrepareCopy): nothing in the target changes before
// CopySingleFile takes it. Null when there is nothing to prepare.
// targetDirectory as for CopySingleFile.
std::shared_ptr<PreparedSingleFile>
PrepareSingleFile(const QString &source, const QString &target, const QString &destinationDirectory,
                  const std::shared_ptr<const FileDescriptor> &targetDirectory = {});

// The path CopySingleFile writes target at (for destinationDirectory as
// there), without writing anything; nullopt when a link is in its way, which
// is then reported as the copy reports it (line and box) and named in link.
std::optional<QByteArray> SingleFileWay(const QString &target, const QString &destinationDirectory,
                                        QString *link);

// Gives the copy PrepareSingleFile wrote the target's name before its turn
// (NameAhead): the caller vouches that no entry before it reads or writes a
// file of that name. False when it stays unnamed.
bool NameSingleFileAhead(PreparedSingleFile &prepared);

// Which file the copy PrepareSingleFile wrote read (PreparedSource), whether
// its source is a link, and which file it is once named ahead (NamedAheadCopy).
FileIdentity SourceReadAhead(const PreparedSingleFile &prepared);
bool SourceReadThroughLink(const PreparedSingleFile &prepared);
FileIdentity NamedAheadIdentity(const PreparedSingleFile &prepared);
