#pragma once

#include <QString>
#include <QStringList>

// Starts file the way a double click would and waits for its end, letting the
// UI process pending events all the while; cancellation is not looked at.
// A file with the execute bit is run directly with arguments (no shell
// involved); any other existing file or directory is handed
// to the desktop's opener, xdg-open, whose exit code is then the result.
// The program leads a process group of its own, registered as running while
// it is waited for: a terminal's Ctrl+C does not reach it, KillRunningGroups
// stops it together with everything it started.
// Returns the exit code (128 + N for a death by signal N), or -1 when file
// does not exist or nothing could be started.
int LaunchAndWait(const QString &file, const QStringList &arguments,
                  const QString &workingDirectory);
