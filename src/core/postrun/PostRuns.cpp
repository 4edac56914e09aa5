#include "PostRuns.h"

#include "core/ownfkt/LaunchAndWait.h"
#include "core/ownfkt/SystemPaths.h"
#include "core/ui/UserInterface.h"
#include "core/placeholders/Placeholders.h"
#include "core/postrun/CapExec.h"
#include "core/project/Project.h"

#include <QFileInfo>

namespace {

// Polls (empty lines) only give the user a chance to cancel.
bool statusLineSink(const QString &line)
{
    if (!line.isEmpty())
        AddStatusLine(line);
    ProcessPendingEvents();
    return CancelRequested;
}

// Runs the operation of the current row; false when it failed.
bool runOperation(Project &project)
{
    const ProjectTable &postRuns = project.tblPostRuns;
    const QString nr = postRuns.ColumnText(PostRunsCol::Nr);
    const QString program = ExpandPlaceholders(project, postRuns.ColumnText(PostRunsCol::cmdline));
    QString workingDirectory =
        ExpandPlaceholders(project, postRuns.ColumnText(PostRunsCol::workdir));
    const QString parameters =
        ExpandPlaceholders(project, postRuns.ColumnText(PostRunsCol::params));
    const QString flags = postRuns.ColumnText(PostRunsCol::flags);

    AddStatusLine(QStringLiteral(" "));
    if (HasFlag(flags, Deactivated)) {
        AddStatusLine(
            QStringLiteral("Überspringe Vorgang (%1): \"%2 %3\"").arg(nr, program, parameters));
        return true;
    }
    AddStatusLine(
        QStringLiteral("Verarbeite Vorgang (%1): \"%2 %3\"").arg(nr, program, parameters));
    if (!QFileInfo(program).isFile()) {
        ReportFault(
            QStringLiteral("Datei \"%1\" aus Vorgang (%2) wurde nicht gefunden.").arg(program, nr));
        return false;
    }
    if (workingDirectory.isEmpty())
        workingDirectory = DirectoryPart(program);

    const int code = HasFlag(flags, CaptureOutput)
                         ? ExecAndCapture(program, parameters, workingDirectory, statusLineSink,
                                          ProcessPendingEvents)
                         : LaunchAndWait(program, parameters, workingDirectory);
    if (code != 0) {
        ReportFault(QStringLiteral("Vorgang (%1) konnte nicht gestartet werden oder endete mit "
                                   "Rückgabewert: %2")
                        .arg(nr, QString::number(code)));
        return false;
    }
    AddStatusLine(QStringLiteral("Vorgang (%1) wurde erfolgreich gestartet.").arg(nr));
    return true;
}

} // namespace

bool RunPostRuns(Project &project)
{
    ProjectTable &postRuns = project.tblPostRuns;
    SetProgressMax(postRuns.RowCount());
    SetProgressPosition(0);
    AddStatusLine(QStringLiteral("Verarbeite Vorgänge...."));
    postRuns.MoveFirst();
    bool ok = true;
    while (!postRuns.AtEnd()) {
        if (!runOperation(project))
            ok = false;
        SetProgressPosition(postRuns.RowNumber());
        postRuns.MoveNext();
        if (CancelRequested)
            break;
    }
    return ok && !CancelRequested;
}
