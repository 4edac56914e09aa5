#include "Terminal.h"

#include <QFile>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int descriptorOf(const QIODevice &device)
{
    const auto *file = qobject_cast<const QFile *>(&device);
    return file ? file->handle() : -1;
}

} // namespace

bool IsTerminal(const QIODevice &device)
{
    const int fd = descriptorOf(device);
    return fd >= 0 && ::isatty(fd) == 1;
}

int TerminalColumns(const QIODevice &device)
{
    winsize size{};
    if (::ioctl(descriptorOf(device), TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return 80;
    return size.ws_col;
}
