#pragma once

#include <QIODevice>
#include <QStringList>

// The console program: takes the window program's command line plus a few
// options of its own, writes status lines to out and OK-box texts to err
// (there is nobody to close a box) and returns the process exit code.
int RunConsoleProgram(const QStringList &arguments, QIODevice &out, QIODevice &err);
