/*
 * Opens a directory for look-ups only: O_PATH needs no read permission on it.
 */
#include "core/files/target/FilePlace.h"

#include <fcntl.h>

int OpenDirectoryHandle(const QByteArray &path)
{
    return ::open(path.isEmpty() ? "." : path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}
