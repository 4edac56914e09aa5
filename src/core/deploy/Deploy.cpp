#include "Deploy.h"

#include "core/deploy/Checks.h"
#include "core/deploy/DeployEntries.h"
#include "core/deploy/DryRun.h"
#include "core/deploy/StaleFiles.h"
#include "core/files/copy/SingleFileCopy.h"
#include "core/files/leftovers/LeftoverSweep.h"
#include "core/files/pipeline/CopyPipeline.h"
#include "core/files/pipeline/EntriesAhead.h"
#include "core/files/pipeline/TreeCopy.h"
#include "core/files/placed/PlacedFiles.h"
#include "core/files/record/CopyRecord.h"
#include "core/files/target/TargetDirectory.h"
#include "core/files/walk/TreeWalk.h"
#include "core/pe/VersionInfo.h"
#include "core/placeholders/Placeholders.h"
#include "core/postrun/PostRuns.h"
#include "core/process/ChildSubreaper.h"
#include "core/project/Project.h"
#include "core/system/SystemPaths.h"
#include "core/system/WineDrives.h"
#include "core/text/TextRules.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// The reference version, or the empty text after its fault has been reported.
QString readReferenceVersion(Project &project)
{
    const QString &entered = project.ReferenceFile;
    const QString path = LinuxPath(TrimControls(ExpandPlaceholders(project, entered)));
    if (!QFileInfo(path).isFile()) {
        ReportFault(QStringLiteral("Die Solldatei für den FileVersionCheck (\"%1\") konnte nicht "
                                   "gefunden werden.")
                        .arg(entered));
        return {};
    }
    const QString version = GetVersionString(path, FileVersion);
    if (version.isEmpty())
        ReportFault(QStringLiteral("Die FileVersion der Solldatei \"%1\" konnte nicht ermittelt "
                                   "werden.")
                        .arg(entered));
    return version;
}

// Compares the source's version with the reference; false on any difference.
bool checkFileVersion(const QString &source, const QString &referenceVersion)
{
    const QString version = GetVersionString(source, FileVersion);
    CurrentRunWatcher().versionTested(source, version, referenceVersion);
    if (version.isEmpty())
        ReportFault(QStringLiteral("Die FileVersion von \"%1\" konnte nicht ermittelt werden.")
                        .arg(source));
    // Versions are texts: "1.2" and "1,2" or differing letter case are different.
    if (version != referenceVersion) {
        ReportFault(QStringLiteral("Die FileVersion (%1) von \"%2\" stimmt nicht mit der "
                                   "Soll-FileVersion (%3) überein.")
                        .arg(version, source, referenceVersion));
        return false;
    }
    AddStatusLine(QStringLiteral("    Überprüfung der FileVersion (%1) von \"%2\" mit der "
                                 "Soll-FileVersion (%3) erfolgreich.")
                      .arg(version, source, referenceVersion));
    return true;
}

// The destination directory made last, held open: entries in a row mostly
// share one, and nothing removes it between them.
struct MadeDirectory
{
    QString path;
    std::shared_ptr<const FileDescriptor> handle; // null where it could not be made
};

// Copies one entry; false when anything about it failed. referenceVersion is
// empty when the version test is off.
// The copies go to pipeline's workers; ahead: where the copies of single-file
// entries are written ahead, if anywhere.
bool copyEntry(const DeployEntry &entry, const QString &referenceVersion, MadeDirectory &made,
               CopyPipeline &pipeline, EntriesAhead *ahead)
{
    std::shared_ptr<PreparedSingleFile> prepared = ahead ? ahead->take(entry.row) : nullptr;
    // An empty destination (a placeholder without a value) would otherwise
    // make the target relative and write into the working directory.
    if (entry.destinationDirectory.isEmpty()) {
        ReportFault(QStringLiteral("Das Zielverzeichnis von \"%1\" ist leer; der Eintrag wird "
                                   "nicht kopiert.")
                        .arg(entry.source));
        return false;
    }
    // A directory that cannot be created, or only through a link, makes the
    // copy fail and report it.
    if (entry.destinationDirectory != made.path) {
        // Looked at before it is made: targets in a directory that was missing
        // need no look of their own.
        RecordLookAtDirectory(QFile::encodeName(entry.target));
        // Noted as the copies reach it, "d/sub/../x" as d/x.
        const QByteArray directory = PathReadBelow(QFile::encodeName(entry.destinationDirectory),
                                                   QFile::encodeName(entry.root));
        if (ahead && ahead->claimDirectory(entry.destinationDirectory))
            PlacedFiles::noteDirectoryMadeAhead(directory);
        else
            PlacedFiles::noteDirectoryAhead(directory);
        made.handle =
            OpenTargetDirectory(entry.destinationDirectory, entry.root, DirectoryMaking::MakeAll);
        made.path = entry.destinationDirectory;
        if (ahead)
            ahead->retryIn(entry.destinationDirectory);
    }
    // Copies written ahead for later entries hold room that one at a time
    // would have left free when the disk fills.
    const SpaceRelease releaseSpace = [ahead] { return ahead && ahead->dropAll(); };
    if (HoldsWildcard(entry.targetName))
        return CopyTree(DirectoryPart(entry.source), entry.targetName, DirectoryPart(entry.target),
                        HasFlag(entry.flags, IncludeSubDirs), entry.targetRoot, pipeline,
                        releaseSpace);

    bool ok = true;
    if (!referenceVersion.isEmpty() && HasFlag(entry.flags, CheckFileVersion))
        ok = checkFileVersion(entry.source, referenceVersion);
    // The directory made is the target's where the target name holds no steps.
    const bool inMade = !entry.targetName.contains(u'/');
    if (!CopySingleFile(entry.source, entry.target, entry.targetRoot, prepared.get(), releaseSpace,
                        inMade ? made.handle : nullptr)) {
        AddStatusLine(QStringLiteral("Fehler beim Kopieren von \"%1\" nach \"%2\"")
                          .arg(entry.source, entry.target));
        ok = false;
    }
    if (prepared)
        ahead->close(std::move(prepared));
    return ok;
}

// Copies every entry in table order until the end or a cancel; false when
// any entry failed.
bool copyEntries(Project &project, const QString &referenceVersion)
{
    MadeDirectory made;
    // One record session for the run: each target directory's record is read
    // once and saved once, however many entries write into it.
    const CopyRecordSession records(CopyRecordSession::Mode::Write,
                                    TheRunState().compareAll ? CopyRecordSession::Trust::Nothing
                                                             : CopyRecordSession::Trust::Entries);
    const LeftoverSweep sweep;
    // The copies of trees and those of single-file entries written ahead go
    // to one set of workers, each given its name only where one at a time
    // could not tell: output and target are those of one at a time, also
    // after a cancel.
    CopyPipeline pipeline(TheRunState().jobs);
    std::optional<EntriesAhead> ahead;
    if (pipeline.jobs() > 1)
        ahead.emplace(pipeline);
    return ForEachEntry(
        project, QStringLiteral("Dateien kopieren"),
        [&](const DeployEntry &entry) {
            return copyEntry(entry, referenceVersion, made, pipeline, ahead ? &*ahead : nullptr);
        },
        [&](const DeployEntry &entry) {
            if (!ahead || entry.destinationDirectory.isEmpty())
                return;
            if (HoldsWildcard(entry.targetName))
                ahead->addTree(entry.row);
            else
                ahead->add(entry.row, entry.source, entry.target, entry.destinationDirectory,
                           entry.root, entry.targetRoot);
        },
        [&ahead] { return ahead ? ahead->lookahead() : 0; });
}

// Tells the watcher that a run began and, on every way out, that it ended.
struct WatchedRun
{
    WatchedRun() { CurrentRunWatcher().runStarted(); }
    ~WatchedRun() { CurrentRunWatcher().runFinished(); }
    WatchedRun(const WatchedRun &) = delete;
    WatchedRun &operator=(const WatchedRun &) = delete;
};

} // namespace

bool RunDeploy(Project &project, DeployMode mode)
{
    ClearStoredTime();
    ShowPage(Page::Status);
    TheRunState().cancelRequested = false;
    ClearStatus();
    const WatchedRun watched;
    AddStatusLine(QStringLiteral("Starte deploy..."));
    if (mode == DeployMode::DryRun)
        AddStatusLine(QStringLiteral("Probelauf: Es wird nichts kopiert und kein Vorgang "
                                     "gestartet."));
    SetBusy(true);
    const bool versionTest = !TrimControls(project.ReferenceFile).isEmpty();

    if (!CheckDestDirs(project)) {
        ReportFault(QStringLiteral("Die Zielverzeichnisse sind nicht OK."));
        return false;
    }
    QStringList entryDrivePaths;
    if (!CheckFiles(project, &entryDrivePaths)) {
        ReportFault(QStringLiteral("Nicht allen Dateien wurde ein Ziel zugewiesen oder ein "
                                   "Zielverzeichnis konnte nicht aufgelöst werden."));
        return false;
    }
    if (!CheckDrives(project, entryDrivePaths))
        return false;
    // A project that did not load whole would deploy without what it lost.
    if (!project.LoadFaults.isEmpty()) {
        for (const QString &fault : std::as_const(project.LoadFaults))
            AddStatusLine(fault);
        ReportFault(QStringLiteral("Das Projekt wurde nicht vollständig geladen. Vor dem Kopieren "
                                   "muss die Projektdatei korrigiert und neu geladen oder das "
                                   "Projekt gespeichert werden."));
        return false;
    }
    QString referenceVersion;
    if (versionTest) {
        referenceVersion = readReferenceVersion(project);
        if (referenceVersion.isEmpty())
            return false;
    }

    bool result = false;
    if (mode == DeployMode::DryRun) {
        result = ListDeploy(project, referenceVersion);
    } else {
        // Only a project that removes stale files pays for knowing them.
        std::optional<PlacedFiles> placed;
        if (project.RemoveStaleFiles)
            placed.emplace();
        bool ok = copyEntries(project, referenceVersion);
        if (placed && !FinishCopyPhase(project, *placed, ok && !TheRunState().cancelRequested))
            ok = false;
        if (!TheRunState().cancelRequested && project.tblPostRuns.RowCount() > 0) {
            // What the programs start in sessions of their own comes back to
            // us when orphaned, so that a cancel reaches it too.
            const ChildSubreaper adopting;
            if (!RunPostRuns(project))
                ok = false;
            if (TheRunState().cancelRequested)
                ChildSubreaper::stopAdopted();
        }
        result = ok && !TheRunState().cancelRequested;
        AddStatusLine(result ? QStringLiteral("Deploy erfolgreich beendet")
                             : QStringLiteral("Deploy mit Fehlern beendet oder vorzeitig "
                                              "abgebrochen."));
    }
    SetProgressPosition(0);
    SetBusy(false);
    return result;
}
