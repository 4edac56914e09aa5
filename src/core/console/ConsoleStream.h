#pragma once

#include <QIODevice>

// A standard stream of the console program, written straight to its
// descriptor: nothing is held back in a buffer, and a write that fails keeps
// the system's reason (errorString) even when part of the bytes went out
// before it. Write only.
class ConsoleStream final : public QIODevice
{
public:
    // Opens for writing on descriptor, which stays open when this goes.
    explicit ConsoleStream(int descriptor);

    int descriptor() const { return m_descriptor; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    int m_descriptor;
};

// Opens /dev/null on each of standard input, output and error that is closed
// at start, before anything else is opened: a file opened later would
// otherwise take that number and receive what is meant for the stream.
void OpenClosedStandardStreams();
