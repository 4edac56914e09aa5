#pragma once

#include <QByteArray>

// Reads the file at path whole into *data when it is a regular file of at
// most maxSize bytes. Opened without following a link and without waiting (a
// FIFO in its place would block the open, a link to /dev/zero never end); a
// file that cannot be opened or read, or that is shorter than it said, is
// false.
bool ReadRegularFile(const QByteArray &path, qint64 maxSize, QByteArray *data);
