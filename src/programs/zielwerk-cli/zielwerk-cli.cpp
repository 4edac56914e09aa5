#include "core/console/ConsoleProgram.h"
#include "core/console/ConsoleStream.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Before anything opens a file: one opened on a closed standard stream's
    // number would receive the status lines.
    OpenClosedStandardStreams();
    QCoreApplication app(argc, argv);
    // A reader that goes away (| head) would otherwise end the program between
    // two files; a failed write cancels the run instead.
    std::signal(SIGPIPE, SIG_IGN);
    ConsoleStream out(STDOUT_FILENO);
    ConsoleStream err(STDERR_FILENO);
    return RunConsoleProgram(app.arguments().mid(1), out, err);
}
