#pragma once

#include <QStringList>

// The window program from start to end, inside an existing QApplication:
// main window, the three dialogs, the command line (a project named there is
// loaded before the window shows), then either one unattended deploy run
// whose result is the exit code (0 success, 1 failure), or the event loop.
int RunWindowProgram(const QStringList &arguments);
