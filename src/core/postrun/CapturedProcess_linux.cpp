#include "CapturedProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Eight end-of-text bytes: what a console reads as Ctrl+C.
constexpr char stopSequence[8] = {3, 3, 3, 3, 3, 3, 3, 3};
// A larger pipe means fewer wake-ups for chatty programs; the kernel may refuse.
constexpr int outputPipeSize = 1 << 20;
constexpr int endPollMs = 10;

// Both ends close-on-exec and above the standard handles, so that the dup2
// actions of the child can never overwrite one end with another.
bool makePipe(FileDescriptor (&ends)[2])
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        ends[i].reset(fds[i]);
        if (fds[i] <= STDERR_FILENO)
            ends[i].reset(::fcntl(fds[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    }
    return ends[0].isOpen() && ends[1].isOpen();
}

int exitCodeOf(const siginfo_t &info)
{
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the
// whole program: keep it blocked for the write and drop the one it raised.
void writeIgnoringBrokenPipe(int fd, const char *data, size_t size)
{
    sigset_t pipeOnly;
    sigset_t previous;
    sigset_t pendingBefore;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigpending(&pendingBefore);
    if (::write(fd, data, size) < 0 && errno == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
        const timespec noWait{};
        sigtimedwait(&pipeOnly, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

class SpawnSettings
{
public:
    SpawnSettings(int input, int output, const QByteArray &workingDirectory)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        m_ok = posix_spawn_file_actions_adddup2(&m_actions, input, STDIN_FILENO) == 0 &&
               posix_spawn_file_actions_adddup2(&m_actions, output, STDOUT_FILENO) == 0 &&
               posix_spawn_file_actions_adddup2(&m_actions, output, STDERR_FILENO) == 0 &&
               (workingDirectory.isEmpty() || posix_spawn_file_actions_addchdir_np(
                                                  &m_actions, workingDirectory.constData()) == 0);
        // Own process group; every signal at its default action and none
        // blocked, so the interrupt works even where this program ignores it.
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        m_ok =
            m_ok &&
            posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                        POSIX_SPAWN_SETSIGMASK) == 0 &&
            posix_spawnattr_setpgroup(&m_attributes, 0) == 0 &&
            posix_spawnattr_setsigdefault(&m_attributes, &all) == 0 &&
            posix_spawnattr_setsigmask(&m_attributes, &none) == 0;
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSettings(const SpawnSettings &) = delete;
    SpawnSettings &operator=(const SpawnSettings &) = delete;

    bool ok() const { return m_ok; }
    const posix_spawn_file_actions_t *actions() const { return &m_actions; }
    const posix_spawnattr_t *attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    bool m_ok = false;
};

} // namespace

CapturedProcess::~CapturedProcess()
{
    if (m_pid > 0 && !m_reaped) {
        killGroup();
        reap();
    }
}

CapturedProcess::Start CapturedProcess::start(const QString &program, const QStringList &arguments,
                                              const QString &workingDirectory)
{
    FileDescriptor output[2];
    FileDescriptor input[2];
    if (!makePipe(output) || !makePipe(input))
        return Start::PipesFailed;
    setNonBlocking(output[0].get());
    setNonBlocking(input[1].get());
    ::fcntl(output[0].get(), F_SETPIPE_SZ, outputPipeSize);

    // The child changes directory before it starts the program, so a relative
    // program path must be made absolute here to mean what the caller checked.
    const QString path = program.isEmpty() || QDir::isAbsolutePath(program)
                             ? program
                             : QDir::current().absoluteFilePath(program);
    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const SpawnSettings settings(input[0].get(), output[1].get(),
                                 QFile::encodeName(workingDirectory));
    pid_t pid = -1;
    const bool started = settings.ok() && ::posix_spawn(&pid, QFile::encodeName(path).constData(),
                                                        settings.actions(), settings.attributes(),
                                                        argv.data(), environ) == 0;
    if (!started)
        return Start::StartFailed;
    m_output.reset(output[0].release());
    m_input.reset(input[1].release());
    m_pid = pid;
    m_running.emplace(pid);
    // Through syscall(): glibc 2.36 declares pidfd_open without C linkage.
    // Without a pidfd (old kernels) the end is still noticed at each timeout.
    m_pidFd.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return Start::Started;
}

void CapturedProcess::pollFor(int timeoutMs, bool wakeOnOutput)
{
    pollfd fds[2] = {{wakeOnOutput && !m_outputClosed ? m_output.get() : -1, POLLIN, 0},
                     {m_pidFd.get(), POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) <= 0)
        return;
    // Hang-up without data: every writer has gone. Stop watching the pipe, or
    // each poll would return at once while the program goes on running.
    if ((fds[0].revents & POLLHUP) && !(fds[0].revents & POLLIN))
        m_outputClosed = true;
}

bool CapturedProcess::waitForOutputOrEnd(int timeoutMs)
{
    pollFor(timeoutMs, true);
    return hasEnded();
}

bool CapturedProcess::waitForEnd(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!hasEnded()) {
        if (deadline.hasExpired())
            return false;
        pollFor(std::min<qint64>(deadline.remainingTime(), endPollMs), false);
    }
    return true;
}

bool CapturedProcess::hasEnded()
{
    if (m_ended || m_pid <= 0)
        return m_ended;
    // WNOWAIT leaves the program unreaped: its id (and so its group's id)
    // cannot be given to another process before the group has been killed.
    siginfo_t info{};
    if (::waitid(P_PID, m_pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
        return false;
    m_ended = true;
    m_exitCode = exitCodeOf(info);
    return true;
}

void CapturedProcess::readAvailable(QByteArray &pending)
{
    int available = 0;
    if (::ioctl(m_output.get(), FIONREAD, &available) != 0 || available <= 0)
        return;
    const qsizetype oldSize = pending.size();
    pending.resize(oldSize + available);
    const ssize_t got = ::read(m_output.get(), pending.data() + oldSize, available);
    pending.resize(oldSize + std::max<ssize_t>(got, 0));
}

void CapturedProcess::interrupt()
{
    writeIgnoringBrokenPipe(m_input.get(), stopSequence, sizeof stopSequence);
    SignalProcessGroup(m_pid, SIGINT);
}

void CapturedProcess::killGroup()
{
    SignalProcessGroup(m_pid, SIGKILL);
}

int CapturedProcess::exitCode() const
{
    return m_exitCode;
}

void CapturedProcess::reap()
{
    if (m_pid <= 0)
        return;
    siginfo_t info{};
    while (::waitid(P_PID, m_pid, &info, WEXITED) != 0 && errno == EINTR) {
    }
    if (!m_ended) {
        m_ended = true;
        m_exitCode = exitCodeOf(info);
    }
    m_reaped = true;
    m_running.reset();
}
