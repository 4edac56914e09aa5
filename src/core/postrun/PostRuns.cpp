#include "PostRuns.h"

#include "core/pe/WindowsProgram.h"
#include "core/placeholders/Placeholders.h"
#include "core/postrun/CapExec.h"
#include "core/postrun/WindowsArguments.h"
#include "core/process/LaunchAndWait.h"
#include "core/process/ProgramLookup.h"
#include "core/process/WineServer.h"
#include "core/project/Project.h"
#include "core/system/SystemPaths.h"
#include "core/system/WineCodePage.h"
#include "core/system/WineDrives.h"
#include "core/system/WinePrefix.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

namespace {

// The arguments as one text that QProcess::splitCommand reads back into them:
// quoted where empty or holding blanks or quotes, a quote inside as """.
QString joinedArguments(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments) {
        const bool plain = !argument.isEmpty() && !argument.contains(u' ') &&
                           !argument.contains(u'\t') && !argument.contains(u'"');
        quoted << (plain ? argument
                         : u'"' + QString(argument).replace(u'"', QStringLiteral("\"\"\"")) + u'"');
    }
    return quoted.join(u' ');
}

// Starts the described program and waits for its end; the result code.
int startOperation(PostRunRecord &record)
{
    QString program = record.program;
    QStringList arguments = record.arguments;
    if (!record.wine.isEmpty()) {
        arguments.prepend(program);
        program = record.wine;
    }
    if (record.mode == PostRunMode::Launched)
        return LaunchAndWait(program, arguments, record.workingDirectory);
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
    // A Windows console program writes in its OEM code page.
    const int codePage = record.wine.isEmpty() ? 0 : WineOemCodePage();
    return ExecAndCapture(program, arguments, record.workingDirectory, statusLineSink, idle,
                          codePage);
}

// Starts the operation; after a cancel, ends the wineserver that its start
// brought up, so that the prefix keeps what the program changed.
int startAndEndWine(PostRunRecord &record)
{
    if (record.wine.isEmpty())
        return startOperation(record);
    WineServer server(WinePrefixPath(), record.wine);
    const int code = startOperation(record);
    if (TheRunState().cancelRequested)
        server.endIfOwn();
    return code;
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
                      .arg(nr, record.startedProgram(), record.parameters));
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
    if (!record.fault.isEmpty()) {
        ReportFault(QStringLiteral("Vorgang (%1): \"%2\" ist ein Windows-Programm, doch %3; der "
                                   "Vorgang wurde nicht gestartet.")
                        .arg(nr, record.program, record.fault));
        watcher.postRunFinished(record);
        return false;
    }

    QElapsedTimer duration;
    duration.start();
    const int code = startAndEndWine(record);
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

// A Windows program is handed Windows paths and started through Wine, which
// needs a prefix: without one it would make one, slowly, in the middle of
// the run.
void describeWine(PostRunRecord &record)
{
    record.windowsProgram = true;
    record.arguments = WindowsArguments(record.arguments);
    record.parameters = joinedArguments(record.arguments);
    const std::optional<QString> wine = FindProgram(QStringLiteral("wine"));
    record.wine = wine.value_or(QString());
    const QString prefix = WinePrefixPath();
    if (!wine)
        record.fault = QStringLiteral("\"wine\" wurde im PATH nicht gefunden");
    else if (prefix.isEmpty())
        record.fault =
            QStringLiteral("es gibt kein Wine-Präfix (weder WINEPREFIX noch HOME gesetzt)");
    else if (!IsWinePrefix(prefix))
        record.fault = QStringLiteral("es gibt kein Wine-Präfix \"%1\"").arg(prefix);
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
        // Must come before MoveNext, while the row number is still that of the operation just
        // handled.
        SetProgressPosition(postRuns.RowNumber());
        postRuns.MoveNext();
        if (TheRunState().cancelRequested)
            break;
    }
    // A cancelled run counts as failed even when each operation that ran succeeded.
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
    // From here on the program is the file found for it; a name found nowhere
    // stays as written.
    const std::optional<QString> found = FindProgram(record.program);
    if (found)
        record.program = *found;
    const bool windows = found && IsWindowsProgram(record.program);
    const auto expand = [&](int column) {
        const QString text = postRuns.ColumnText(column);
        return windows ? ExpandForWindowsProgram(project, text) : ExpandPlaceholders(project, text);
    };
    record.workingDirectory = LinuxPath(expand(PostRunsCol::workdir));
    record.parameters = expand(PostRunsCol::params);
    record.arguments = QProcess::splitCommand(record.parameters);
    if (windows)
        describeWine(record);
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
