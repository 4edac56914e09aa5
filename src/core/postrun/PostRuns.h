#pragma once

#include "core/ui/RunWatcher.h"

class Project;

// Runs the post-copy operations of project in Nr order: each one either
// captured (its output lines go into the status report while it runs) or
// launched and waited for. A missing program or a result other than 0 is a
// status line and an OK box, and the next operation still runs; a cancel
// ends the loop after the operation in hand. True when nothing failed and
// nobody cancelled.
bool RunPostRuns(Project &project);

// The operation of the current row of tblPostRuns as it would run, without
// running it: program, parameters and working directory expanded, a program
// named without '/' as found in PATH (FindProgram), the working directory the
// program's directory when none is set, and how it runs or why it does not.
// A Windows program (IsWindowsProgram) is started through the wine found in
// PATH and gets its paths in Windows form: those that placeholders insert
// (ExpandForWindowsProgram) and arguments naming Linux paths
// (WindowsArguments); fault says why it cannot start (no wine, no prefix).
PostRunRecord DescribePostRun(Project &project);
