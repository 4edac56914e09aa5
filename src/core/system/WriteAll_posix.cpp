/*
 * Advances an offset by what each write() took: of 10 bytes, 4 taken leaves 6 for the next call;
 * EINTR retries unchanged.
 */
#include "core/system/WriteAll.h"

#include <cerrno>
#include <unistd.h>

int WriteAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put > 0)
            done += put;
        else if (put == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}
