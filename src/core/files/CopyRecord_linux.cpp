#include "core/files/CopyRecord.h"

#include "core/system/FileDescriptor.h"
#include "core/system/SystemPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QByteArray magic("ZWREC\x02\r\n", 8);

// A check sum that finds a damaged record (any one changed word always
// changes it) at memory speed; a cryptographic hash of every record on every
// run cost more than the files it spares reading.
QByteArray checkSum(QByteArrayView data)
{
    quint64 sum = 0x9E3779B97F4A7C15ull ^ quint64(data.size());
    const auto mix = [&sum](quint64 word) {
        sum = (sum ^ word) * 0xFF51AFD7ED558CCDull;
        sum ^= sum >> 32;
    };
    qsizetype at = 0;
    for (; at + 8 <= data.size(); at += 8) {
        quint64 word;
        std::memcpy(&word, data.data() + at, 8);
        mix(word);
    }
    quint64 tail = 0;
    if (at < data.size())
        std::memcpy(&tail, data.data() + at, size_t(data.size() - at));
    mix(tail);
    return QByteArray(reinterpret_cast<const char *>(&sum), sizeof sum);
}

struct Stamp
{
    qint64 device = 0, inode = 0, size = 0, mode = 0;
    qint64 mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    friend bool operator==(const Stamp &, const Stamp &) = default;
};
constexpr int stampFields = 8;

Stamp stampOf(const struct stat &st)
{
    return {qint64(st.st_dev),         qint64(st.st_ino),         qint64(st.st_size),
            qint64(st.st_mode),        qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec),
            qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)};
}

struct Entry
{
    Stamp source;
    Stamp target;
    bool vouches = false;
};

// A change time that a later change could repeat: not before the clock read
// before it was taken, or on a file system that keeps coarse times (whole
// seconds or milliseconds; then two seconds' margin).
bool mayRepeat(const timespec &changed, const timespec &seen)
{
    const qint64 margin = changed.tv_nsec % 1'000'000 == 0 ? 2'000'000'000 : 0;
    const qint64 at = qint64(changed.tv_sec) * 1'000'000'000 + changed.tv_nsec;
    const qint64 clock = qint64(seen.tv_sec) * 1'000'000'000 + seen.tv_nsec;
    return at + margin >= clock;
}

// File systems whose change times are kept as the kernel sets them; network
// and user-space ones may take them from elsewhere.
bool keepsChangeTimes(const QByteArray &directory)
{
    struct statfs fs;
    if (::statfs(directory.isEmpty() ? "." : directory.constData(), &fs) != 0)
        return false;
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

// True when two changes in a row get different change times although the
// clock tick is the same (multigrain times, Linux 6.13 on): then a target's
// state taken after it was written already tells any later change. Tried on
// an unnamed file that vanishes with its descriptor.
bool tellsChangesApart(const QByteArray &directory)
{
    const FileDescriptor fd(::open(directory.isEmpty() ? "." : directory.constData(),
                                   O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    struct stat a, b, c;
    if (!fd.isOpen() || ::fstat(fd.get(), &a) != 0 || ::fchmod(fd.get(), 0640) != 0 ||
        ::fstat(fd.get(), &b) != 0 || ::fchmod(fd.get(), 0600) != 0 || ::fstat(fd.get(), &c) != 0)
        return false;
    const auto before = [](const timespec &x, const timespec &y) {
        return x.tv_sec < y.tv_sec || (x.tv_sec == y.tv_sec && x.tv_nsec < y.tv_nsec);
    };
    // Two tick boundaries within microseconds do not happen.
    return before(a.st_ctim, b.st_ctim) && before(b.st_ctim, c.st_ctim);
}

// The most a record file may hold: about a million entries. Anything larger
// is taken for damaged without being read.
constexpr qint64 maxRecordSize = qint64(256) << 20;

// Reads a record file whole. Only a regular file qualifies (a FIFO put in
// its place would block the open, a link to /dev/zero never end), opened
// without following a link and without waiting, and only up to the bound.
bool readRecordFile(const QByteArray &path, QByteArray *data)
{
    const FileDescriptor fd(
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > maxRecordSize)
        return false;
    data->resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < data->size()) {
        const ssize_t n = ::read(fd.get(), data->data() + done, size_t(data->size() - done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            return false; // shorter than it said, or unreadable: as if damaged
    }
    return true;
}

// The bound on all records together; beyond it the oldest go.
constexpr qint64 maxCacheSize = qint64(64) << 20;

// Creates the records directory and its missing parents for this user alone
// (the cache holds the names of every target deployed to); tightens ours
// where an earlier version made them open to others.
bool makePrivateDirectory(const QByteArray &records)
{
    for (qsizetype end = records.indexOf('/', 1); end >= 0; end = records.indexOf('/', end + 1))
        ::mkdir(records.left(end).constData(), 0700);
    const QByteArray ours = records.left(records.lastIndexOf('/', records.size() - 2) + 1);
    for (const QByteArray &directory : {ours, records}) {
        struct stat st;
        if (::lstat(directory.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
            ::chmod(directory.constData(), 0700);
    }
    return true;
}

// The file system types whose change times are kept as the kernel sets them,
// as the mount table names them.
bool deviceKeepsChangeTimes(dev_t device)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted =
        QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 3 || fields.at(2) != wanted || separator < 0 ||
            separator + 1 >= fields.size())
            continue;
        static const QList<QByteArray> kept{"ext2",  "ext3",  "ext4", "xfs",
                                            "btrfs", "tmpfs", "f2fs", "overlay"};
        return kept.contains(fields.at(separator + 1));
    }
    return false;
}

QByteArray directoryOf(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

void putNumber(QByteArray &out, qint64 value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// Reads the record file field by field; any read past its end fails it.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}
    bool number(qint64 *value)
    {
        if (m_data.size() - m_at < qsizetype(sizeof *value))
            return false;
        std::memcpy(value, m_data.constData() + m_at, sizeof *value);
        m_at += sizeof *value;
        return true;
    }
    bool bytes(qint64 length, QByteArray *value)
    {
        if (length < 0 || length > m_data.size() - m_at)
            return false;
        *value = m_data.mid(m_at, length);
        m_at += length;
        return true;
    }
    bool stamp(Stamp *s)
    {
        return number(&s->device) && number(&s->inode) && number(&s->size) && number(&s->mode) &&
               number(&s->mtimeSec) && number(&s->mtimeNsec) && number(&s->ctimeSec) &&
               number(&s->ctimeNsec);
    }
    bool atEnd() const { return m_at == m_data.size(); }

private:
    const QByteArray &m_data;
    qsizetype m_at = 0;
};

void putStamp(QByteArray &out, const Stamp &s)
{
    for (qint64 value :
         {s.device, s.inode, s.size, s.mode, s.mtimeSec, s.mtimeNsec, s.ctimeSec, s.ctimeNsec})
        putNumber(out, value);
}

// The record of one target directory within a session.
struct DirectoryRecord
{
    QHash<QByteArray, Entry> entries;
    bool dirty = false;
    std::optional<bool> trustworthy; // the file system keeps change times
    bool finelyTimed = false;        // and tells changes in one tick apart
    std::optional<int> barrier;      // what a new file in it would meet
    std::optional<struct stat> directoryStat;
    bool absentAtStart = false; // the directory was not there when first looked at
};

class Session
{
public:
    Session(CopyRecordSession::Mode mode, CopyRecordSession::Trust trust)
        : m_mode(mode), m_trustEntries(trust == CopyRecordSession::Trust::Entries)
    {
        // Entries hold for this machine and these credentials: what this user
        // could read then, this user can read now while the file is unchanged.
        QFile id(QStringLiteral("/etc/machine-id"));
        if (id.open(QIODevice::ReadOnly))
            m_machine = id.readAll().trimmed();
        if (!m_machine.isEmpty()) {
            QList<gid_t> groups(::getgroups(0, nullptr));
            groups.resize(qMax(0, ::getgroups(int(groups.size()), groups.data())));
            std::sort(groups.begin(), groups.end());
            m_machine +=
                ' ' + QByteArray::number(::geteuid()) + ' ' + QByteArray::number(::getegid());
            for (gid_t group : std::as_const(groups))
                m_machine += ',' + QByteArray::number(group);
        }
        const QString cache = UserCacheDirectory();
        if (!cache.isEmpty())
            m_directory = QFile::encodeName(cache) + "/zielwerk/records/";
    }

    ~Session()
    {
        if (m_mode != CopyRecordSession::Mode::Write || m_directory.isEmpty())
            return;
        for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
            if (it->dirty)
                save(it.key(), *it);
        }
        prune();
    }

    // False for a session that compares every target (entries are written,
    // never consulted).
    bool trustsEntries() const { return m_trustEntries; }

    // Whether the file system of a source on device keeps change times as the
    // kernel sets them; a source elsewhere could change unseen. Told by the
    // file system type the mount table gives for the device, once per device.
    bool sourceTrusted(dev_t device)
    {
        auto it = m_sourceDevices.find(device);
        if (it == m_sourceDevices.end())
            it = m_sourceDevices.insert(device, deviceKeepsChangeTimes(device));
        return *it;
    }

    DirectoryRecord &of(const QByteArray &directory)
    {
        auto it = m_records.find(directory);
        if (it == m_records.end())
            it = m_records.insert(directory, load(directory));
        return *it;
    }

    // The record of target's directory; files come directory by directory,
    // so the last one asked for is kept at hand.
    DirectoryRecord &ofTarget(const QByteArray &target)
    {
        const QByteArrayView directory = QByteArrayView(target).first(target.lastIndexOf('/') + 1);
        if (!m_last || directory != QByteArrayView(m_lastDirectory)) {
            m_lastDirectory = directory.toByteArray();
            m_last = &of(m_lastDirectory);
        }
        return *m_last;
    }

    CopyRecordSession::Counts counts;

    // The directory's state, taken once per session.
    const std::optional<struct stat> &directoryStat(const QByteArray &directory,
                                                    DirectoryRecord &record)
    {
        if (!record.directoryStat) {
            struct stat st;
            if (::stat(directory.isEmpty() ? "." : directory.constData(), &st) == 0)
                record.directoryStat = st;
        }
        return record.directoryStat;
    }

    // Whether change times in the directory can be relied on; asked once the
    // directory is there.
    bool trustworthy(const QByteArray &directory, DirectoryRecord &record)
    {
        if (!record.trustworthy && directoryStat(directory, record))
            record.trustworthy = keepsChangeTimes(directory);
        return record.trustworthy.value_or(false);
    }

    bool finelyTimed(const QByteArray &directory, DirectoryRecord &record)
    {
        const auto &st = directoryStat(directory, record);
        if (!st || !trustworthy(directory, record))
            return false;
        auto it = m_fineDevices.find(st->st_dev);
        if (it == m_fineDevices.end())
            it = m_fineDevices.insert(st->st_dev, tellsChangesApart(directory));
        return *it;
    }

private:
    QByteArray fileFor(const QByteArray &directory) const
    {
        return m_directory +
               QCryptographicHash::hash(absolute(directory), QCryptographicHash::Sha1).toHex();
    }

    static QByteArray absolute(const QByteArray &directory)
    {
        if (directory.startsWith('/'))
            return directory;
        return QFile::encodeName(QDir::currentPath()) + '/' + directory;
    }

    QByteArray header(const QByteArray &directory, const struct stat &st) const
    {
        QByteArray out = magic;
        putNumber(out, m_machine.size());
        out += m_machine;
        const QByteArray path = absolute(directory);
        putNumber(out, path.size());
        out += path;
        putNumber(out, qint64(st.st_dev));
        putNumber(out, qint64(st.st_ino));
        return out;
    }

    DirectoryRecord load(const QByteArray &directory)
    {
        DirectoryRecord record;
        const auto &st = directoryStat(directory, record);
        record.absentAtStart = !st && errno == ENOENT;
        if (m_directory.isEmpty() || m_machine.isEmpty() || !st)
            return record;
        QByteArray data;
        if (!readRecordFile(fileFor(directory), &data))
            return record;
        const QByteArray expected = header(directory, *st);
        const qsizetype hashSize = 8;
        if (data.size() < expected.size() + hashSize || !data.startsWith(expected) ||
            checkSum(QByteArrayView(data).chopped(hashSize)) != data.right(hashSize))
            return record; // foreign or damaged: as if there were none
        const QByteArray body = data.mid(expected.size()).chopped(hashSize);
        Reader reader(body);
        QHash<QByteArray, Entry> entries;
        qint64 count = 0;
        if (!reader.number(&count))
            return record;
        for (qint64 i = 0; i < count; ++i) {
            qint64 length = 0, vouches = 0;
            QByteArray name;
            Entry entry;
            if (!reader.number(&length) || !reader.bytes(length, &name) ||
                !reader.stamp(&entry.source) || !reader.stamp(&entry.target) ||
                !reader.number(&vouches))
                return record;
            entry.vouches = vouches == 1;
            entries.insert(name, entry);
        }
        if (reader.atEnd())
            record.entries = std::move(entries);
        return record;
    }

    void save(const QByteArray &directory, const DirectoryRecord &record)
    {
        struct stat st;
        if (m_machine.isEmpty() ||
            ::stat(directory.isEmpty() ? "." : directory.constData(), &st) != 0)
            return;
        if (!m_directoryMade)
            m_directoryMade = makePrivateDirectory(m_directory);
        if (!m_directoryMade)
            return;
        QByteArray out = header(directory, st);
        out.reserve(out.size() + 8 + record.entries.size() * (8 * (2 * stampFields + 2) + 32) + 20);
        putNumber(out, record.entries.size());
        for (auto it = record.entries.cbegin(); it != record.entries.cend(); ++it) {
            putNumber(out, it.key().size());
            out += it.key();
            putStamp(out, it->source);
            putStamp(out, it->target);
            putNumber(out, it->vouches ? 1 : 0);
        }
        out += checkSum(out);
        // A file of its own, renamed into place: a run that saves at the same
        // time replaces the record whole or not at all.
        QByteArray temp = m_directory + ".neu-XXXXXX";
        FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
        if (!fd.isOpen())
            return;
        bool written = true;
        for (qsizetype done = 0; written && done < out.size();) {
            const ssize_t n = ::write(fd.get(), out.constData() + done, size_t(out.size() - done));
            if (n > 0)
                done += n;
            else if (n == 0 || errno != EINTR)
                written = false;
        }
        const QByteArray file = fileFor(directory);
        if (fd.close() != 0 || !written || ::rename(temp.constData(), file.constData()) != 0)
            ::unlink(temp.constData());
        else
            m_saved.insert(file.mid(m_directory.size()));
    }

    // Removes the records of directories that are gone or are another
    // directory now, and the oldest ones beyond the bound, with a look at each
    // record's head only; records saved by this session stay.
    void prune()
    {
        const FileDescriptor dir(
            ::open(m_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        DIR *listing = dir.isOpen() ? ::fdopendir(::dup(dir.get())) : nullptr;
        if (!listing)
            return;
        struct Kept
        {
            timespec changed;
            qint64 size;
            QByteArray name;
        };
        QList<Kept> kept;
        qint64 total = 0;
        timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        while (const dirent *d = ::readdir(listing)) {
            const QByteArray name(d->d_name);
            struct stat st;
            if (name == "." || name == ".." ||
                ::fstatat(dir.get(), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            // A save that a killed run did not finish.
            if (name.startsWith(".neu-")) {
                if (S_ISREG(st.st_mode) && st.st_mtim.tv_sec + 3600 < now.tv_sec)
                    ::unlinkat(dir.get(), d->d_name, 0);
                continue;
            }
            if (!S_ISREG(st.st_mode))
                continue;
            if (!m_saved.contains(name) && isStale(dir.get(), name)) {
                ::unlinkat(dir.get(), d->d_name, 0);
                continue;
            }
            kept.append({st.st_mtim, qint64(st.st_size), name});
            total += st.st_size;
        }
        ::closedir(listing);
        if (total <= maxCacheSize)
            return;
        std::sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) {
            return a.changed.tv_sec != b.changed.tv_sec ? a.changed.tv_sec < b.changed.tv_sec
                                                        : a.changed.tv_nsec < b.changed.tv_nsec;
        });
        for (const Kept &record : std::as_const(kept)) {
            if (total <= maxCacheSize)
                break;
            if (m_saved.contains(record.name))
                continue;
            if (::unlinkat(dir.get(), record.name.constData(), 0) == 0)
                total -= record.size;
        }
    }

    // True when the record names a directory that no longer exists, or whose
    // identity is not the recorded one. A head that cannot be read is no
    // proof of anything: such a record only counts towards the bound.
    static bool isStale(int dir, const QByteArray &name)
    {
        const FileDescriptor fd(::openat(
            dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.isOpen())
            return false;
        QByteArray head(16 * 1024, Qt::Uninitialized);
        const ssize_t got = ::pread(fd.get(), head.data(), size_t(head.size()), 0);
        if (got <= 0)
            return false;
        head.truncate(got);
        if (!head.startsWith(magic))
            return false;
        Reader reader(head);
        QByteArray skipped;
        qint64 length = 0;
        QByteArray path;
        qint64 device = 0;
        qint64 inode = 0;
        if (!reader.bytes(magic.size(), &skipped) || !reader.number(&length) ||
            !reader.bytes(length, &skipped) || !reader.number(&length) ||
            !reader.bytes(length, &path) || !reader.number(&device) || !reader.number(&inode) ||
            !path.startsWith('/'))
            return false;
        struct stat st;
        if (::stat(path.constData(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR;
        return !S_ISDIR(st.st_mode) || qint64(st.st_dev) != device || qint64(st.st_ino) != inode;
    }

    CopyRecordSession::Mode m_mode;
    bool m_trustEntries = true;
    QHash<dev_t, bool> m_sourceDevices;
    QSet<QByteArray> m_saved; // names of the record files this session wrote
    QByteArray m_machine;
    QByteArray m_directory; // empty: records are neither read nor kept
    bool m_directoryMade = false;
    QHash<QByteArray, DirectoryRecord> m_records;
    QByteArray m_lastDirectory;
    DirectoryRecord *m_last = nullptr; // set anew whenever of() may have inserted
    QHash<dev_t, bool> m_fineDevices;
};

Session *current = nullptr;

} // namespace

CopyRecordSession::CopyRecordSession(Mode mode, Trust trust)
{
    if (!current)
        current = new Session(mode, trust);
    else
        m_nested = true;
}

CopyRecordSession::~CopyRecordSession()
{
    if (!m_nested) {
        delete current;
        current = nullptr;
    }
}

bool CopyRecordSession::active()
{
    return current != nullptr;
}

CopyRecordSession::Counts CopyRecordSession::counts()
{
    return current ? current->counts : Counts{};
}

namespace {

timespec coarseClock()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

RecordClockSource clockSource = &coarseClock;

} // namespace

timespec RecordClock()
{
    return clockSource();
}

RecordClockSource SetRecordClock(RecordClockSource clock)
{
    const RecordClockSource previous = clockSource;
    clockSource = clock;
    return previous;
}

bool RecordKnows(const QByteArray &target)
{
    if (!current || !current->trustsEntries())
        return false;
    const DirectoryRecord &record = current->ofTarget(target);
    const auto it = record.entries.constFind(nameOf(target));
    return it != record.entries.cend() && it->vouches;
}

bool RecordKnowsAbsent(const QByteArray &target)
{
    if (!current)
        return false;
    const DirectoryRecord &record = current->ofTarget(target);
    return record.absentAtStart && !record.entries.contains(nameOf(target));
}

void RecordLookAtDirectory(const QByteArray &target)
{
    if (current)
        current->ofTarget(target);
}

bool RecordVouches(const QByteArray &target, const struct stat &sourceStat,
                   const struct stat &targetStat)
{
    if (!current || !current->trustsEntries() || !current->sourceTrusted(sourceStat.st_dev))
        return false;
    const DirectoryRecord &record = current->ofTarget(target);
    const auto it = record.entries.constFind(nameOf(target));
    return it != record.entries.cend() && it->vouches && it->source == stampOf(sourceStat) &&
           it->target == stampOf(targetStat);
}

void CountSettled(Settled how)
{
    if (!current)
        return;
    CopyRecordSession::Counts &counts = current->counts;
    ++(how == Settled::Vouched    ? counts.vouched
       : how == Settled::Compared ? counts.compared
                                  : counts.written);
}

void RecordTarget(const QByteArray &target, const struct stat &sourceStat,
                  const timespec &sourceSeen, const struct stat &targetStat,
                  const timespec &targetSeen, Settled how)
{
    if (!current)
        return;
    CountSettled(how);
    const QByteArray name = nameOf(target);
    DirectoryRecord &record = current->ofTarget(target);
    const auto it = record.entries.constFind(name);
    // Vouched for and left as it was: the entry stands as it is.
    if (how == Settled::Vouched && it != record.entries.cend() && it->target == stampOf(targetStat))
        return;
    const QByteArray directory = directoryOf(target);
    Entry entry{stampOf(sourceStat), stampOf(targetStat), false};
    entry.vouches =
        current->trustworthy(directory, record) && current->sourceTrusted(sourceStat.st_dev) &&
        !mayRepeat(sourceStat.st_ctim, sourceSeen) &&
        (current->finelyTimed(directory, record) || !mayRepeat(targetStat.st_ctim, targetSeen));
    if (it != record.entries.cend() && it->vouches == entry.vouches && it->source == entry.source &&
        it->target == entry.target)
        return;
    record.entries.insert(name, entry);
    record.dirty = true;
}

namespace {

int writeBarrier(const QByteArray &directory)
{
    return ::faccessat(AT_FDCWD, directory.constData(), W_OK | X_OK, AT_EACCESS) != 0 ? errno : 0;
}

// In a sticky directory only the owners (or root) may replace a file.
int stickyBarrier(const struct stat &directory, const struct stat &target)
{
    static const uid_t user = ::geteuid();
    return (directory.st_mode & S_ISVTX) && user != 0 && user != directory.st_uid &&
                   user != target.st_uid
               ? EPERM
               : 0;
}

} // namespace

int ReplaceBarrier(const QByteArray &target, const struct stat &targetStat)
{
    const QByteArray directory = directoryOf(target);
    const QByteArray path = directory.isEmpty() ? QByteArrayLiteral(".") : directory;
    if (!current) {
        struct stat dir;
        if (::stat(path.constData(), &dir) != 0)
            return errno;
        const int code = writeBarrier(path);
        return code != 0 ? code : stickyBarrier(dir, targetStat);
    }
    DirectoryRecord &record = current->ofTarget(target);
    const auto &dir = current->directoryStat(directory, record);
    if (!dir)
        return ENOENT;
    if (!record.barrier)
        record.barrier = writeBarrier(path);
    return *record.barrier != 0 ? *record.barrier : stickyBarrier(*dir, targetStat);
}
