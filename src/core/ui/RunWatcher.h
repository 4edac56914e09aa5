#pragma once

#include "core/system/Seam.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a deploy run does, file by file and program by program, for front ends
// that follow it more closely than the status report can: the console's
// progress line and its report, the window's summary of the run. The run
// tells the installed watcher; by default nobody listens.

enum class CopyOutcome
{
    Copied, // in a dry run: would be copied (new or changed)
    Equal,  // the target already held the same file
    Failed,
    Adjusted, // the target held the same content: only its bits or time were set
};

// How a post-copy operation ran, or why it did not.
enum class PostRunMode
{
    Captured,
    Launched,
    Deactivated,
    Missing
};

struct PostRunRecord
{
    QString nr; // as the table reads it; empty when unset
    QString program;
    QString parameters;       // as shown: for a Windows program, the arguments joined
    QStringList arguments;    // as the program is handed them
    QString workingDirectory; // as the program gets it
    bool windowsProgram = false;
    QString wine;  // the Wine that starts a Windows program; empty where there is none
    QString fault; // why a Windows program cannot be started; else empty
    PostRunMode mode = PostRunMode::Launched;
    std::optional<int> exitCode; // only when it was started
    qint64 durationMs = 0;
    int capturedLines = 0;

    // What is started, as the lines about the operation show it.
    QString startedProgram() const { return wine.isEmpty() ? program : wine + u' ' + program; }
};

class RunWatcher
{
public:
    virtual ~RunWatcher() = default;

    // A deploy run begins, once its status report is emptied, and ends, on
    // every way out of it.
    virtual void runStarted() {}
    virtual void runFinished() {}
    // Entry number of count begins, with its expanded source and target.
    virtual void entryStarted(int /*number*/, int /*count*/, const QString & /*source*/,
                              const QString & /*target*/)
    {
    }
    // One file of the entry in hand, before and after its copy; bytes is the
    // source's size (0 where it could not be read), taken from the file
    // itself, as its shown name need not be its name; error is why a failed
    // one failed, as its box says it, else empty.
    virtual void fileStarted(const QString & /*source*/) {}
    virtual void fileFinished(const QString & /*source*/, const QString & /*target*/, CopyOutcome,
                              qint64 /*bytes*/, const QString & /*error*/)
    {
    }
    // The version test of a flagged program file; an empty version is one
    // that could not be read.
    virtual void versionTested(const QString & /*file*/, const QString & /*version*/,
                               const QString & /*referenceVersion*/)
    {
    }
    // The output a captured program has written so far is in the status
    // report: a front end that held those lines back shows them now.
    virtual void capturedOutputDelivered() {}
    // Post-copy operation number of count, once its status line is written
    // and before it runs (without its outcome), and when it is done.
    virtual void postRunStarted(int /*number*/, int /*count*/, const PostRunRecord &) {}
    virtual void postRunFinished(const PostRunRecord &) {}
    // A file the last deploy put in place and this one no longer does:
    // removed (in a dry run: would be), or kept because it changed since.
    virtual void staleFileRemoved(const QString & /*path*/) {}
    virtual void staleFileKept(const QString & /*path*/) {}
};

// Installs watcher (not owned) for the whole process; nullptr restores the
// silent one. Returns the previously installed one.
RunWatcher *InstallRunWatcher(RunWatcher *watcher);
RunWatcher &CurrentRunWatcher();
using ScopedRunWatcher = ScopedInstall<RunWatcher, InstallRunWatcher>;
