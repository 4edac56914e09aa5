#pragma once

#include "ConsoleCommand.h"

#include <QIODevice>
#include <QStringList>

#include <optional>

// The console program: takes the window program's command line plus a few
// options of its own, writes status lines to out and OK-box texts to err
// (there is nobody to close a box) and returns the process exit code.
int RunConsoleProgram(const QStringList &arguments, QIODevice &out, QIODevice &err);

// RunConsoleProgram in its two steps, for a program that must read its
// command line before anything opens a descriptor: a report to /dev/fd/3
// is checked against the descriptor given, not one opened later on that
// number. Reading opens nothing that outlives it; nothing, after telling
// why on err, when the command line is refused (exit code refusedExitCode).
constexpr int refusedExitCode = 2;
std::optional<ConsoleCommand> ReadConsoleCommand(const QStringList &arguments, QIODevice &err);
int RunConsoleCommand(const ConsoleCommand &command, QIODevice &out, QIODevice &err);

// The program arguments without the program name, decoded as
// QCoreApplication decodes them, for a program that reads them before one
// exists.
QStringList DecodedArguments(int argc, char **argv);
// Writes what a query printed; false, after telling why on err, when it
// could not be written whole.
bool WriteResult(QIODevice &out, QIODevice &err, const QByteArray &bytes);
