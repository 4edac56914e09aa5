#include "LaunchAndWait.h"

#include "core/process/ProcessGroups.h"
#include "core/ui/UserInterface.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// Short enough that the UI feels continuous, long enough not to spin.
constexpr int waitSliceMs = 10;

} // namespace

int LaunchAndWait(const QString &file, const QStringList &arguments,
                  const QString &workingDirectory)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return -1;

    QProcess process;
    // Absolute, because QProcess would search PATH for a bare name and read a
    // relative path from the working directory instead of from ours.
    if (info.isFile() && info.isExecutable()) {
        process.setProgram(info.absoluteFilePath());
        process.setArguments(arguments);
    } else {
        process.setProgram(QStringLiteral("xdg-open"));
        process.setArguments({info.absoluteFilePath()});
    }
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Nobody can type into a launched program: it must see the end of its
    // input rather than wait for it forever.
    process.setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that stopping it reaches what it started.
    process.setChildProcessModifier(BecomeGroupLeader);
    process.start();
    if (!process.waitForStarted(-1))
        return -1;

    const RunningGroup running(process.processId());
    do {
        ProcessPendingEvents();
    } while (!process.waitForFinished(waitSliceMs) && process.state() != QProcess::NotRunning);
    return process.exitStatus() == QProcess::CrashExit ? 128 + process.exitCode()
                                                       : process.exitCode();
}
