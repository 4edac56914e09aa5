// A stand-in for a network share: a FUSE file system that mirrors a backing
// directory and spends 1 ms on every request of the kernel, as a round trip
// to a server would.
// libfuse's default loop is multi-threaded, so calls made at the same time
// overlap as round trips on a share do.
// Usage: slowfs BACKING-DIR MOUNTPOINT [fuse options, e.g. -f to stay in front]
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int backing = -1; // the mirrored directory; every path is looked up from it

void roundTrip()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// FUSE paths start with "/"; below the backing directory they are relative.
const char *rel(const char *path)
{
    return path[1] != '\0' ? path + 1 : ".";
}

int result(int returned)
{
    return returned < 0 ? -errno : 0;
}

// libfuse fills the reply to these requests with a getattr of what they made
// or changed, and that call spends the request's one round trip; a failure
// gets none, so it spends it here.
int completedByGetattr(int returned)
{
    if (returned >= 0)
        return 0;
    const int code = errno;
    roundTrip();
    return -code;
}

void *slowInit(fuse_conn_info *, fuse_config *cfg)
{
    // No lookup, attribute or absence is kept by the kernel: each one is
    // asked again, as on a share mounted without attribute caching. So a
    // target emptied in the backing directory is gone on the mount at once.
    // The page cache stays (no direct_io): without the writeback cache, which
    // is not asked for, every write(2) is a request all the same.
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    // The backing files' inode numbers, so that identities stay stable.
    cfg->use_ino = 1;
    // Calls on open files go to their descriptors, which also keep a file
    // removed while open: it needs no hidden name.
    cfg->nullpath_ok = 1;
    cfg->hard_remove = 1;
    return nullptr;
}

int slowGetattr(const char *path, struct stat *st, fuse_file_info *fi)
{
    roundTrip();
    return result(fi ? ::fstat(int(fi->fh), st)
                     : ::fstatat(backing, rel(path), st, AT_SYMLINK_NOFOLLOW));
}

int slowAccess(const char *path, int mode)
{
    roundTrip();
    return result(::faccessat(backing, rel(path), mode, AT_SYMLINK_NOFOLLOW));
}

int slowReadlink(const char *path, char *buffer, size_t size)
{
    roundTrip();
    const ssize_t n = ::readlinkat(backing, rel(path), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

int slowOpendir(const char *path, fuse_file_info *fi)
{
    roundTrip();
    const int fd = ::openat(backing, rel(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        return -code;
    }
    fi->fh = reinterpret_cast<uint64_t>(dir);
    return 0;
}

// Each request of the kernel for more entries is a call of its own.
int slowReaddir(const char *, void *buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info *fi,
                fuse_readdir_flags)
{
    roundTrip();
    DIR *dir = reinterpret_cast<DIR *>(fi->fh);
    if (offset != ::telldir(dir))
        ::seekdir(dir, offset);
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st = {};
        st.st_ino = entry->d_ino;
        st.st_mode = mode_t(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, ::telldir(dir), fuse_fill_dir_flags(0)) != 0)
            break; // the kernel's buffer is full: the next request goes on from here
    }
    return 0;
}

int slowReleasedir(const char *, fuse_file_info *fi)
{
    roundTrip();
    ::closedir(reinterpret_cast<DIR *>(fi->fh));
    return 0;
}

int slowMkdir(const char *path, mode_t mode)
{
    return completedByGetattr(::mkdirat(backing, rel(path), mode));
}

int slowRmdir(const char *path)
{
    roundTrip();
    return result(::unlinkat(backing, rel(path), AT_REMOVEDIR));
}

int slowUnlink(const char *path)
{
    roundTrip();
    return result(::unlinkat(backing, rel(path), 0));
}

int slowSymlink(const char *target, const char *path)
{
    return completedByGetattr(::symlinkat(target, backing, rel(path)));
}

int slowRename(const char *from, const char *to, unsigned int flags)
{
    roundTrip();
    return result(::renameat2(backing, rel(from), backing, rel(to), flags));
}

int slowLink(const char *from, const char *to)
{
    return completedByGetattr(::linkat(backing, rel(from), backing, rel(to), 0));
}

int slowChmod(const char *path, mode_t mode, fuse_file_info *fi)
{
    return completedByGetattr(fi ? ::fchmod(int(fi->fh), mode)
                                 : ::fchmodat(backing, rel(path), mode, 0));
}

int slowChown(const char *path, uid_t uid, gid_t gid, fuse_file_info *fi)
{
    return completedByGetattr(fi ? ::fchown(int(fi->fh), uid, gid)
                                 : ::fchownat(backing, rel(path), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int slowTruncate(const char *path, off_t size, fuse_file_info *fi)
{
    if (fi)
        return completedByGetattr(::ftruncate(int(fi->fh), size));
    const int fd = ::openat(backing, rel(path), O_WRONLY | O_CLOEXEC);
    const int code = completedByGetattr(fd < 0 ? -1 : ::ftruncate(fd, size));
    if (fd >= 0)
        ::close(fd);
    return code;
}

int slowUtimens(const char *path, const timespec times[2], fuse_file_info *fi)
{
    return completedByGetattr(fi ? ::futimens(int(fi->fh), times)
                                 : ::utimensat(backing, rel(path), times, AT_SYMLINK_NOFOLLOW));
}

int slowCreate(const char *path, mode_t mode, fuse_file_info *fi)
{
    const int fd = ::openat(backing, rel(path), fi->flags | O_CLOEXEC, mode);
    if (fd >= 0)
        fi->fh = uint64_t(fd);
    return completedByGetattr(fd);
}

int slowOpen(const char *path, fuse_file_info *fi)
{
    roundTrip();
    const int fd = ::openat(backing, rel(path), fi->flags | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int slowRead(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *fi)
{
    roundTrip();
    const ssize_t n = ::pread(int(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

int slowWrite(const char *, const char *buffer, size_t size, off_t offset, fuse_file_info *fi)
{
    roundTrip();
    const ssize_t n = ::pwrite(int(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

int slowStatfs(const char *, struct statvfs *st)
{
    roundTrip();
    return result(::fstatvfs(backing, st));
}

// Every close(2) of a file asks for this: a share answers it too, and may
// tell a failed write only here.
int slowFlush(const char *, fuse_file_info *fi)
{
    roundTrip();
    return result(::close(::dup(int(fi->fh))));
}

int slowRelease(const char *, fuse_file_info *fi)
{
    roundTrip();
    ::close(int(fi->fh));
    return 0;
}

int slowFsync(const char *, int dataOnly, fuse_file_info *fi)
{
    roundTrip();
    return result(dataOnly ? ::fdatasync(int(fi->fh)) : ::fsync(int(fi->fh)));
}

} // namespace

// Left out, as many shares lack them: extended attributes (the kernel then
// stops asking), O_TMPFILE (EOPNOTSUPP), copy_file_range and reflinks from
// another file system (refused before they get here), locks (kept by the
// kernel alone).
int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "Usage: %s BACKING-DIR MOUNTPOINT [fuse options]\n", argv[0]);
        return 2;
    }
    // Opened before libfuse goes into the background and leaves the directory.
    backing = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backing < 0) {
        std::perror(argv[1]);
        return 1;
    }
    fuse_operations ops = {};
    ops.init = slowInit;
    ops.getattr = slowGetattr;
    ops.access = slowAccess;
    ops.readlink = slowReadlink;
    ops.opendir = slowOpendir;
    ops.readdir = slowReaddir;
    ops.releasedir = slowReleasedir;
    ops.mkdir = slowMkdir;
    ops.rmdir = slowRmdir;
    ops.unlink = slowUnlink;
    ops.symlink = slowSymlink;
    ops.rename = slowRename;
    ops.link = slowLink;
    ops.chmod = slowChmod;
    ops.chown = slowChown;
    ops.truncate = slowTruncate;
    ops.utimens = slowUtimens;
    ops.create = slowCreate;
    ops.open = slowOpen;
    ops.read = slowRead;
    ops.write = slowWrite;
    ops.statfs = slowStatfs;
    ops.flush = slowFlush;
    ops.release = slowRelease;
    ops.fsync = slowFsync;
    // The mounting user (root in the benchmark) is the one who uses it, so
    // no allow_other. Enough threads that no call waits for a free one: the
    // calls themselves are what should queue.
    std::vector<char *> args = {argv[0], argv[2], const_cast<char *>("-o"),
                                const_cast<char *>("fsname=slowfs,subtype=slowfs,max_threads=64")};
    args.insert(args.end(), argv + 3, argv + argc);
    return fuse_main(int(args.size()), args.data(), &ops, nullptr);
}
