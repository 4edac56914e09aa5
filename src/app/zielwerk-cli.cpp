/*
 * Runs the console program on standard output and error, both opened unbuffered, with the program
 * name cut from the arguments.
 */
#include "app/ConsoleProgram.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return RunConsoleProgram(app.arguments().mid(1), out, err);
}
