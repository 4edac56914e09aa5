/*
 * Records how the copy of one file ended and later tells the user and the run watcher about it.
 * CopyInto runs the copy and passes its error to NoteOutcome, which adds the byte count;
 * ReportCopiedFile then works from that filled record alone. Its result is true only for a copy
 * without an error.
 */
#include "core/files/copy/CopiedFile.h"

#include "core/files/placed/PlacedFiles.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

void reportCopyFault(const QString &source, const QString &target, int error)
{
    // One arg call fills all three places in a single pass, so a "%2" inside a file name stays as
    // it is.
    ShowOkBox(QStringLiteral("Beim Kopieren der Datei \"%1\" nach \"%2\" ist ein Fehler "
                             "aufgetreten (%3).")
                  .arg(source, target, CopyErrorText(error)));
}

} // namespace

QString LinkFaultText(const QString &link)
{
    return QStringLiteral("Im Ziel ist \"%1\" ein Verweis und kein Verzeichnis; durch ihn wird "
                          "nicht geschrieben.")
        .arg(link);
}

void ReportLinkFault(const QString &link)
{
    ReportFault(LinkFaultText(link));
}

bool ReportCopiedFile(const CopiedFile &file)
{
    RunWatcher &watcher = CurrentRunWatcher();
    switch (file.kind) {
    case CopiedFile::Kind::UnreadableDirectory:
        reportCopyFault(file.source, file.target, file.error);
        return false;
    case CopiedFile::Kind::RefusedWay:
        if (!file.fault.isEmpty())
            ReportFault(file.fault);
        return false;
    case CopiedFile::Kind::BehindLink:
        if (file.firstAtLink)
            ReportLinkFault(file.link);
        // Unlike the box, this runs for each file behind the link, so the watcher counts them all
        // as failed.
        watcher.fileStarted(file.source);
        watcher.fileFinished(file.source, file.target, CopyOutcome::Failed, file.bytes,
                             LinkFaultText(file.link));
        return false;
    case CopiedFile::Kind::Copy:
        break;
    }
    watcher.fileStarted(file.source);
    if (file.error != 0) {
        reportCopyFault(file.source, file.target, file.error);
        watcher.fileFinished(file.source, file.target, CopyOutcome::Failed, file.bytes,
                             CopyErrorText(file.error));
        return false;
    }
    const TargetState found = file.copy.found;
    // Equal and Adjusted targets are noted too, but with false, as their contents were not
    // written.
    PlacedFiles::notePlaced(file.targetPath, file.copy.left,
                            found == TargetState::New || found == TargetState::Changed);
    const CopyOutcome outcome = found == TargetState::Equal      ? CopyOutcome::Equal
                                : found == TargetState::Adjusted ? CopyOutcome::Adjusted
                                                                 : CopyOutcome::Copied;
    watcher.fileFinished(file.source, file.target, outcome, file.bytes, {});
    return true;
}

qint64 SourceSize(const FilePlace &file)
{
    struct stat st;
    // Flags of 0 follow a link, so the size is that of the file it leads to.
    return ::fstatat(file.directory, file.name.constData(), &st, 0) == 0 && S_ISREG(st.st_mode)
               ? qint64(st.st_size)
               : 0;
}

void NoteOutcome(int error, const FilePlace &source, CopiedFile *file)
{
    file->error = error;
    // Only a negative size leads to a fresh lookup; 0 is a valid size and is kept.
    file->bytes = file->copy.sourceSize < 0 ? SourceSize(source) : file->copy.sourceSize;
}

void CopyInto(const FilePlace &source, const FilePlace &target, CopiedFile *file)
{
    // The copy has returned before NoteOutcome starts, so file->copy is already filled when its
    // sourceSize is read.
    NoteOutcome(ReplaceFileWithCopy(source, target, &file->copy), source, file);
}

bool IsSpaceError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}
