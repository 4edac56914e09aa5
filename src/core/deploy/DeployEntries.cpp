/*
 * Turns the rows of tblFiles into DeployEntry values and hands them to an action in table order. A
 * queue holds the row in hand at its front and rows expanded early behind it, so the entry shown
 * ahead and the one acted on later come from a single expansion. The table's cursor and the queue
 * advance together, one row per turn, and one DestinationRoots serves the whole run.
 */
#include "DeployEntries.h"

#include "core/deploy/DestinationRoots.h"
#include "core/placeholders/Placeholders.h"
#include "core/project/Project.h"
#include "core/system/SystemPaths.h"
#include "core/system/WineDrives.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <QStringBuilder>

#include <deque>

namespace {

DeployEntry expandEntry(Project &project, int row, DestinationRoots &roots)
{
    const ProjectTable &files = project.tblFiles;
    DeployEntry entry;
    entry.row = row;
    entry.source = LinuxPath(ExpandPlaceholders(project, files.CellText(row, FilesCol::datei)));
    const QString destination = ExpandPlaceholders(project, files.CellText(row, FilesCol::ziel));
    entry.targetName = files.CellText(row, FilesCol::zieldateiname);
    // A target name below a drive separates its steps by "\" as well.
    if (IsDrivePath(destination))
        entry.targetName.replace(u'\\', u'/');
    if (entry.targetName.isEmpty())
        entry.targetName = FileNamePart(entry.source);
    entry.destinationDirectory = LinuxPath(destination);
    entry.target = AddTrailingSlash(entry.destinationDirectory) + entry.targetName;
    entry.flags = files.CellText(row, FilesCol::flags);
    entry.root = roots.rootOf(project, entry.destinationDirectory);
    // A name such as "../web/a.js" or "sub/a.js" puts the target in another directory than the
    // entry's own, so its root is looked up separately; a plain name cannot leave it.
    entry.targetRoot = entry.targetName.contains(u'/')
                           ? roots.rootOf(project, DirectoryPart(entry.target))
                           : entry.root;
    return entry;
}

} // namespace

bool ForEachEntry(Project &project, const QString &verb,
                  const std::function<bool(const DeployEntry &)> &action,
                  const std::function<void(const DeployEntry &)> &ahead,
                  const std::function<int()> &lookahead)
{
    ProjectTable &files = project.tblFiles;
    const int count = files.RowCount();
    SetProgressMax(count);
    SetProgressPosition(0);
    if (count == 0)
        return true;
    // A failed action only clears this result; the remaining rows still get their turn.
    bool ok = true;
    std::deque<DeployEntry> expanded; // this entry and the ones handed ahead
    DestinationRoots roots;
    files.MoveFirst();
    do {
        const int row = files.RowNumber();
        const int rowsAhead = lookahead ? lookahead() : 0;
        // With 3 rows and a lookahead of 1, row 1 queues rows 1 and 2, row 2 adds row 3, and row 3
        // adds nothing since 3 + 1 exceeds 3. With 0 the row in hand is still queued, which
        // front() below relies on.
        while (int(expanded.size()) <= rowsAhead && row + int(expanded.size()) <= count) {
            expanded.push_back(expandEntry(project, row + int(expanded.size()), roots));
            if (ahead)
                ahead(expanded.back());
        }
        const DeployEntry entry = std::move(expanded.front());
        expanded.pop_front();
        SetProgressPosition(row);
        // Built in one piece: a line for every entry.
        AddStatusLine(verb % u" (" % QString::number(row) % u'/' % QString::number(count) %
                      u"): von: \"" % entry.source % u"\" nach: \"" % entry.target % u'"');
        CurrentRunWatcher().entryStarted(row, count, entry.source, entry.target);
        ProcessPendingEvents();
        if (!action(entry))
            ok = false;
        files.MoveNext();
    } while (!files.AtEnd() && !TheRunState().cancelRequested);
    return ok;
}
