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

// The Windows programs built with mingw-w64 from tests/data/wine, and the Inno
// Setup compiler that tools/setup fetches (use_wine_fixtures in CMake).
#ifdef ZIELWERK_WINEPROBE
inline QString wineProbeProgram()
{
    return QStringLiteral(ZIELWERK_WINEPROBE);
}
inline QString wineProbeLibrary()
{
    return QStringLiteral(ZIELWERK_WINEPROBE_DLL);
}
inline QString wineProbeBatch()
{
    return QStringLiteral(ZIELWERK_WINEPROBE_BAT);
}
inline QString isccProgram()
{
    return QStringLiteral(ZIELWERK_ISCC);
}
#endif
