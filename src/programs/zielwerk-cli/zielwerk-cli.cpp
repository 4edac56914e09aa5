#include "core/console/ConsoleProgram.h"
#include "core/console/ConsoleStream.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

int main(int argc, char **argv)
{
    // A reader that goes away (| head) would otherwise end the program between
    // two files; a failed write cancels the run instead.
    std::signal(SIGPIPE, SIG_IGN);
    ConsoleStream out(STDOUT_FILENO);
    ConsoleStream err(STDERR_FILENO);
    // The command line first, before anything opens a descriptor (the standard
    // streams below, QCoreApplication's event notifier): a descriptor it names
    // that is closed now is refused, not taken for the file opened later on
    // its number.
    const std::optional<ConsoleCommand> command =
        ReadConsoleCommand(DecodedArguments(argc, argv), err);
    if (!command)
        return refusedExitCode;
    // Before anything opens a file: one opened on a closed standard stream's
    // number would receive the status lines.
    OpenClosedStandardStreams();
    QCoreApplication app(argc, argv);
    return RunConsoleCommand(*command, out, err);
}
