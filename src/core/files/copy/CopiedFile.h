#pragma once

#include "core/files/copy/FileReplace.h"
#include "core/files/target/FilePlace.h"

#include <QByteArray>
#include <QString>

// What became of one file a copy came to, or of a directory it could not
// read to its end (source: that directory plus the pattern). The copies
// themselves tell nobody: each outcome goes back to the caller in the order
// of the walk, and ReportCopiedFile tells the user (a failed copy in an OK
// box with the system's error text) and the run watcher.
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
// Shows it.
void ReportLinkFault(const QString &link);

// Tells the user and the run watcher what became of file and notes a placed
// target (PlacedFiles). False for a failure.
bool ReportCopiedFile(const CopiedFile &file);

// The size of a file the copy did not get to open, for the counts.
qint64 SourceSize(const FilePlace &file);

// Copies source to target (ReplaceFileWithCopy) into file: its error, and
// the source's size as the copy saw it. Runs on any thread, tells nobody.
void CopyInto(const FilePlace &source, const FilePlace &target, CopiedFile *file);
// As CopyInto, for the outcome error of a copy made otherwise.
void NoteOutcome(int error, const FilePlace &source, CopiedFile *file);

// A copy that found no room: the disk is full, or the user's quota.
bool IsSpaceError(int error);
