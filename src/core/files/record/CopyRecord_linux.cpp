#include "core/files/record/CopyRecord.h"

#include "core/files/record/CopyRecordFormat.h"
#include "core/files/record/CopyRecordTrust.h"
#include "core/files/record/RecordFileWriter.h"
#include "core/system/FileDescriptor.h"
#include "core/system/OwnFiles.h"
#include "core/system/SpinningMutex.h"
#include "core/system/SystemPaths.h"
#include "core/text/ShortKey.h"
#include "core/ui/UserInterface.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace {

using Entry = CopyRecordFormat::Entry;

const char *pathOf(const QByteArray &directory)
{
    return directory.isEmpty() ? "." : directory.constData();
}

// The bound on all records together; beyond it the oldest go.
constexpr qint64 maxCacheSize = qint64(64) << 20;

// Where path's name begins: after its last '/'. Asked several times per
// file of a deploy, so found with memrchr.
qsizetype nameStart(const QByteArray &path)
{
    const void *slash = ::memrchr(path.constData(), '/', size_t(path.size()));
    return slash ? static_cast<const char *>(slash) - path.constData() + 1 : 0;
}

QByteArray directoryOf(const QByteArray &path)
{
    return path.left(nameStart(path));
}

// path's name for a look-up: it shares path's bytes, so it must not be kept.
QByteArray nameIn(const QByteArray &path)
{
    const qsizetype start = nameStart(path);
    return QByteArray::fromRawData(path.constData() + start, path.size() - start);
}

// Sessions are begun and ended while no copy runs.
quint64 sessionsBegun = 0;

// The record of one target directory within a session.
struct DirectoryRecord
{
    CopyRecordFormat::Entries entries;
    bool dirty = false;
    std::optional<int> barrier; // what a new file in it would meet
    std::optional<struct stat> directoryStat;
    bool absentAtStart = false; // the directory was not there when first looked at
};

class Session
{
public:
    // The copies of a run consult and note from several threads.
    SpinningMutex lock;

    Session(CopyRecordSession::Mode mode, CopyRecordSession::Trust trust)
        : m_mode(mode), m_trustEntries(trust == CopyRecordSession::Trust::Entries),
          m_owner(CopyRecordTrust::owner()), m_directory(recordsDirectory())
    {
    }

    ~Session()
    {
        tellIgnored();
        if (!saves())
            return;
        for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
            if (it->dirty)
                save(it.key().text(), *it);
        }
        m_saved = m_writer.finish();
        prune();
    }

    // False for a session that compares every target (entries are written,
    // never consulted).
    bool trustsEntries() const { return m_trustEntries; }

    DirectoryRecord &of(const QByteArray &directory)
    {
        auto it = m_records.find(directory);
        if (it == m_records.end()) {
            if (m_records.size() >= maxHeld)
                releaseOldest();
            it = m_records.insert(directory, load(directory));
            m_held.push_back(directory);
            // Inserting may move the records that stay.
            ++m_layout;
        }
        return *it;
    }

    // The record of target's directory; each thread's files come directory
    // by directory, so the last one it asked for is kept at hand for it.
    DirectoryRecord &ofTarget(const QByteArray &target)
    {
        struct Last
        {
            quint64 session = 0;
            quint64 layout = 0;
            QByteArray directory;
            DirectoryRecord *record = nullptr;
        };
        static thread_local Last last;
        const QByteArrayView directory = QByteArrayView(target).first(nameStart(target));
        if (last.session != m_id || last.layout != m_layout ||
            directory != QByteArrayView(last.directory)) {
            last.directory = directory.toByteArray();
            last.record = &of(last.directory);
            last.session = m_id;
            last.layout = m_layout;
        }
        return *last.record;
    }

    CopyRecordSession::Counts counts;
    CopyRecordTrust trust;

    // The directory's state, taken once per session.
    const std::optional<struct stat> &directoryStat(const QByteArray &directory,
                                                    DirectoryRecord &record)
    {
        if (!record.directoryStat) {
            struct stat st;
            if (::stat(pathOf(directory), &st) == 0)
                record.directoryStat = st;
        }
        return record.directoryStat;
    }

private:
    // Records held at once: a tree of many directories is not held whole. The
    // walk is done with a directory before it goes on to the next, so the
    // one held longest is saved and let go; asked for again, it is read again.
    static constexpr qsizetype maxHeld = 32;

    bool saves() const
    {
        return m_mode == CopyRecordSession::Mode::Write && !m_directory.isEmpty();
    }

    void releaseOldest()
    {
        const QByteArray directory = m_held.front();
        m_held.pop_front();
        const auto it = m_records.find(directory);
        if (saves() && it->dirty)
            save(directory, *it);
        m_records.erase(it);
        // Erasing may move the records that stay.
        ++m_layout;
    }

    // One line for each record file that was there and not read; in the
    // order of their names, as the order of the looks depends on the workers.
    void tellIgnored() const
    {
        QList<QByteArray> paths(m_ignored.cbegin(), m_ignored.cend());
        std::sort(paths.begin(), paths.end());
        for (const QByteArray &path : std::as_const(paths))
            AddStatusLine(QStringLiteral("Der Kopiervermerk \"%1\" ist keine lesbare gewöhnliche "
                                         "Datei von höchstens 256 MiB und wird übergangen.")
                              .arg(QFile::decodeName(path)));
    }

    static QByteArray recordsDirectory()
    {
        const QString cache = UserCacheDirectory();
        return cache.isEmpty() ? QByteArray() : QFile::encodeName(cache) + "/zielwerk/records/";
    }

    static QByteArray fileNameFor(const QByteArray &directory)
    {
        return QCryptographicHash::hash(absolute(directory), QCryptographicHash::Sha1).toHex();
    }

    static QByteArray absolute(const QByteArray &directory)
    {
        if (directory.startsWith('/'))
            return directory;
        return QFile::encodeName(QDir::currentPath()) + '/' + directory;
    }

    QByteArray header(const QByteArray &directory, const struct stat &st) const
    {
        return CopyRecordFormat::header(m_owner, absolute(directory), qint64(st.st_dev),
                                        qint64(st.st_ino));
    }

    DirectoryRecord load(const QByteArray &directory)
    {
        DirectoryRecord record;
        const auto &st = directoryStat(directory, record);
        record.absentAtStart = !st && errno == ENOENT;
        if (m_directory.isEmpty() || m_owner.isEmpty() || !st)
            return record;
        const QByteArray name = fileNameFor(directory);
        QByteArray data;
        if (auto waiting = m_writer.waiting(name))
            data = std::move(*waiting);
        else if (const int error = ReadOwnFile(m_directory + name, &data)) {
            if (error != ENOENT)
                m_ignored.insert(m_directory + name);
            return record;
        }
        // A foreign or damaged record: as if there were none.
        if (auto entries = CopyRecordFormat::decode(data, header(directory, *st)))
            record.entries = std::move(*entries);
        return record;
    }

    void save(const QByteArray &directory, const DirectoryRecord &record)
    {
        struct stat st;
        if (m_owner.isEmpty() || ::stat(pathOf(directory), &st) != 0)
            return;
        if (!m_directoryMade)
            m_directoryMade = MakePrivateDirectory(m_directory, 2) == 0;
        if (m_directoryMade)
            m_writer.write(fileNameFor(directory),
                           CopyRecordFormat::encode(header(directory, st), record.entries));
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
        const auto fields = CopyRecordFormat::readHead(head);
        if (!fields || !fields->directory.startsWith('/'))
            return false;
        struct stat st;
        if (::stat(fields->directory.constData(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR;
        return !S_ISDIR(st.st_mode) || qint64(st.st_dev) != fields->device ||
               qint64(st.st_ino) != fields->inode;
    }

    CopyRecordSession::Mode m_mode;
    bool m_trustEntries = true;
    QByteArray m_owner;         // empty: nothing is recorded
    QSet<QByteArray> m_saved;   // names of the record files this session wrote
    QSet<QByteArray> m_ignored; // record files that were there and not read
    QByteArray m_directory;     // empty: records are neither read nor kept
    bool m_directoryMade = false;
    RecordFileWriter m_writer{m_directory};
    QHash<NameKey, DirectoryRecord> m_records;

public:
    QHash<NameKey, QList<QByteArray>> attributeNames; // by directory

private:
    std::deque<QByteArray> m_held; // the keys of m_records, oldest first
    // Which session and which arrangement of m_records a thread's record at
    // hand belongs to.
    const quint64 m_id = ++sessionsBegun;
    quint64 m_layout = 0;
};

// A session is begun and ended while no copy runs.
Session *current = nullptr;

// The current session's lock, held; none without a session.
std::unique_lock<SpinningMutex> lockedSession()
{
    return current ? std::unique_lock<SpinningMutex>(current->lock)
                   : std::unique_lock<SpinningMutex>();
}

void countSettled(Settled how)
{
    CopyRecordSession::Counts &counts = current->counts;
    ++(how == Settled::Vouched    ? counts.vouched
       : how == Settled::Compared ? counts.compared
                                  : counts.written);
}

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
    const auto lock = lockedSession();
    return current ? current->counts : Counts{};
}

bool RecordKnows(const QByteArray &target)
{
    const auto lock = lockedSession();
    if (!current || !current->trustsEntries())
        return false;
    const DirectoryRecord &record = current->ofTarget(target);
    const auto it = record.entries.constFind(nameIn(target));
    return it != record.entries.cend() && it->vouches;
}

bool RecordHolds(const QByteArray &target)
{
    const auto lock = lockedSession();
    return current && current->ofTarget(target).entries.contains(nameIn(target));
}

bool RecordKnowsSomeIn(const QByteArray &directory)
{
    const auto lock = lockedSession();
    if (!current || !current->trustsEntries())
        return false;
    const CopyRecordFormat::Entries &entries = current->ofTarget(directory).entries;
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const CopyRecordFormat::Entry &entry) { return entry.vouches; });
}

bool RecordKnowsAbsent(const QByteArray &target)
{
    const auto lock = lockedSession();
    if (!current)
        return false;
    const DirectoryRecord &record = current->ofTarget(target);
    return record.absentAtStart && !record.entries.contains(nameIn(target));
}

void RecordLookAtDirectory(const QByteArray &target)
{
    const auto lock = lockedSession();
    if (current)
        current->ofTarget(target);
}

void RecordDirectoryMade(const QByteArray &directory)
{
    const auto lock = lockedSession();
    if (current)
        current->ofTarget(directory).absentAtStart = true;
}

QList<QByteArray> SessionAttributeNames(const QByteArray &directory,
                                        const std::function<QList<QByteArray>()> &probe)
{
    {
        const auto lock = lockedSession();
        if (!current)
            return probe();
        const auto it = current->attributeNames.constFind(directory);
        if (it != current->attributeNames.cend())
            return *it;
    }
    // Two threads may probe one directory at once: both find the same.
    const QList<QByteArray> names = probe();
    const auto lock = lockedSession();
    if (current->attributeNames.size() > 1000)
        current->attributeNames.clear();
    current->attributeNames.insert(directory, names);
    return names;
}

namespace {

// The functions below with the session lock held.

bool vouches(const QByteArray &target, const struct stat &sourceStat, const struct stat &targetStat)
{
    if (!current || !current->trustsEntries())
        return false;
    const DirectoryRecord &record = current->ofTarget(target);
    const auto it = record.entries.constFind(nameIn(target));
    return it != record.entries.cend() && CopyRecordTrust::vouches(*it, sourceStat, targetStat) &&
           current->trust.sourceKeepsChangeTimes(sourceStat.st_dev);
}

void recordTarget(const QByteArray &target, const struct stat &sourceStat,
                  const timespec &sourceSeen, const struct stat &targetStat,
                  const timespec &targetSeen, Settled how)
{
    if (!current)
        return;
    countSettled(how);
    DirectoryRecord &record = current->ofTarget(target);
    const auto it = record.entries.constFind(nameIn(target));
    // Vouched for and left as it was: the entry stands as it is.
    if (how == Settled::Vouched && it != record.entries.cend() &&
        it->target == CopyRecordTrust::stampOf(targetStat))
        return;
    const QByteArray directory = directoryOf(target);
    Entry entry{CopyRecordTrust::stampOf(sourceStat), CopyRecordTrust::stampOf(targetStat), false};
    const auto &directoryStat = current->directoryStat(directory, record);
    entry.vouches = directoryStat && current->trust.mayVouch(directory, *directoryStat, sourceStat,
                                                             sourceSeen, targetStat, targetSeen);
    if (it != record.entries.cend() && it->vouches == entry.vouches && it->source == entry.source &&
        it->target == entry.target)
        return;
    const qsizetype start = nameStart(target);
    record.entries.insert(QByteArray(target.constData() + start, target.size() - start), entry);
    record.dirty = true;
}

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

// directoryStat, when given, receives the state of target's directory (as
// the session found it) where nothing is in the way.
int replaceBarrier(const QByteArray &target, const struct stat &targetStat,
                   struct stat *directoryStat = nullptr)
{
    const QByteArray directory = directoryOf(target);
    const QByteArray path = directory.isEmpty() ? QByteArrayLiteral(".") : directory;
    struct stat dir;
    int code = 0;
    if (!current) {
        if (::stat(path.constData(), &dir) != 0)
            return errno;
        code = writeBarrier(path);
    } else {
        DirectoryRecord &record = current->ofTarget(target);
        const auto &seen = current->directoryStat(directory, record);
        if (!seen)
            return ENOENT;
        dir = *seen;
        if (!record.barrier)
            record.barrier = writeBarrier(path);
        code = *record.barrier;
    }
    if (code == 0)
        code = stickyBarrier(dir, targetStat);
    if (code == 0 && directoryStat)
        *directoryStat = dir;
    return code;
}

// The state of target's directory, as the session found it; nullopt where
// it is missing.
std::optional<struct stat> directoryStatOf(const QByteArray &target)
{
    if (current)
        return current->directoryStat(directoryOf(target), current->ofTarget(target));
    struct stat dir;
    if (::stat(pathOf(directoryOf(target)), &dir) != 0)
        return std::nullopt;
    return dir;
}

} // namespace

bool RecordVouches(const QByteArray &target, const struct stat &sourceStat,
                   const struct stat &targetStat)
{
    const auto lock = lockedSession();
    return vouches(target, sourceStat, targetStat);
}

void CountSettled(Settled how)
{
    const auto lock = lockedSession();
    if (current)
        countSettled(how);
}

void RecordTarget(const QByteArray &target, const struct stat &sourceStat,
                  const timespec &sourceSeen, const struct stat &targetStat,
                  const timespec &targetSeen, Settled how)
{
    const auto lock = lockedSession();
    recordTarget(target, sourceStat, sourceSeen, targetStat, targetSeen, how);
}

int ReplaceBarrier(const QByteArray &target, const struct stat &targetStat)
{
    const auto lock = lockedSession();
    return replaceBarrier(target, targetStat);
}

bool RecordOwnedAsNew(const QByteArray &target, const struct stat &targetStat)
{
    const auto lock = lockedSession();
    const std::optional<struct stat> directory = directoryStatOf(target);
    return directory && OwnedAsNew(*directory, targetStat);
}

int RecordSettleVouched(const QByteArray &target, const struct stat &sourceStat,
                        const struct stat &targetStat, const timespec &seen)
{
    const auto lock = lockedSession();
    if (!vouches(target, sourceStat, targetStat))
        return -1;
    struct stat directory;
    if (const int code = replaceBarrier(target, targetStat, &directory))
        return code;
    if (!OwnedAsNew(directory, targetStat))
        return -1;
    recordTarget(target, sourceStat, seen, targetStat, seen, Settled::Vouched);
    return 0;
}
