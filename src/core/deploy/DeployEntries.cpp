#include "DeployEntries.h"

#include "core/placeholders/Placeholders.h"
#include "core/project/Project.h"
#include "core/system/SystemPaths.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

namespace {

DeployEntry expandEntry(Project &project)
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

} // namespace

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
        const DeployEntry entry = expandEntry(project);
        SetProgressPosition(files.RowNumber());
        AddStatusLine(lineFormat.arg(QString::number(files.RowNumber()), QString::number(count),
                                     entry.source, entry.target));
        CurrentRunWatcher().entryStarted(files.RowNumber(), count, entry.source, entry.target);
        ProcessPendingEvents();
        if (!action(entry))
            ok = false;
        files.MoveNext();
    } while (!files.AtEnd() && !TheRunState().cancelRequested);
    return ok;
}
