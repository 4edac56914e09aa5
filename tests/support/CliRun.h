#pragma once

// One run of the real zielwerk-cli binary (cliProgram(), TestPaths.h), the
// one way the console tests start it: standard output and error on pipes the
// test reads (and may close), or on a pseudo-terminal; standard input on
// /dev/null. CliRun::run starts, waits and collects in one call.
#include "TestPaths.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

class CliRun
{
public:
    enum class Streams
    {
        Pipes,
        ErrOnTerminal,  // output on a pipe, error on a terminal
        BothOnTerminal, // both on one terminal, as in a terminal window
        OutClosed,      // output closed at start (>&-), error on a pipe
    };

    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    CliRun() = default;
    CliRun(const CliRun &) = delete;
    CliRun &operator=(const CliRun &) = delete;
    ~CliRun()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        closeFd(m_out);
        closeFd(m_err);
    }

    // Runs the program to its end in directory; exit code -1 when it did
    // not start or end within timeoutMs.
    static Result run(const QStringList &arguments, const QString &directory = QString(),
                      int timeoutMs = 60000)
    {
        CliRun cli;
        Result result;
        if (cli.start(arguments, directory))
            result.exitCode = cli.finish(timeoutMs);
        result.out = cli.out;
        result.err = cli.err;
        return result;
    }

    // Variables set for the program (NAME=value), or removed (NAME alone),
    // on top of this process's environment.
    void setEnvironment(const QStringList &changes) { m_environmentChanges = changes; }
    // Gives the program fd as its descriptor number (3 and up).
    void passDescriptor(int fd, int number) { m_passed << qMakePair(fd, number); }
    // Starts the program with descriptor number (3 and up) closed, whatever
    // this process holds there.
    void closeDescriptor(int number) { m_closed << number; }

    bool start(const QStringList &arguments, const QString &directory = QString(),
               Streams streams = Streams::Pipes, unsigned short columns = 80)
    {
        const winsize size{24, columns, 0, 0};
        int out[2] = {-1, -1};
        int err[2] = {-1, -1};
        if (streams == Streams::Pipes || streams == Streams::OutClosed) {
            if (::pipe2(err, O_CLOEXEC) != 0)
                return false;
            if (streams == Streams::Pipes && ::pipe2(out, O_CLOEXEC) != 0)
                return false;
        } else {
            if (::openpty(&err[0], &err[1], nullptr, nullptr, &size) != 0)
                return false;
            ::fcntl(err[0], F_SETFD, FD_CLOEXEC);
            ::fcntl(err[1], F_SETFD, FD_CLOEXEC);
            if (streams == Streams::BothOnTerminal)
                out[1] = ::fcntl(err[1], F_DUPFD_CLOEXEC, 0);
            else if (::pipe2(out, O_CLOEXEC) != 0)
                return false;
        }
        QList<QByteArray> argumentBytes{QFile::encodeName(cliProgram())};
        for (const QString &argument : arguments)
            argumentBytes << QFile::encodeName(argument);
        QList<char *> argv;
        for (QByteArray &argument : argumentBytes)
            argv << argument.data();
        argv << nullptr;
        QList<QByteArray> environmentBytes = environment();
        QList<char *> envp;
        for (QByteArray &variable : environmentBytes)
            envp << variable.data();
        envp << nullptr;
        const QByteArray dir = QFile::encodeName(directory);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (out[1] >= 0)
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        else
            posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        for (const auto &[fd, number] : std::as_const(m_passed))
            posix_spawn_file_actions_adddup2(&actions, fd, number);
        for (const int number : std::as_const(m_closed))
            posix_spawn_file_actions_addclose(&actions, number);
        if (!dir.isEmpty())
            posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
        const bool started =
            ::posix_spawn(&m_pid, argv.first(), &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        closeFd(out[1]);
        closeFd(err[1]);
        m_out = out[0];
        m_err = err[0];
        return started;
    }

    pid_t pid() const { return m_pid; }

    // Reads until standard output holds text; false when the program ended
    // or timeoutMs passed first.
    bool readUntil(const QByteArray &text, int timeoutMs = 20000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!out.contains(text) && !deadline.hasExpired()) {
            if (!readSome(50) && m_out < 0)
                return false;
        }
        return out.contains(text);
    }

    // The reader goes away, as head does after its lines.
    void closeOut() { closeFd(m_out); }

    // Waits for the end while reading both streams: the exit code, or -1 when
    // the program did not end within timeoutMs (it is then killed).
    int finish(int timeoutMs = 60000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (deadline.hasExpired())
                return -1;
            readSome(20);
        }
        m_ended = true;
        while (readSome(0)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    QByteArray out;
    QByteArray err;

private:
    QList<QByteArray> environment() const
    {
        QList<QByteArray> variables;
        for (char **variable = environ; *variable; ++variable)
            variables << QByteArray(*variable);
        for (const QString &change : m_environmentChanges) {
            const QByteArray bytes = change.toUtf8();
            const qsizetype equals = bytes.indexOf('=');
            const QByteArray name = (equals < 0 ? bytes : bytes.left(equals)) + '=';
            variables.removeIf([&name](const QByteArray &v) { return v.startsWith(name); });
            if (bytes.contains('='))
                variables << bytes;
        }
        return variables;
    }

    static void closeFd(int &fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Reads what either stream holds within timeoutMs; false when nothing came.
    bool readSome(int timeoutMs)
    {
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) <= 0)
            return false;
        bool got = false;
        got = drain(fds[0], m_out, out) || got;
        got = drain(fds[1], m_err, err) || got;
        return got;
    }

    // At the end of a pipe read gives 0, at the end of a terminal EIO.
    static bool drain(const pollfd &polled, int &fd, QByteArray &into)
    {
        if (fd < 0 || polled.revents == 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            closeFd(fd);
            return false;
        }
        into.append(buffer, got);
        return true;
    }

    pid_t m_pid = -1;
    bool m_ended = false;
    int m_out = -1;
    int m_err = -1;
    QStringList m_environmentChanges;
    QList<QPair<int, int>> m_passed;
    QList<int> m_closed;
};
