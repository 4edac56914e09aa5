#pragma once

#include <QString>

// Copies source over target in one step: the data goes through the kernel
// (reflink, else copy_file_range, else read/write) into a temporary file in
// target's directory, which then takes target's place. Missing directories of
// target are created. A failed copy leaves the old target (or none) and no
// temporary file. Permission bits and modification time come along; nothing is
// synced to disk. error receives the system's text.
bool ReplaceFileWithCopy(const QString &source, const QString &target, QString *error);
