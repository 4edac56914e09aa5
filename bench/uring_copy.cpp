// Copies every regular file of a flat directory into another, empty one, in
// one of two ways with the same end state (contents, permission bits,
// modification time): "plain" makes the product's system calls one file
// after another; "uring" makes the same steps through io_uring, with one
// step of a whole batch of files in each submission. It exists to compare
// the two; bench/uring_copy.sh builds and times it.
// Prints one line: the files copied, the CPU time of the whole process (the
// kernel's io_uring workers are threads of it and count), and how often a
// step had to fall back to a plain call.
// Usage: uring_copy plain|uring <source dir> <target dir> [files per batch]

#include <liburing.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

// A source whose stamp moved while it was read.
constexpr int changedWhileCopied = -1000;

[[noreturn]] void fail(const std::string &what, int code)
{
    std::fprintf(stderr, "uring_copy: %s: %s\n", what.c_str(),
                 code == changedWhileCopied ? "changed while copied" : std::strerror(code));
    std::exit(1);
}

// Set once at the start; nothing here changes it later.
mode_t umaskBits = 0;

// Kernels that allow linkat(AT_EMPTY_PATH) only with CAP_DAC_READ_SEARCH
// refuse it with ENOENT; then the /proc/self/fd path links the same file.
bool emptyPathRefused = false;

struct Fallbacks
{
    long tmpfileOpen = 0; // io_uring's openat refused O_TMPFILE
    long statx = 0;       // io_uring's statx refused the empty path
    long contents = 0;    // too big for a buffer, empty, or read short
    long link = 0;        // io_uring's linkat refused the empty path
} fallbacks;

// The names of the regular files in dir; the same list for both modes.
std::vector<std::string> regularFiles(int dir)
{
    DIR *stream = ::fdopendir(::dup(dir));
    if (!stream)
        fail("list source", errno);
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(stream)) {
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            regular =
                ::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            names.emplace_back(entry->d_name);
    }
    ::closedir(stream);
    return names;
}

// What tells that a file did not change: the fields the product compares.
struct Stamp
{
    unsigned long long device, inode, size;
    unsigned mode;
    timespec mtime, ctime;

    bool operator==(const Stamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && mode == o.mode &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

Stamp stampOf(const struct stat &st)
{
    return {st.st_dev,  st.st_ino,  (unsigned long long)st.st_size,
            st.st_mode, st.st_mtim, st.st_ctim};
}

Stamp stampOf(const struct statx &st)
{
    return {makedev(st.stx_dev_major, st.stx_dev_minor),
            st.stx_ino,
            st.stx_size,
            st.stx_mode,
            {st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec},
            {st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec}};
}

bool kernelCopyUnsupported(int code)
{
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// Copies [from, size) of in to the same place in out, or up to the end of a
// source that shrank (the stamp check then tells). Returns 0 or the error.
int copyRange(int in, int out, off_t from, off_t size)
{
    off_t inAt = from, outAt = from;
    while (inAt < size) {
        const ssize_t n = ::copy_file_range(in, &inAt, out, &outAt, size_t(size - inAt), 0);
        if (n > 0)
            continue;
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (!kernelCopyUnsupported(errno))
            return errno;
        break;
    }
    char buffer[64 * 1024];
    while (inAt < size) {
        const ssize_t got = ::pread(in, buffer, sizeof buffer, inAt);
        if (got == 0)
            return 0;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(out, buffer + done, size_t(got - done), inAt + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return put < 0 ? errno : EIO;
            done += put;
        }
        inAt += got;
    }
    return 0;
}

int linkPlain(int fd, int directory, const char *name)
{
    if (!emptyPathRefused) {
        if (::linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), directory, name, AT_SYMLINK_FOLLOW) != 0)
        return errno;
    emptyPathRefused = true;
    return 0;
}

// The product's sequence for one file. Returns 0 or the error code.
int copyPlain(int sourceDir, int targetDir, const char *name)
{
    const int in = ::openat(sourceDir, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0)
        return errno;
    struct stat st, after, left;
    int code = ::fstat(in, &st) == 0 ? 0 : errno;
    if (code == 0 && !S_ISREG(st.st_mode))
        code = EOPNOTSUPP;
    const mode_t mode = st.st_mode & 0777;
    const int out = code ? -1 : ::openat(targetDir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (code == 0 && out < 0)
        code = errno;
    if (code == 0 && (mode & umaskBits) && ::fchmod(out, mode) != 0)
        code = errno;
    if (code == 0)
        code = copyRange(in, out, 0, st.st_size);
    if (code == 0 && ::fstat(in, &after) != 0)
        code = errno;
    if (code == 0 && !(stampOf(after) == stampOf(st)))
        code = changedWhileCopied;
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (code == 0 && ::futimens(out, times) != 0)
        code = errno;
    if (code == 0)
        code = linkPlain(out, targetDir, name);
    if (code == 0 && ::fstat(out, &left) != 0)
        code = errno;
    if (out >= 0 && ::close(out) != 0 && code == 0)
        code = errno;
    ::close(in);
    return code;
}

void runPlain(int sourceDir, int targetDir, const std::vector<std::string> &names)
{
    for (const std::string &name : names)
        if (const int code = copyPlain(sourceDir, targetDir, name.c_str()))
            fail(name, code);
}

// One file's state through the steps of a batch.
struct Job
{
    const char *name = nullptr;
    int in = -1;
    int out = -1;
    int error = 0;
    const char *step = nullptr;
    struct statx before
    {
    }, after{}, left{};
    std::string self; // the /proc/self/fd path of out, when linked by path
};

// What a completion belongs to: the job in the high bits, the step below.
enum Step : unsigned
{
    OpenSource,
    StatSource,
    OpenTemp,
    Read,
    Write,
    StatAgain,
    Link,
    StatLeft,
    CloseTemp,
    CloseSource
};

unsigned long long tag(size_t job, Step step)
{
    return (static_cast<unsigned long long>(job) << 4) | step;
}

class Uring
{
public:
    Uring(unsigned batch, size_t bufferSize) : batch(batch), bufferSize(bufferSize)
    {
        io_uring_params params{};
        // Completions are run when this thread waits for them, not by
        // interrupting it: fewer switches while it prepares the next step.
        params.flags = IORING_SETUP_SUBMIT_ALL | IORING_SETUP_COOP_TASKRUN |
                       IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
        // Each file takes at most four entries in one submission.
        int code = io_uring_queue_init_params(batch * 4, &ring, &params);
        // Older kernels know fewer of these flags.
        if (code == -EINVAL) {
            params = {};
            code = io_uring_queue_init_params(batch * 4, &ring, &params);
        }
        if (code < 0)
            fail("io_uring_queue_init", -code);
        // Spares the kernel looking the ring's descriptor up at each enter.
        io_uring_register_ring_fd(&ring);
        buffers.reset(new char[batch * bufferSize]);
    }
    ~Uring() { io_uring_queue_exit(&ring); }

    void copy(int sourceDir, int targetDir, const std::vector<std::string> &names)
    {
        for (size_t first = 0; first < names.size(); first += batch) {
            const size_t count = std::min<size_t>(batch, names.size() - first);
            std::vector<Job> jobs(count);
            for (size_t i = 0; i < count; ++i)
                jobs[i].name = names[first + i].c_str();
            copyBatch(sourceDir, targetDir, jobs);
            for (const Job &job : jobs)
                if (job.error)
                    fail(std::string(job.name) + " (" + job.step + ")", job.error);
        }
    }

private:
    // An entry for one step of job. The prep helpers clear the flags, so
    // that a link to the next entry is set when that one is taken (or at
    // the submission).
    io_uring_sqe *sqe(size_t job, Step step, bool link = false)
    {
        setPendingLink();
        io_uring_sqe *entry = io_uring_get_sqe(&ring);
        if (!entry)
            fail("io_uring_get_sqe", EBUSY); // the ring is sized for a batch
        entry->user_data = tag(job, step);
        linkPending = link ? entry : nullptr;
        return entry;
    }

    void setPendingLink()
    {
        if (linkPending)
            linkPending->flags |= IOSQE_IO_LINK;
        linkPending = nullptr;
    }

    // Submits what is queued and hands every completion of it to handle.
    template <typename Handle> void complete(unsigned expected, Handle handle)
    {
        setPendingLink();
        if (expected == 0)
            return;
        int code = io_uring_submit_and_wait(&ring, expected);
        if (code < 0 && code != -EINTR)
            fail("io_uring_submit_and_wait", -code);
        for (unsigned seen = 0; seen < expected;) {
            io_uring_cqe *cqe;
            code = io_uring_wait_cqe(&ring, &cqe);
            if (code == -EINTR)
                continue;
            if (code < 0)
                fail("io_uring_wait_cqe", -code);
            unsigned head, n = 0;
            io_uring_for_each_cqe(&ring, head, cqe)
            {
                handle(size_t(cqe->user_data >> 4), Step(cqe->user_data & 15), cqe->res);
                ++n;
            }
            io_uring_cq_advance(&ring, n);
            seen += n;
        }
    }

    static void setError(Job &job, const char *step, int code)
    {
        if (!job.error) {
            job.error = code;
            job.step = step;
        }
    }

    static bool live(const Job &job) { return job.error == 0; }

    // The steps of the product's sequence, each for all files of the batch
    // at once. A step that depends on the result of the one before (a
    // descriptor, the mode) starts a new submission.
    void copyBatch(int sourceDir, int targetDir, std::vector<Job> &jobs)
    {
        const size_t n = jobs.size();
        for (size_t i = 0; i < n; ++i)
            io_uring_prep_openat(sqe(i, OpenSource), sourceDir, jobs[i].name,
                                 O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
        complete(unsigned(n), [&](size_t i, Step, int res) {
            if (res < 0)
                setError(jobs[i], "open source", -res);
            else
                jobs[i].in = res;
        });

        unsigned queued = 0;
        for (size_t i = 0; i < n; ++i)
            if (live(jobs[i]))
                queueStat(jobs[i].in, &jobs[i].before, sqe(i, StatSource)), ++queued;
        complete(queued, [&](size_t i, Step, int res) {
            if (res < 0)
                statPlain(jobs[i], jobs[i].in, &jobs[i].before, "stat source", -res);
        });

        queued = 0;
        for (size_t i = 0; i < n; ++i) {
            Job &job = jobs[i];
            if (live(job) && !S_ISREG(job.before.stx_mode))
                setError(job, "stat source", EOPNOTSUPP);
            if (!live(job))
                continue;
            io_uring_prep_openat(sqe(i, OpenTemp), targetDir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                                 job.before.stx_mode & 0777);
            ++queued;
        }
        complete(queued, [&](size_t i, Step, int res) {
            Job &job = jobs[i];
            if (res >= 0) {
                job.out = res;
                return;
            }
            if (-res != EINVAL && -res != EOPNOTSUPP && -res != EISDIR) {
                setError(job, "open temp", -res);
                return;
            }
            ++fallbacks.tmpfileOpen;
            job.out = ::openat(targetDir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                               job.before.stx_mode & 0777);
            if (job.out < 0)
                setError(job, "open temp", errno);
        });

        // Read, write and the second look at the source, linked: a short
        // read cancels the rest, and the contents then go by plain calls.
        queued = 0;
        std::vector<bool> viaRing(n, false);
        for (size_t i = 0; i < n; ++i) {
            Job &job = jobs[i];
            const mode_t mode = job.before.stx_mode & 0777;
            if (live(job) && (mode & umaskBits) && ::fchmod(job.out, mode) != 0)
                setError(job, "chmod", errno);
            if (!live(job))
                continue;
            const unsigned long long size = job.before.stx_size;
            if (size == 0 || size > bufferSize) {
                ++fallbacks.contents;
                if (const int code = copyRange(job.in, job.out, 0, off_t(size)))
                    setError(job, "copy", code);
                else
                    queueStat(job.in, &job.after, sqe(i, StatAgain)), ++queued;
                continue;
            }
            char *buffer = buffers.get() + i * bufferSize;
            io_uring_prep_read(sqe(i, Read, true), job.in, buffer, unsigned(size), 0);
            io_uring_prep_write(sqe(i, Write, true), job.out, buffer, unsigned(size), 0);
            queueStat(job.in, &job.after, sqe(i, StatAgain));
            viaRing[i] = true;
            queued += 3;
        }
        std::vector<int> readGot(n, 0), written(n, 0), statAgain(n, 0);
        complete(queued, [&](size_t i, Step step, int res) {
            if (step == Read)
                readGot[i] = res;
            else if (step == Write)
                written[i] = res;
            else
                statAgain[i] = res;
        });
        for (size_t i = 0; i < n; ++i) {
            Job &job = jobs[i];
            if (!live(job))
                continue;
            if (viaRing[i]) {
                const int size = int(job.before.stx_size);
                if (readGot[i] < 0 && readGot[i] != -ECANCELED) {
                    setError(job, "read", -readGot[i]);
                    continue;
                }
                if (written[i] < 0 && written[i] != -ECANCELED) {
                    setError(job, "write", -written[i]);
                    continue;
                }
                if (written[i] != size) {
                    // A short read (the write was cancelled) or a short
                    // write: the rest goes by plain calls.
                    ++fallbacks.contents;
                    const off_t from = written[i] > 0 ? off_t(written[i]) : 0;
                    if (const int code = copyRange(job.in, job.out, from, off_t(size))) {
                        setError(job, "copy", code);
                        continue;
                    }
                    statAgain[i] = -ECANCELED;
                }
            }
            if (statAgain[i] < 0)
                statPlain(job, job.in, &job.after, "stat again", -statAgain[i]);
        }

        // io_uring has no operation that sets times: a plain futimens each.
        for (Job &job : jobs) {
            if (!live(job))
                continue;
            if (!(stampOf(job.after) == stampOf(job.before))) {
                setError(job, "stat again", changedWhileCopied);
                continue;
            }
            const timespec times[2] = {{0, UTIME_OMIT},
                                       {job.before.stx_mtime.tv_sec, job.before.stx_mtime.tv_nsec}};
            if (::futimens(job.out, times) != 0)
                setError(job, "set time", errno);
        }

        // Link, look at the result, close it: linked, so that a failed link
        // leaves the descriptor open for the plain retry. The source closes
        // on its own.
        queued = 0;
        std::vector<bool> linkQueued(n, false);
        for (size_t i = 0; i < n; ++i) {
            Job &job = jobs[i];
            if (live(job)) {
                linkQueued[i] = true;
                io_uring_sqe *link = sqe(i, Link, true);
                if (emptyPathRefused) {
                    job.self = "/proc/self/fd/" + std::to_string(job.out);
                    io_uring_prep_linkat(link, AT_FDCWD, job.self.c_str(), targetDir, job.name,
                                         AT_SYMLINK_FOLLOW);
                } else {
                    io_uring_prep_linkat(link, job.out, "", targetDir, job.name, AT_EMPTY_PATH);
                }
                queueStat(job.out, &job.left, sqe(i, StatLeft, true));
                io_uring_prep_close(sqe(i, CloseTemp), job.out);
                queued += 3;
            }
            if (job.in >= 0) {
                io_uring_prep_close(sqe(i, CloseSource), job.in);
                ++queued;
            }
        }
        std::vector<int> linked(n, 0), statLeft(n, 0), closedTemp(n, 0);
        complete(queued, [&](size_t i, Step step, int res) {
            if (step == Link)
                linked[i] = res;
            else if (step == StatLeft)
                statLeft[i] = res;
            else if (step == CloseTemp)
                closedTemp[i] = res;
            else if (res < 0)
                setError(jobs[i], "close source", -res);
            if (step == CloseSource)
                jobs[i].in = -1;
        });
        for (size_t i = 0; i < n; ++i) {
            Job &job = jobs[i];
            if (job.out < 0)
                continue;
            if (!linkQueued[i]) {
                ::close(job.out);
                continue;
            }
            if (linked[i] == -ENOENT && !emptyPathRefused) {
                const int code = linkPlain(job.out, targetDir, job.name);
                if (code == 0 && emptyPathRefused)
                    ++fallbacks.link;
                linked[i] = -code;
                statLeft[i] = closedTemp[i] = -ECANCELED;
            }
            if (linked[i] < 0)
                setError(job, "link", -linked[i]);
            else if (statLeft[i] < 0)
                statPlain(job, job.out, &job.left, "stat left", -statLeft[i]);
            if (closedTemp[i] == -ECANCELED) {
                if (::close(job.out) != 0)
                    setError(job, "close temp", errno);
            } else if (closedTemp[i] < 0) {
                setError(job, "close temp", -closedTemp[i]);
            }
            job.out = -1;
        }
    }

    static void queueStat(int fd, struct statx *into, io_uring_sqe *entry)
    {
        io_uring_prep_statx(entry, fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS,
                            into);
    }

    // A statx the ring could not make (a cancelled link, or a kernel that
    // refuses the empty path there), made plainly.
    static void statPlain(Job &job, int fd, struct statx *into, const char *step, int code)
    {
        if (code != ECANCELED && code != EINVAL && code != ENOENT) {
            setError(job, step, code);
            return;
        }
        if (code != ECANCELED)
            ++fallbacks.statx;
        if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, into) != 0)
            setError(job, step, errno);
    }

    io_uring ring;
    io_uring_sqe *linkPending = nullptr;
    unsigned batch;
    size_t bufferSize;
    std::unique_ptr<char[]> buffers;
};

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((argc != 4 && argc != 5) || (mode != "plain" && mode != "uring")) {
        std::fprintf(stderr,
                     "usage: uring_copy plain|uring <source dir> <target dir> [files per batch]\n");
        return 2;
    }
    umaskBits = ::umask(0);
    ::umask(umaskBits);
    const int sourceDir = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sourceDir < 0)
        fail(argv[2], errno);
    const int targetDir = ::open(argv[3], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (targetDir < 0)
        fail(argv[3], errno);
    const std::vector<std::string> names = regularFiles(sourceDir);
    if (mode == "plain") {
        runPlain(sourceDir, targetDir, names);
    } else {
        const unsigned batch = argc == 5 ? unsigned(std::atoi(argv[4])) : 256;
        if (batch == 0 || batch > 4096)
            fail("files per batch", EINVAL);
        Uring(batch, 4096).copy(sourceDir, targetDir, names);
    }
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    const long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    std::printf("%s: %zu files, cpu %ld ms; plain fallbacks: O_TMPFILE open %ld, statx %ld, "
                "contents %ld, link %ld\n",
                mode.c_str(), names.size(), cpuMs, fallbacks.tmpfileOpen, fallbacks.statx,
                fallbacks.contents, fallbacks.link);
    return 0;
}
