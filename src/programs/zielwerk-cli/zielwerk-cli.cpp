#include "core/console/ConsoleProgram.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A reader that goes away (| head) would otherwise end the program between
    // two files; a failed write cancels the run instead.
    std::signal(SIGPIPE, SIG_IGN);
    QFile out;
    QFile err;
    // By descriptor: a QFile over stdout's FILE would keep whole pipe-buffers
    // of status lines in stdio until the end of the run.
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return RunConsoleProgram(app.arguments().mid(1), out, err);
}
