#pragma once

#include <QByteArray>

// Writes all of bytes to the descriptor fd, going on after a short write or
// an interrupted one. Returns 0, or the error code of the write that failed
// (EIO for one that took nothing and gave no reason: asking again would loop).
int WriteAll(int fd, const QByteArray &bytes);
