#pragma once

#include "core/process/ProcessGroups.h"
#include "core/system/FileDescriptor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One console program with standard output and standard error on a single
// pipe and standard input on another, in a process group of its own so that
// an interrupt or a kill reaches everything it started. Entirely passive: the
// caller decides when to wait, read, stop and collect the exit status.
class CapturedProcess
{
public:
    enum class Start
    {
        Started,
        PipesFailed,
        StartFailed
    };

    CapturedProcess() = default;
    CapturedProcess(const CapturedProcess &) = delete;
    CapturedProcess &operator=(const CapturedProcess &) = delete;
    // Kills the group and collects the program if the caller has not.
    ~CapturedProcess();

    // program is used as given (no search along PATH); a relative path is
    // taken from the caller's current directory, not from workingDirectory.
    Start start(const QString &program, const QStringList &arguments,
                const QString &workingDirectory);

    // Waits up to timeoutMs for output or for the end of the program; true
    // when the program has ended.
    bool waitForOutputOrEnd(int timeoutMs);
    // Waits up to timeoutMs for the end of the program, without reading.
    bool waitForEnd(int timeoutMs);
    bool hasEnded();

    // Appends exactly what the output pipe holds now; never blocks.
    void readAvailable(QByteArray &pending);

    // Writes the stop sequence to standard input and interrupts the group.
    void interrupt();
    void killGroup();

    // The ended program's exit code, 128 + N after a death by signal N.
    int exitCode() const;
    // Collects the ended program (waits for it if it is still dying).
    void reap();

private:
    void pollFor(int timeoutMs, bool wakeOnOutput);

    int m_pid = -1;
    std::optional<RunningGroup> m_running; // from the start until reaped
    FileDescriptor m_pidFd;
    FileDescriptor m_output;
    FileDescriptor m_input;
    bool m_outputClosed = false;
    bool m_ended = false;
    bool m_reaped = false;
    int m_exitCode = 0;
};
