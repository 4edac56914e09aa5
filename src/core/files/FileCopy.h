#pragma once

#include "core/files/FileReplace.h"
#include "core/system/FileDescriptor.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Copying of single files and directory trees. The copies themselves tell
// nobody: each file's outcome (CopiedFile) goes back to the caller in the
// order of the walk, and ReportCopiedFile tells the user (a failed copy in an
// OK box with the system's error text) and the run watcher. Paths use "/" and are taken as they
// stand; file names found in a tree are carried as the file system's bytes.
//
// A target that already holds the source's content is not written again
// (only its permission bits and time are set where they differ); the end
// state and the result are those of a full copy (FileReplace.h).
//
// Nothing is written outside the destination directory: below it, a
// directory of the target path that is a symbolic link is not followed but
// reported (line and box) as a fault of the files that would go through it;
// the link and what it points to stay as they are, and no directory is made
// through it. The destination directory itself may be a link. What lies
// below it is what the texts of both read as lying below (ReadLexically:
// "d/a/../b" is d/b); a target that does not lie below it is taken as it
// stands. Trees are walked and copied relative to open directories, so
// their paths may be longer than the system's limit.

// What became of one file a copy came to, or of a directory it could not
// read to its end (source: that directory plus the pattern).
struct CopiedFile
{
    enum class Kind
    {
        Copy,                // error 0, or why the copy failed
        BehindLink,          // a directory of the target path is a link
        UnreadableDirectory, // error tells why
        RefusedWay,          // one way too many to a directory (TreeWalk.h)
    };
    Kind kind = Kind::Copy;
    QString source; // as shown
    QString target;
    QString link;             // BehindLink: the link in the file's way
    bool firstAtLink = false; // BehindLink: the first file to meet it shows the box
    QString fault;            // RefusedWay: the fault, when it is the first refusal of the way
    int error = 0;
    qint64 bytes = 0; // the source's size, 0 where it could not be read
    QByteArray targetPath;
    CopyResult copy;
};

// The fault of a file whose target lies behind link, as its box and the
// report tell it.
QString LinkFaultText(const QString &link);

// Tells the user and the run watcher what became of file and notes a placed
// target (PlacedFiles). False for a failure.
bool ReportCopiedFile(const CopiedFile &file);

// CopySingleFile and CopyTree report each file (ReportCopiedFile) in the
// order of the walk.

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

// The directory copies into directory go to, opened as they reach it:
// following links down to destinationDirectory, none below it. Null where
// it is missing, a link or behind one, or cannot be opened. Missing levels
// are made as making says: MakeLast only directory itself, in a parent that
// is there; MakeAll every one, each in the one above (the destination
// directory and those above it by their paths). made, when given, tells
// whether this call made directory.
enum class DirectoryMaking
{
    Leave,
    MakeLast,
    MakeAll
};
std::shared_ptr<const FileDescriptor> OpenTargetDirectory(const QString &directory,
                                                          const QString &destinationDirectory,
                                                          DirectoryMaking making,
                                                          bool *made = nullptr);

// Removes the empty directory that OpenTargetDirectory made, reached as it
// was made: never through a link below destinationDirectory.
void RemoveMadeTargetDirectory(const QString &directory, const QString &destinationDirectory);

// The path CopySingleFile writes target at (for destinationDirectory as
// there), without writing anything; nullopt when a link is in its way, which
// is then reported as the copy reports it (line and box) and named in link.
std::optional<QByteArray> SingleFileWay(const QString &target, const QString &destinationDirectory,
                                        QString *link);

// Gives the copy PrepareSingleFile wrote the target's name before its turn
// (NameAhead): the caller vouches that no entry before it reads or writes a
// file of that name. False when it stays unnamed.
bool NameSingleFileAhead(PreparedSingleFile &prepared);

// Copies every file of sourceDir that matches pattern into targetDir, and with
// withSubDirs the same through all sub-directories (TreeWalk.h tells which).
// A target directory comes into being only when a file is copied into it. Goes
// on after a failed copy; a directory that cannot be read to its end counts as
// one. True when every copy succeeded, also when nothing matched. Up to jobs
// files are copied at once; they are told in the order of the walk all the
// same, and every one is done on return; a full disk fails the files that
// one at a time would fail (releaseSpace as for CopySingleFile).
bool CopyTree(const QString &sourceDir, const QString &pattern, const QString &targetDir,
              bool withSubDirs, const QString &destinationDirectory = {}, int jobs = 1,
              const SpaceRelease &releaseSpace = {});

// What the walk of a tree copy does with each file it comes to (error 0), or
// with a directory it cannot read to its end (error set; source is that
// directory plus the pattern), or with a file whose target directory is a
// link (error TargetBehindLink, link naming it; the walk has reported the
// link to the first file that met it); false counts as a failure.
using TreeFileAction = std::function<bool(const FilePlace &source, const FilePlace &target,
                                          int error, const QString &link)>;
constexpr int TargetBehindLink = -3;

// Goes through the files that CopyTree copies, in the same order, handing
// each to action instead. True when action never returned false and no
// directory was refused. A missing target directory comes with the target
// place as its maker (FileReplace.h): only a copy makes it.
bool WalkTreeCopy(const QString &sourceDir, const QString &pattern, const QString &targetDir,
                  bool withSubDirs, const TreeFileAction &action,
                  const QString &destinationDirectory = {});
