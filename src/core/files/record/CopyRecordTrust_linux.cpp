/*
 * Decides whether file states noted now may later stand in for reading the files. mayVouch asks
 * whether both file systems keep change times and whether either file's change time could still
 * come again; in a later run vouches compares the noted stamps with the present ones. What the
 * file systems answer is cached in the object by directory or device, failures included. The
 * caches have no lock of their own, so calls on one object must not overlap. A probe that fails
 * answers false, which costs a comparison of the files and no more.
 */
#include "core/files/record/CopyRecordTrust.h"

#include "core/system/FileDescriptor.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const char *pathOf(const QByteArray &directory)
{
    // An empty directory stands for the current one; statfs and open would fail on an empty path.
    return directory.isEmpty() ? "." : directory.constData();
}

// File systems whose change times are kept as the kernel sets them.
bool fileSystemKeepsChangeTimes(const QByteArray &directory)
{
    struct statfs fs;
    if (::statfs(pathOf(directory), &fs) != 0)
        return false;
    // The width and sign of f_type differ between architectures; without the cast a sign-extended
    // value would miss constants with the top bit set, such as BTRFS_SUPER_MAGIC.
    switch (quint32(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// The same for the file system on device, by the type the mount table names.
bool deviceKeepsChangeTimes(dev_t device)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted =
        QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A varying number of optional fields stands before the "-", so the type is found from
        // there: in "36 35 8:1 / /mnt rw shared:1 - ext4 /dev/sda1 rw" the device is field 2, the
        // separator field 7 and the type field 8.
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 3 || fields.at(2) != wanted || separator < 0 ||
            separator + 1 >= fields.size())
            continue;
        static const QList<QByteArray> kept{"ext2",  "ext3",  "ext4", "xfs",
                                            "btrfs", "tmpfs", "f2fs", "overlay"};
        // The first line of the device decides; further mounts of it show the same file system.
        return kept.contains(fields.at(separator + 1));
    }
    return false;
}

// True when two changes in a row get different change times although the
// clock tick is the same (multigrain times, Linux 6.13 on): then a target's
// state taken after it was written already tells any later change. Tried on
// an unnamed file that vanishes with its descriptor.
bool fileSystemTellsChangesApart(const QByteArray &directory)
{
    const FileDescriptor fd(::open(pathOf(directory), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    struct stat a, b, c;
    // The fstat between the changes matters: multigrain times take a finer stamp only where the
    // previous one has been looked at. Both steps have to rise, because a tick boundary may fall
    // into one of them: change times of 4, 8 and 8 prove nothing.
    if (!fd.isOpen() || ::fstat(fd.get(), &a) != 0 || ::fchmod(fd.get(), 0640) != 0 ||
        ::fstat(fd.get(), &b) != 0 || ::fchmod(fd.get(), 0600) != 0 || ::fstat(fd.get(), &c) != 0)
        return false;
    const auto before = [](const timespec &x, const timespec &y) {
        return x.tv_sec < y.tv_sec || (x.tv_sec == y.tv_sec && x.tv_nsec < y.tv_nsec);
    };
    // Two tick boundaries within microseconds do not happen.
    return before(a.st_ctim, b.st_ctim) && before(b.st_ctim, c.st_ctim);
}

timespec coarseClock()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Replaced by tests while no copy runs, read by the copies on any thread.
std::atomic<RecordClockSource> clockSource{&coarseClock};

} // namespace

QByteArray CopyRecordTrust::owner()
{
    QFile id(QStringLiteral("/etc/machine-id"));
    if (!id.open(QIODevice::ReadOnly))
        return {};
    QByteArray owner = id.readAll().trimmed();
    if (owner.isEmpty())
        return {};
    QList<gid_t> groups(::getgroups(0, nullptr));
    groups.resize(qMax(0, ::getgroups(int(groups.size()), groups.data())));
    // A record's header has to match byte for byte, so the order in which the kernel lists the
    // groups must not show. User 1000, group 1000 with groups 27 and 4 gives the machine id
    // followed by " 1000 1000,4,27".
    std::sort(groups.begin(), groups.end());
    owner += ' ' + QByteArray::number(::geteuid()) + ' ' + QByteArray::number(::getegid());
    for (gid_t group : std::as_const(groups))
        owner += ',' + QByteArray::number(group);
    return owner;
}

CopyRecordFormat::Stamp CopyRecordTrust::stampOf(const struct stat &st)
{
    return {qint64(st.st_dev),         qint64(st.st_ino),         qint64(st.st_size),
            qint64(st.st_mode),        qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec),
            qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)};
}

bool CopyRecordTrust::vouches(const CopyRecordFormat::Entry &entry, const struct stat &source,
                              const struct stat &target)
{
    // Stamps are compared for equality, not for age: a file replaced by an older one, or one with
    // only its mode changed, no longer matches.
    return entry.vouches && entry.source == stampOf(source) && entry.target == stampOf(target);
}

bool CopyRecordTrust::changeTimeMayRepeat(const timespec &changed, const timespec &seen)
{
    // A change at 100.25 s gets the margin, so it may repeat for a clock read of 101.9 s (102.25
    // >= 101.9) but not for one of 102.3 s. With a finer stamp the margin is 0 and only a clock
    // read later than the change will do. A fine stamp that happens to fall on a whole millisecond
    // is held to the margin too.
    const qint64 margin = changed.tv_nsec % 1'000'000 == 0 ? 2'000'000'000 : 0;
    const qint64 at = qint64(changed.tv_sec) * 1'000'000'000 + changed.tv_nsec;
    const qint64 clock = qint64(seen.tv_sec) * 1'000'000'000 + seen.tv_nsec;
    return at + margin >= clock;
}

bool CopyRecordTrust::mayVouch(const QByteArray &directory, const struct stat &directoryStat,
                               const struct stat &source, const timespec &sourceSeen,
                               const struct stat &target, const timespec &targetSeen)
{
    // The order keeps the costly question late: tellsChangesApart, which may create a file, is
    // reached only when all before it holds. It exempts the target alone; the source has to be
    // older than its clock read in any case.
    return keepsChangeTimes(directory) && sourceKeepsChangeTimes(source.st_dev) &&
           !changeTimeMayRepeat(source.st_ctim, sourceSeen) &&
           (tellsChangesApart(directory, directoryStat) ||
            !changeTimeMayRepeat(target.st_ctim, targetSeen));
}

bool CopyRecordTrust::sourceKeepsChangeTimes(dev_t device)
{
    auto it = m_sourceKeepsChangeTimes.find(device);
    if (it == m_sourceKeepsChangeTimes.end())
        it = m_sourceKeepsChangeTimes.insert(device, deviceKeepsChangeTimes(device));
    return *it;
}

bool CopyRecordTrust::keepsChangeTimes(const QByteArray &directory)
{
    auto it = m_keepsChangeTimes.find(directory);
    if (it == m_keepsChangeTimes.end())
        it = m_keepsChangeTimes.insert(directory, fileSystemKeepsChangeTimes(directory));
    return *it;
}

bool CopyRecordTrust::tellsChangesApart(const QByteArray &directory,
                                        const struct stat &directoryStat)
{
    auto it = m_tellsChangesApart.find(directoryStat.st_dev);
    if (it == m_tellsChangesApart.end())
        it = m_tellsChangesApart.insert(directoryStat.st_dev,
                                        fileSystemTellsChangesApart(directory));
    return *it;
}

timespec RecordClock()
{
    return clockSource.load()();
}

RecordClockSource SetRecordClock(RecordClockSource clock)
{
    return clockSource.exchange(clock);
}

bool OwnedAsNew(const struct stat &directoryStat, const struct stat &targetStat)
{
    // Both ids are kept from the first call on; a later change of the effective user or group is
    // not seen here.
    static const uid_t user = ::geteuid();
    static const gid_t group = ::getegid();
    if (user != 0)
        return true;
    // In a set-group-ID directory of group 50 a new file gets group 50, elsewhere the effective
    // group.
    const gid_t newGroup = (directoryStat.st_mode & S_ISGID) ? directoryStat.st_gid : group;
    return targetStat.st_uid == user && targetStat.st_gid == newGroup;
}
