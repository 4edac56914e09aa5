/*
 * Plays a deploy through without carrying it out and tells each step as a status line and to the
 * run watcher. Entries are expanded by the same ForEachEntry the copy uses, each file is assessed
 * against its target, and the results gather in one Counts. The targets collected on the way then
 * decide which old files would be stale, so the entries must be listed before the stale files. The
 * post-copy operations come last, and the counts give both the closing line and the result.
 */
#include "DryRun.h"

#include "core/deploy/DeployEntries.h"
#include "core/deploy/StaleFiles.h"
#include "core/files/copy/CopiedFile.h"
#include "core/files/copy/FileCompare.h"
#include "core/files/copy/FileReplace.h"
#include "core/files/copy/SingleFileCopy.h"
#include "core/files/record/CopyRecord.h"
#include "core/files/walk/TreeCopyWalk.h"
#include "core/files/walk/TreeWalk.h"
#include "core/pe/VersionInfo.h"
#include "core/postrun/PostRuns.h"
#include "core/project/Project.h"
#include "core/system/SystemError.h"
#include "core/system/SystemPaths.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

// The running totals of one dry run, passed by reference through the listing functions. A file
// whose target does not fail adds to one of the first four counts and to targets; a version fault
// is counted apart from its file, so one file may raise two counts.
struct Counts
{
    int created = 0;
    int changed = 0;
    int adjusted = 0;
    int equal = 0;
    int failing = 0;
    int versionFaults = 0;
    int toRun = 0;
    int deactivated = 0;
    int notFound = 0;
    int notStartable = 0;
    QList<QByteArray> targets; // that the copy would put in place

    bool anyFailure() const
    {
        // Deactivated operations and adjusted files are ordinary results and do not make the run
        // fail.
        return failing > 0 || versionFaults > 0 || notFound > 0 || notStartable > 0;
    }
};

// The size of a source as the copy's counts take it.
qint64 sourceSize(const QByteArray &path)
{
    struct stat st;
    // stat follows links, so a linked source counts with the size of the file it leads to. A
    // source that cannot be examined counts as 0 bytes.
    return ::stat(path.constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

// One file as the copy would meet it; the paths are the file system's bytes,
// way the path the copy takes to the target (SingleFileWay).
void listFile(const QByteArray &sourcePath, const QByteArray &targetPath, const QByteArray &way,
              Counts &counts)
{
    const QString source = DisplayPath(sourcePath);
    const QString target = DisplayPath(targetPath);
    RunWatcher &watcher = CurrentRunWatcher();
    watcher.fileStarted(source);
    const QString prefix = QStringLiteral("    \"%1\" nach \"%2\": ").arg(source, target);
    const qint64 bytes = sourceSize(sourcePath);
    int error = 0;
    const TargetState state = AssessTarget(sourcePath, way, &error);
    // Equal and adjusted targets are noted as well, since the deploy would still place them; left
    // out, they would be listed as stale. The path noted is way, the one the copy takes, not the
    // one shown to the user.
    if (state != TargetState::Failing)
        counts.targets.append(way);
    // New and changed targets both reach the watcher as Copied, and only the counts and the status
    // line tell them apart.
    switch (state) {
    case TargetState::New:
        AddStatusLine(prefix + QStringLiteral("Ziel neu"));
        ++counts.created;
        watcher.fileFinished(source, target, CopyOutcome::Copied, bytes, {});
        return;
    case TargetState::Changed:
        AddStatusLine(prefix + QStringLiteral("Ziel würde geändert"));
        ++counts.changed;
        watcher.fileFinished(source, target, CopyOutcome::Copied, bytes, {});
        return;
    case TargetState::Adjusted:
        AddStatusLine(prefix + QStringLiteral("Ziel mit gleichem Inhalt, nur Rechte oder Zeit "
                                              "würden angepasst"));
        ++counts.adjusted;
        watcher.fileFinished(source, target, CopyOutcome::Adjusted, bytes, {});
        return;
    case TargetState::Equal:
        AddStatusLine(prefix + QStringLiteral("Ziel bereits gleich"));
        ++counts.equal;
        watcher.fileFinished(source, target, CopyOutcome::Equal, bytes, {});
        return;
    case TargetState::Failing:
        AddStatusLine(
            prefix +
            QStringLiteral("Das Kopieren würde fehlschlagen (%1).").arg(CopyErrorText(error)));
        ++counts.failing;
        watcher.fileFinished(source, target, CopyOutcome::Failed, bytes, CopyErrorText(error));
        return;
    }
}

// A file whose target lies behind link: the copy would fail it (the link
// reported as the copy reports it) and tell it as failed for the link.
void listBehindLink(const QByteArray &sourcePath, const QByteArray &targetPath, const QString &link,
                    Counts &counts)
{
    const QString source = DisplayPath(sourcePath);
    const QString target = DisplayPath(targetPath);
    RunWatcher &watcher = CurrentRunWatcher();
    watcher.fileStarted(source);
    AddStatusLine(QStringLiteral("    \"%1\" nach \"%2\": Ziel hinter einem Verweis, das Kopieren "
                                 "würde fehlschlagen.")
                      .arg(source, target));
    // Nothing is added to targets here, because the copy would put nothing in place.
    ++counts.failing;
    watcher.fileFinished(source, target, CopyOutcome::Failed, sourceSize(sourcePath),
                         LinkFaultText(link));
}

// The version test of a flagged program file, as a line only.
void listVersionTest(const QString &source, const QString &referenceVersion, Counts &counts)
{
    const QString version = GetVersionString(source, FileVersion);
    CurrentRunWatcher().versionTested(source, version, referenceVersion);
    if (version == referenceVersion) {
        AddStatusLine(QStringLiteral("    FileVersion (%1) von \"%2\" stimmt mit der "
                                     "Soll-FileVersion (%3) überein.")
                          .arg(version, source, referenceVersion));
        return;
    }
    ++counts.versionFaults;
    if (version.isEmpty()) {
        AddStatusLine(QStringLiteral("    FileVersion von \"%1\" konnte nicht ermittelt werden, "
                                     "die Prüfung gegen die Soll-FileVersion (%2) würde "
                                     "fehlschlagen.")
                          .arg(source, referenceVersion));
    } else {
        AddStatusLine(QStringLiteral("    FileVersion (%1) von \"%2\" stimmt nicht mit der "
                                     "Soll-FileVersion (%3) überein.")
                          .arg(version, source, referenceVersion));
    }
}

// Lists what one entry would do: nothing without a destination, one file for a plain target name,
// or a walk through the source directory when the target name holds a wildcard.
void listEntry(const DeployEntry &entry, const QString &referenceVersion, Counts &counts)
{
    // As the copy: an entry without a destination is not copied at all.
    if (entry.destinationDirectory.isEmpty()) {
        AddStatusLine(QStringLiteral("    Das Zielverzeichnis ist leer, der Eintrag würde nicht "
                                     "kopiert."));
        ++counts.failing;
        return;
    }
    if (!HoldsWildcard(entry.targetName)) {
        // The version test adds its own line and count and does not keep the file from being
        // listed. Entries with a wildcard return through the walk below and are not tested.
        if (!referenceVersion.isEmpty() && HasFlag(entry.flags, CheckFileVersion))
            listVersionTest(entry.source, referenceVersion, counts);
        const QByteArray source = QFile::encodeName(entry.source);
        const QByteArray target = QFile::encodeName(entry.target);
        QString link;
        // No way means that a link stands between the root and the target; link then names it for
        // the report.
        if (const std::optional<QByteArray> way =
                SingleFileWay(entry.target, entry.targetRoot, &link))
            listFile(source, target, *way, counts);
        else
            listBehindLink(source, target, link, counts);
        return;
    }
    // The walk gets the target name as its pattern and just the directory of the source, so the
    // last part of the source path plays no role here.
    WalkTreeCopy(
        DirectoryPart(entry.source), entry.targetName, DirectoryPart(entry.target),
        HasFlag(entry.flags, IncludeSubDirs),
        [&counts](const FilePlace &source, const FilePlace &target, int error,
                  const QString &link) {
            if (error == 0) {
                // The target path is passed twice because the walk's own path is both the one
                // shown and the one taken.
                listFile(source.path, target.path, target.path, counts);
            } else if (error == TargetBehindLink) {
                listBehindLink(source.path, target.path, link, counts);
            } else {
                // Any other error concerns a directory that could not be read. It counts as one
                // failure, however many files the directory may hold, and no file is reported to
                // the watcher.
                AddStatusLine(QStringLiteral("    \"%1\" nach \"%2\": Verzeichnis nicht "
                                             "lesbar (%3), das Kopieren würde "
                                             "fehlschlagen.")
                                  .arg(DisplayPath(source.path), DisplayPath(target.path),
                                       SystemErrorText(error)));
                ++counts.failing;
            }
            // Faults return true as well, so one bad file or directory does not cut the list
            // short.
            return true;
        },
        entry.targetRoot);
}

// Why an operation that would run would fail to start; empty when it starts.
// Without the execute bit a Linux program cannot start, unless it is launched
// and the desktop has an opener for it; a Windows program needs Wine and a
// prefix; every program needs its working directory.
QString predictedFailure(const PostRunRecord &record, bool opener)
{
    const QString &nr = record.nr;
    // Deactivated and missing operations are never started, so there is no start to predict;
    // listPostRuns has lines of its own for them.
    if (record.mode != PostRunMode::Captured && record.mode != PostRunMode::Launched)
        return QString();
    // A script without the execute bit passes when it is launched and xdg-open exists, but fails
    // when its output is captured. Windows programs skip this test, as they are not started by
    // their own execute bit.
    const bool startable = record.windowsProgram || QFileInfo(record.program).isExecutable() ||
                           (record.mode == PostRunMode::Launched && opener);
    if (!startable)
        return QStringLiteral("Vorgang (%1): \"%2\" ist nicht ausführbar, der Vorgang würde "
                              "fehlschlagen.")
            .arg(nr, record.program);
    // The tests run in a fixed order and the first hit is returned, so an operation with several
    // obstacles shows one reason and is counted once.
    if (!record.fault.isEmpty())
        return QStringLiteral("Vorgang (%1): \"%2\" ist ein Windows-Programm, doch %3; der "
                              "Vorgang würde fehlschlagen.")
            .arg(nr, record.program, record.fault);
    if (!QFileInfo(record.workingDirectory).isDir())
        return QStringLiteral("Vorgang (%1): das Arbeitsverzeichnis \"%2\" gibt es nicht, der "
                              "Vorgang würde fehlschlagen.")
            .arg(nr, record.workingDirectory);
    return QString();
}

// Goes through tblPostRuns with the table's own cursor. DescribePostRun is given no row and
// describes the current one, so the cursor must not be moved inside the loop.
void listPostRuns(Project &project, Counts &counts)
{
    ProjectTable &postRuns = project.tblPostRuns;
    AddStatusLine(QStringLiteral("Vorgänge nach dem Kopieren:"));
    RunWatcher &watcher = CurrentRunWatcher();
    // Searched once before the loop, since the answer is the same for each operation.
    const bool opener = !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
    for (postRuns.MoveFirst(); !postRuns.AtEnd() && !TheRunState().cancelRequested;
         postRuns.MoveNext()) {
        const PostRunRecord record = DescribePostRun(project);
        watcher.postRunStarted(postRuns.RowNumber(), postRuns.RowCount(), record);
        const QString &nr = record.nr;
        const QString failure = predictedFailure(record, opener);
        if (!failure.isEmpty()) {
            AddStatusLine(failure);
            ++counts.notStartable;
            // The early way out still closes the record with the watcher and lets events through,
            // so every postRunStarted has its postRunFinished.
            watcher.postRunFinished(record);
            ProcessPendingEvents();
            continue;
        }
        // Captured and Launched get here only when no failure was predicted. Each case raises
        // exactly one count, which keeps the sum of the four post-run counts equal to the
        // operations listed.
        switch (record.mode) {
        case PostRunMode::Captured:
            AddStatusLine(
                QStringLiteral("Vorgang (%1) würde ausgeführt, Ausgabe im Statusbericht: "
                               "\"%2 %3\" im Verzeichnis \"%4\"")
                    .arg(nr, record.startedProgram(), record.parameters, record.workingDirectory));
            ++counts.toRun;
            break;
        case PostRunMode::Launched:
            AddStatusLine(
                QStringLiteral("Vorgang (%1) würde gestartet und abgewartet: \"%2 %3\" im "
                               "Verzeichnis \"%4\"")
                    .arg(nr, record.startedProgram(), record.parameters, record.workingDirectory));
            ++counts.toRun;
            break;
        case PostRunMode::Deactivated:
            AddStatusLine(QStringLiteral("Vorgang (%1) ist deaktiviert und würde übersprungen: "
                                         "\"%2 %3\"")
                              .arg(nr, record.startedProgram(), record.parameters));
            ++counts.deactivated;
            break;
        case PostRunMode::Missing:
            AddStatusLine(QStringLiteral("Vorgang (%1): Datei \"%2\" wurde nicht gefunden, der "
                                         "Vorgang würde fehlschlagen.")
                              .arg(nr, record.program));
            // A missing program counts as a failure of the whole run, unlike a deactivated one.
            ++counts.notFound;
            break;
        }
        watcher.postRunFinished(record);
        ProcessPendingEvents();
    }
}

} // namespace

bool ListDeploy(Project &project, const QString &referenceVersion)
{
    // The record may vouch for equal targets, as in a deploy; nothing is noted.
    const CopyRecordSession records(CopyRecordSession::Mode::ReadOnly,
                                    TheRunState().compareAll ? CopyRecordSession::Trust::Nothing
                                                             : CopyRecordSession::Trust::Entries);
    Counts counts;
    // The result of ForEachEntry is not used: the action returns true throughout, and failures are
    // found in the counts instead.
    ForEachEntry(project, QStringLiteral("Würde kopieren"), [&](const DeployEntry &entry) {
        listEntry(entry, referenceVersion, counts);
        return true;
    });
    // A cancel leaves the target list incomplete, and files of the entries not reached would then
    // look stale. The failure flag is taken before the post-run listing, so it covers files and
    // versions only.
    if (!TheRunState().cancelRequested)
        ListStaleFiles(project, counts.targets, !counts.anyFailure());
    if (!TheRunState().cancelRequested && project.tblPostRuns.RowCount() > 0)
        listPostRuns(project, counts);
    // A cancelled run is false even when nothing listed so far would fail, and it shows no counts,
    // as they would be partial.
    if (TheRunState().cancelRequested) {
        AddStatusLine(QStringLiteral("Probelauf vorzeitig abgebrochen."));
        return false;
    }
    // Each arg() fills the lowest place marker still open, so the calls must stay in the order of
    // the markers; "%10" is read as ten, not as "%1" and a zero.
    AddStatusLine(QStringLiteral("Probelauf beendet. Dateien neu: %1, zu ändern: %2, anzupassen: "
                                 "%3, bereits gleich: %4, mit Fehler: %5; abweichende FileVersion: "
                                 "%6; Vorgänge auszuführen: %7, deaktiviert: %8, nicht gefunden: "
                                 "%9, nicht startbar: %10. Es wurde nichts geschrieben und nichts "
                                 "gestartet.")
                      .arg(counts.created)
                      .arg(counts.changed)
                      .arg(counts.adjusted)
                      .arg(counts.equal)
                      .arg(counts.failing)
                      .arg(counts.versionFaults)
                      .arg(counts.toRun)
                      .arg(counts.deactivated)
                      .arg(counts.notFound)
                      .arg(counts.notStartable));
    return !counts.anyFailure();
}
