#include "core/console/ConsoleProgram.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile out;
    QFile err;
    // By descriptor: a QFile over stdout's FILE would keep whole pipe-buffers
    // of status lines in stdio until the end of the run.
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return RunConsoleProgram(app.arguments().mid(1), out, err);
}
