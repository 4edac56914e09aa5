#include "Checks.h"

#include "core/placeholders/Placeholders.h"
#include "core/project/Project.h"
#include "core/system/WineDrives.h"
#include "core/text/TextRules.h"
#include "core/ui/UserInterface.h"

#include <QStringBuilder>

namespace {

bool holdsBrace(const QString &text)
{
    return text.contains(u'{') || text.contains(u'}');
}

QString entryFault(const QString &source, const QString &destination)
{
    return QStringLiteral("Fehler beim Eintrag \"%1\" => \"%2\"").arg(source, destination);
}

// Notes a text the run takes as a path when it begins with a drive letter:
// only those have a drive to check, and expanding every entry once more to
// find them made a redeploy of 20,000 single-file entries 7 % slower.
void noteDrivePath(const QString &path, QStringList *drivePaths)
{
    if (IsDrivePath(path))
        drivePaths->append(path);
}

// One placeholder test of an entry: only texts with a brace are expanded, and
// a brace that survives the expansion fails the entry. The fault text is
// built only for a fault (this runs once per entry and destination).
bool checkExpansion(Project &project, const QString &text, const QString &label,
                    const QString &source, const QString &destination, const QString &reason,
                    QStringList *drivePaths)
{
    if (!holdsBrace(text)) {
        noteDrivePath(text, drivePaths);
        return true;
    }
    const QString expanded = ExpandPlaceholders(project, text);
    noteDrivePath(expanded, drivePaths);
    const bool resolved = !holdsBrace(expanded);
    // Built in one piece: two lines for every entry.
    AddStatusLine(u"Prüfe " % label % u" \"" % expanded % u"\" : " %
                  (resolved ? QStringLiteral("OK") : entryFault(source, destination) + reason));
    return resolved;
}

bool checkEntry(Project &project, const QString &source, const QString &destination,
                QStringList *drivePaths)
{
    const bool complete = !source.isEmpty() && !destination.isEmpty();
    AddStatusLine(u"Prüfe Eintrag \"" % source % u"\" : " %
                  (complete ? QStringLiteral("OK") : entryFault(source, destination) + u'.'));
    const bool sourceResolved = checkExpansion(
        project, source, QStringLiteral("Datei"), source, destination,
        QStringLiteral(": Der Dateiname konnte nicht aufgelöst werden."), drivePaths);
    const bool destinationResolved = checkExpansion(
        project, destination, QStringLiteral("Dateiziel"), source, destination,
        QStringLiteral(": Das Zielverzeichnis konnte nicht aufgelöst werden."), drivePaths);
    return complete && sourceResolved && destinationResolved;
}

// The fault of a path whose drive does not resolve; empty for any other.
QString driveFault(const QString &path)
{
    const DrivePath drive = ResolveDrivePath(path);
    const QString letter = path.left(2);
    switch (drive.outcome) {
    case DrivePath::Outcome::NoDrive:
        return QStringLiteral("Laufwerk \"%1\" von \"%2\" ist im Wine-Präfix \"%3\" nicht "
                              "eingerichtet.")
            .arg(letter, path, drive.prefix);
    case DrivePath::Outcome::NoPrefix:
        if (drive.prefix.isEmpty())
            return QStringLiteral("Laufwerk \"%1\" von \"%2\" kann nicht aufgelöst werden: Es "
                                  "gibt kein Wine-Präfix (weder WINEPREFIX noch HOME gesetzt).")
                .arg(letter, path);
        return QStringLiteral("Laufwerk \"%1\" von \"%2\" kann nicht aufgelöst werden: Es gibt "
                              "kein Wine-Präfix \"%3\".")
            .arg(letter, path, drive.prefix);
    case DrivePath::Outcome::NotADrivePath:
    case DrivePath::Outcome::Resolved:
        break;
    }
    return QString();
}

// The texts a run takes as paths, expanded, in the order the run uses them;
// the entries' are those CheckFiles found to begin with a drive letter.
QStringList runPaths(Project &project, const QStringList &entryDrivePaths)
{
    QStringList paths;
    const ProjectTable &dirs = project.tblDirs;
    for (int row = 1; row <= dirs.RowCount(); ++row)
        paths << ExpandPlaceholders(project, u'{' + dirs.CellText(row, DirsCol::name) + u'}');
    paths << entryDrivePaths;
    if (!TrimControls(project.ReferenceFile).isEmpty())
        paths << TrimControls(ExpandPlaceholders(project, project.ReferenceFile));
    const ProjectTable &postRuns = project.tblPostRuns;
    for (int row = 1; row <= postRuns.RowCount(); ++row) {
        if (HasFlag(postRuns.CellText(row, PostRunsCol::flags), Deactivated))
            continue;
        paths << ExpandPlaceholders(project, postRuns.CellText(row, PostRunsCol::cmdline))
              << ExpandPlaceholders(project, postRuns.CellText(row, PostRunsCol::workdir));
    }
    return paths;
}

} // namespace

bool CheckDestDirs(Project &project)
{
    ProjectTable &dirs = project.tblDirs;
    bool result = true;
    AddStatusLine(QStringLiteral("Prüfe Zielverzeichnisse..."));
    for (dirs.MoveFirst(); !dirs.AtEnd(); dirs.MoveNext()) {
        const QString name = dirs.ColumnText(DirsCol::name);
        const bool complete = !name.isEmpty() && !dirs.ColumnText(DirsCol::verzeichnis).isEmpty();
        // A fault is remembered while the walk goes on, so the later rows are still listed. An
        // empty table passes.
        result = result && complete;
        AddStatusLine(QStringLiteral("Prüfe Zielverzeichnis \"%1\": ").arg(name) +
                      (complete ? QStringLiteral("OK") : QStringLiteral("Fehler")));
    }
    return result;
}

bool CheckFiles(Project &project, QStringList *drivePaths)
{
    ProjectTable &files = project.tblFiles;
    bool result = files.RowCount() > 0;
    AddStatusLine(QStringLiteral("Prüfe Dateien..."));
    SetProgressMax(files.RowCount());
    for (files.MoveFirst(); !files.AtEnd(); files.MoveNext()) {
        SetProgressPosition(files.RowNumber());
        result = checkEntry(project, files.ColumnText(FilesCol::datei),
                            files.ColumnText(FilesCol::ziel), drivePaths);
        if (!result || TheRunState().cancelRequested)
            break;
    }
    return result;
}

bool CheckDrives(Project &project, const QStringList &entryDrivePaths)
{
    for (const QString &path : runPaths(project, entryDrivePaths)) {
        if (const QString fault = driveFault(path); !fault.isEmpty()) {
            ReportFault(fault);
            return false;
        }
    }
    return true;
}
