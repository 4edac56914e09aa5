/*
 * Writes bytes to a POSIX descriptor until all are out or the system refuses, and puts /dev/null
 * on closed standard descriptors.
 */
#include "ConsoleStream.h"

#include "core/system/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

ConsoleStream::ConsoleStream(int descriptor) : m_descriptor(descriptor)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 ConsoleStream::writeData(const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t put = ::write(m_descriptor, data + done, size_t(size - done));
        if (put > 0) {
            // A write may take only a part: after 4 of 10 bytes, the next turn offers the 6 from
            // data + 4.
            done += put;
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        // Read at once: anything called later may overwrite errno.
        setErrorString(SystemErrorText(put < 0 ? errno : EIO));
        return -1;
    }
    return done;
}

void OpenClosedStandardStreams()
{
    // Ascending order matters: the numbers below are already taken when a closed one is opened.
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is the one that is closed.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != descriptor)
            ::close(opened);
    }
}
