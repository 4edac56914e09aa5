#pragma once

#include <QByteArray>

#include <ctime>

// What runs killed between naming a finished copy and renaming it leave
// behind: temporary files ".zielwerk-" followed by 1 to 13 letters or digits.
// While a sweep is active, the first file written into a directory looks for
// such names there; when the sweep ends, it removes those that are still the
// files it found, older than the sweep, held by no running copy (a copy holds
// a shared lock on its temporary file while it has a name), and not a file
// that deploys put there: neither a target of this run (a source may carry
// such a name) nor one the copy record of the directory holds. Sweeps nest;
// the outermost one counts. Without one nothing is removed.
class LeftoverSweep
{
public:
    LeftoverSweep();
    ~LeftoverSweep();
    LeftoverSweep(const LeftoverSweep &) = delete;
    LeftoverSweep &operator=(const LeftoverSweep &) = delete;

    // Looks for leftovers in the directory open as directory (path: its
    // name, by which a directory is looked at once) unless it was already.
    static void directoryWritten(int directory, const QByteArray &path);

    // Notes that this run copies to target (its whole path; looked up from
    // directory, AT_FDCWD: the path is whole): what stands there is the
    // run's own file, whatever its name or the path that leads to it.
    static void copiesTo(int directory, const QByteArray &target);

    // True for a name this program gives its temporary files.
    static bool isTemporaryName(const char *name);

private:
    bool m_nested = false;
};
