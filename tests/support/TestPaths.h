#pragma once

// The programs and fixtures a test uses, at the paths its CMake rules give
// (ZIELWERK_CLI, ZIELWERK_FIXTURES), unless the environment names copies
// under the same names: a run as nobody (Unprivileged.h) gets copies where
// nobody can reach them, as the build tree may lie below a private directory.
#include <QString>
#include <QtGlobal>

#ifdef ZIELWERK_CLI
inline QString cliProgram()
{
    return qEnvironmentVariable("ZIELWERK_CLI", QStringLiteral(ZIELWERK_CLI));
}
#endif

#ifdef ZIELWERK_FIXTURES
inline QString fixturesDirectory()
{
    return qEnvironmentVariable("ZIELWERK_FIXTURES", QStringLiteral(ZIELWERK_FIXTURES));
}
#endif
