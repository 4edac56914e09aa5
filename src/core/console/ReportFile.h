#pragma once

#include <QByteArray>
#include <QString>

// Where the report of --report goes. A regular file (or a name not yet taken)
// is replaced in one step through a temporary file beside it, so a failed
// write leaves the old one whole. Anything else is written in place, never
// renamed over: a named pipe or a device is opened and written, and
// /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N write to that
// descriptor itself, keeping its position and append mode, so that
// "--report /dev/stdout >> log.txt" appends to the log.
class ReportFile
{
public:
    // False, with the reason, when a report could not be written at path:
    // its directory is missing or not writable, it is a directory, or the
    // descriptor it names is not open for writing. Creates nothing.
    static bool checkPlace(const QString &path, QString *error);

    static bool write(const QString &path, const QByteArray &bytes, QString *error);
};
