/*
 * Checks type and size on the open descriptor, so they hold for the very file then read; *data is
 * of use only after true.
 */
#include "RegularFile.h"

#include "FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ReadRegularFile(const QByteArray &path, qint64 maxSize, QByteArray *data)
{
    const FileDescriptor fd(
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSize)
        return false;
    data->resize(qsizetype(st.st_size));
    qsizetype done = 0;
    // One read may give fewer bytes than asked, so it is repeated until all have come.
    while (done < data->size()) {
        const ssize_t n = ::read(fd.get(), data->data() + done, size_t(data->size() - done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            return false;
    }
    return true;
}
