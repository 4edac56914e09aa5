#include "PostRuns.h"

#include "core/placeholders/Placeholders.h"
#include "core/postrun/CapExec.h"
#include "core/process/LaunchAndWait.h"
#include "core/process/ProgramLookup.h"
#include "core/project/Project.h"
#include "core/system/SystemPaths.h"
#include "core/system/WineDrives.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Starts the described program and waits for its end; the result code.
int startOperation(PostRunRecord &record)
{
    if (record.mode == PostRunMode::Launched)
        return LaunchAndWait(record.program, record.parameters, record.workingDirectory);
    // Polls (empty lines) only give the user a chance to cancel.
    const auto statusLineSink = [&record](const QString &line) {
        if (!line.isEmpty()) {
            AddStatusLine(line);
            ++record.capturedLines;
        }
        ProcessPendingEvents();
        return TheRunState().cancelRequested;
    };
    // Once per wait: the lines of one read of the pipe go out together.
    const auto idle = [] {
        CurrentRunWatcher().capturedOutputDelivered();
        ProcessPendingEvents();
    };
    return ExecAndCapture(record.program, record.parameters, record.workingDirectory,
                          statusLineSink, idle);
}

// Runs the operation of the current row; false when it failed.
bool runOperation(Project &project)
{
    PostRunRecord record = DescribePostRun(project);
    const QString &nr = record.nr;
    const bool deactivated = record.mode == PostRunMode::Deactivated;
    AddStatusLine(QStringLiteral(" "));
    AddStatusLine((deactivated ? QStringLiteral("Überspringe Vorgang (%1): \"%2 %3\"")
                               : QStringLiteral("Verarbeite Vorgang (%1): \"%2 %3\""))
                      .arg(nr, record.program, record.parameters));
    // Told after the line, so that what a launched program writes itself
    // comes after it.
    RunWatcher &watcher = CurrentRunWatcher();
    watcher.postRunStarted(project.tblPostRuns.RowNumber(), project.tblPostRuns.RowCount(), record);
    if (deactivated) {
        watcher.postRunFinished(record);
        return true;
    }
    if (record.mode == PostRunMode::Missing) {
        ReportFault(QStringLiteral("Datei \"%1\" aus Vorgang (%2) wurde nicht gefunden.")
                        .arg(record.program, nr));
        watcher.postRunFinished(record);
        return false;
    }

    QElapsedTimer duration;
    duration.start();
    const int code = startOperation(record);
    record.durationMs = duration.elapsed();
    record.exitCode = code;
    if (code != 0) {
        ReportFault(QStringLiteral("Vorgang (%1) konnte nicht gestartet werden oder endete mit "
                                   "Rückgabewert: %2")
                        .arg(nr, QString::number(code)));
    } else {
        AddStatusLine(QStringLiteral("Vorgang (%1) wurde erfolgreich gestartet.").arg(nr));
    }
    watcher.postRunFinished(record);
    return code == 0;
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
        if (TheRunState().cancelRequested)
            break;
    }
    return ok && !TheRunState().cancelRequested;
}

PostRunRecord DescribePostRun(Project &project)
{
    // The texts are expanded also for a deactivated operation.
    const ProjectTable &postRuns = project.tblPostRuns;
    PostRunRecord record;
    record.nr = postRuns.ColumnText(PostRunsCol::Nr);
    record.program =
        LinuxPath(ExpandPlaceholders(project, postRuns.ColumnText(PostRunsCol::cmdline)));
    record.workingDirectory =
        LinuxPath(ExpandPlaceholders(project, postRuns.ColumnText(PostRunsCol::workdir)));
    record.parameters = ExpandPlaceholders(project, postRuns.ColumnText(PostRunsCol::params));
    // From here on the program is the file found for it; a name found nowhere
    // stays as written.
    const std::optional<QString> found = FindProgram(record.program);
    if (found)
        record.program = *found;
    const QString flags = postRuns.ColumnText(PostRunsCol::flags);
    if (HasFlag(flags, Deactivated))
        record.mode = PostRunMode::Deactivated;
    else if (!found || !QFileInfo(record.program).isFile())
        record.mode = PostRunMode::Missing;
    else
        record.mode = HasFlag(flags, CaptureOutput) ? PostRunMode::Captured : PostRunMode::Launched;
    if (record.workingDirectory.isEmpty() && record.mode != PostRunMode::Missing)
        record.workingDirectory = DirectoryPart(record.program);
    return record;
}
