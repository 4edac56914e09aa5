/*
 * Answers questions about a console stream through its file descriptor, with -1 standing for any
 * other device.
 */
#include "Terminal.h"

#include "core/console/ConsoleStream.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int descriptorOf(const QIODevice &device)
{
    const auto *stream = dynamic_cast<const ConsoleStream *>(&device);
    return stream ? stream->descriptor() : -1;
}

} // namespace

bool IsTerminal(const QIODevice &device)
{
    const QByteArray term = qgetenv("TERM");
    const int fd = descriptorOf(device);
    return fd >= 0 && ::isatty(fd) == 1 && !term.isEmpty() && term != "dumb";
}

int TerminalColumns(const QIODevice &device)
{
    winsize size{};
    // The call fails on -1 too, so other devices also get 80.
    if (::ioctl(descriptorOf(device), TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return 80;
    return size.ws_col;
}

bool ReaderGone(const QIODevice &device)
{
    // The write end of a pipe reports POLLERR once its read end is closed.
    pollfd polled{descriptorOf(device), 0, 0};
    // poll reports POLLERR without being asked for it, and the timeout of 0 makes it return at
    // once.
    return polled.fd >= 0 && ::poll(&polled, 1, 0) == 1 && (polled.revents & POLLERR);
}
