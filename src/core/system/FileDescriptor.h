#pragma once

#include <cerrno>
#include <unistd.h>

// Owns one POSIX file descriptor and closes it when it goes; the one way the
// platform sources hold descriptors, so no early return can leak one.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        close();
        m_fd = fd;
    }
    // Gives up ownership without closing.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Returns 0 or the error code of the close; a write that failed late on a
    // network file system shows only here.
    int close()
    {
        const int result = m_fd >= 0 && ::close(m_fd) != 0 ? errno : 0;
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};
