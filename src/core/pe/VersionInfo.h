#pragma once

#include "core/pe/VersionItems.h"

#include <QString>
#include <QStringList>

class QTextStream;

// Reads one item of the version resource of a PE file (32- or 64-bit) as
// Windows' version library would give it; the empty text for anything else.
// Only the headers and the version resource are read, never the whole file.
QString GetVersionString(const QString &path, int item);

// What a file's version resource holds: hasBlock tells whether there is one at
// all; items holds the ten values in item order (all empty without a
// translation table).
struct VersionInfo
{
    bool hasBlock = false;
    QStringList items;
};
VersionInfo readVersionInfo(const QString &path);

// Writes, for each file, ten lines "Name=Value" in item order, a blank line
// between files, and with several files a line "[<file>]" before each block;
// line breaks inside a value are written as \r and \n so that every item stays
// one line. For a file without a version block the values are empty, and err
// gets a line that says why (not found, a directory, not readable, no Windows
// program file, no version resource). Returns 0 when every file had a version
// block, 1 otherwise.
int PrintVersionInfo(const QStringList &files, QTextStream &out, QTextStream &err);
