/*
 * Copies single files and whole trees and reports failures. CopyTree gives WalkTreeCopy an action,
 * which walkTreeLevel calls with a source and target path for each matching file, and with an
 * error text for a directory it cannot read. The set of visited directories is shared by all
 * levels of one walk. A failure makes the result false but does not stop the walk.
 */
#include "core/ownfkt/FileCopy.h"

#include "core/ownfkt/DirectorySearch.h"
#include "core/ownfkt/FileReplace.h"
#include "core/ownfkt/SystemPaths.h"
#include "core/ownfkt/TreeWalk.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

namespace {

void reportCopyFault(const QString &source, const QString &target, const QString &error)
{
    ShowOkBox(QStringLiteral("Beim Kopieren der Datei \"%1\" nach \"%2\" ist ein Fehler "
                             "aufgetreten (%3).")
                  .arg(source, target, error));
}

bool walkTreeLevel(const QString &sourceDir, const QString &pattern, const QString &targetDir,
                   bool withSubDirs, QSet<DirectoryId> *visited, const TreeFileAction &action)
{
    const QString source = AddBackslash(sourceDir);
    const QString target = AddBackslash(targetDir);
    DirectoryListing listing;
    QString error;
    // A source that cannot be searched would otherwise copy nothing and pass.
    if (!ReadDirectory(source, &listing, &error)) {
        // The action learns of the fault through a non-empty error; source then names the
        // directory with the pattern, not a file.
        action(source + pattern, target, error);
        return false;
    }
    // Noted before going down, so that links further below that lead back here are seen as
    // visited. Nothing is taken out on the way up, so the set covers the whole walk and not just
    // the current path.
    visited->insert(listing.id);
    bool result = true;
    for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
        // The action stands last in the condition: it runs for matching files alone, and its
        // failure leaves the loop going to the next entry.
        if (!entry.isDirectory && MatchesPattern(entry.name, pattern) &&
            !action(source + entry.name, target + entry.name, QString()))
            result = false;
    }
    if (!withSubDirs)
        return result;
    // Sub-directories come after all files of this level. The set is asked anew for each entry,
    // since the walk of an earlier one may have added its directory.
    for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
        if (IsWalkedDirectory(entry, *visited) &&
            !walkTreeLevel(source + entry.name, pattern, target + entry.name, true, visited,
                           action))
            result = false;
    }
    return result;
}

} // namespace

bool CopySingleFile(const QString &source, const QString &target)
{
    RunWatcher &watcher = CurrentRunWatcher();
    // Each fileStarted is followed by one fileFinished for the same source, on success and on
    // failure; a new return in between must keep that pair.
    watcher.fileStarted(source);
    QString error;
    if (ReplaceFileWithCopy(source, target, &error)) {
        watcher.fileFinished(source, CopyOutcome::Copied);
        return true;
    }
    reportCopyFault(source, target, error);
    watcher.fileFinished(source, CopyOutcome::Failed);
    return false;
}

bool WalkTreeCopy(const QString &sourceDir, const QString &pattern, const QString &targetDir,
                  bool withSubDirs, const TreeFileAction &action)
{
    QSet<DirectoryId> visited;
    // A target inside the source is not walked, or every run would copy the
    // earlier copies once more, one level deeper.
    DirectoryId targetId;
    // Without sub-directories none is entered, so there is nothing to exclude. A target that does
    // not exist yet has no identity and adds nothing.
    if (withSubDirs && StatDirectory(targetDir, &targetId))
        visited.insert(targetId);
    return walkTreeLevel(sourceDir, pattern, targetDir, withSubDirs, &visited, action);
}

bool CopyTree(const QString &sourceDir, const QString &pattern, const QString &targetDir,
              bool withSubDirs)
{
    return WalkTreeCopy(sourceDir, pattern, targetDir, withSubDirs,
                        [](const QString &source, const QString &target, const QString &error) {
                            // An empty error stands for a file to copy; otherwise source is a
                            // directory with its pattern, and copying it would make no sense.
                            if (error.isEmpty())
                                return CopySingleFile(source, target);
                            reportCopyFault(source, target, error);
                            return false;
                        });
}
