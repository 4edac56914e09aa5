#pragma once

#include <QByteArray>

#include <ctime>

// What runs killed between naming a finished copy and renaming it leave
// behind: temporary files ".zielwerk-" followed by 1 to 13 letters or digits.
// While a sweep is active, the first file written into a directory removes
// those there that are older than the sweep and that no running copy holds
// (a copy holds a shared lock on its temporary file while it has a name).
// Sweeps nest; the outermost one counts. Without one nothing is removed.
class LeftoverSweep
{
public:
    LeftoverSweep();
    ~LeftoverSweep();
    LeftoverSweep(const LeftoverSweep &) = delete;
    LeftoverSweep &operator=(const LeftoverSweep &) = delete;

    // Sweeps the directory open as directory (path: its name, by which a
    // directory is swept once) unless it was swept already.
    static void directoryWritten(int directory, const QByteArray &path);

    // True for a name this program gives its temporary files.
    static bool isTemporaryName(const char *name);

private:
    bool m_nested = false;
};
