#include "DeployEntries.h"

#include "core/placeholders/Placeholders.h"
#include "core/project/Project.h"
#include "core/system/SystemPaths.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

DeployEntry ExpandEntry(Project &project)
{
    const ProjectTable &files = project.tblFiles;
    DeployEntry entry;
    entry.source = ExpandPlaceholders(project, files.ColumnText(FilesCol::datei));
    entry.targetName = files.ColumnText(FilesCol::zieldateiname);
    if (entry.targetName.isEmpty())
        entry.targetName = FileNamePart(entry.source);
    entry.destinationDirectory = ExpandPlaceholders(project, files.ColumnText(FilesCol::ziel));
    entry.target = AddTrailingSlash(entry.destinationDirectory) + entry.targetName;
    entry.flags = files.ColumnText(FilesCol::flags);
    return entry;
}

void AnnounceEntry(const QString &lineFormat, int number, int count, const DeployEntry &entry)
{
    SetProgressPosition(number);
    AddStatusLine(lineFormat.arg(QString::number(number), QString::number(count), entry.source,
                                 entry.target));
    CurrentRunWatcher().entryStarted(number, count, entry.source, entry.target);
    ProcessPendingEvents();
}

bool ForEachEntry(Project &project, const QString &lineFormat,
                  const std::function<bool(const DeployEntry &)> &action)
{
    ProjectTable &files = project.tblFiles;
    const int count = files.RowCount();
    SetProgressMax(count);
    SetProgressPosition(0);
    bool ok = true;
    files.MoveFirst();
    do {
        const DeployEntry entry = ExpandEntry(project);
        AnnounceEntry(lineFormat, files.RowNumber(), count, entry);
        if (!action(entry))
            ok = false;
        files.MoveNext();
    } while (!files.AtEnd() && !TheRunState().cancelRequested);
    return ok;
}
