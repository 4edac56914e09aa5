#include "core/files/CopyRecord.h"

#include "core/files/CopyRecordFormat.h"
#include "core/files/CopyRecordTrust.h"
#include "core/system/FileDescriptor.h"
#include "core/system/SystemPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

using Entry = CopyRecordFormat::Entry;

const char *pathOf(const QByteArray &directory)
{
    return directory.isEmpty() ? "." : directory.constData();
}

QByteArray directoryOf(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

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
    explicit Session(CopyRecordSession::Mode mode) : m_mode(mode), m_owner(CopyRecordTrust::owner())
    {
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
        QFile file(QFile::decodeName(fileFor(directory)));
        if (!file.open(QIODevice::ReadOnly))
            return record;
        // A foreign or damaged record: as if there were none.
        if (auto entries = CopyRecordFormat::decode(file.readAll(), header(directory, *st)))
            record.entries = std::move(*entries);
        return record;
    }

    void save(const QByteArray &directory, const DirectoryRecord &record)
    {
        struct stat st;
        if (m_owner.isEmpty() || ::stat(pathOf(directory), &st) != 0)
            return;
        if (!m_directoryMade)
            m_directoryMade = QDir().mkpath(QFile::decodeName(m_directory));
        if (!m_directoryMade)
            return;
        const QByteArray out = CopyRecordFormat::encode(header(directory, st), record.entries);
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
        if (fd.close() != 0 || !written ||
            ::rename(temp.constData(), fileFor(directory).constData()) != 0)
            ::unlink(temp.constData());
    }

    CopyRecordSession::Mode m_mode;
    QByteArray m_owner;     // empty: nothing is recorded
    QByteArray m_directory; // empty: records are neither read nor kept
    bool m_directoryMade = false;
    QHash<QByteArray, DirectoryRecord> m_records;
    QByteArray m_lastDirectory;
    DirectoryRecord *m_last = nullptr; // set anew whenever of() may have inserted
};

Session *current = nullptr;

} // namespace

CopyRecordSession::CopyRecordSession(Mode mode)
{
    if (!current)
        current = new Session(mode);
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

bool RecordKnows(const QByteArray &target)
{
    if (!current)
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
    if (!current)
        return false;
    const DirectoryRecord &record = current->ofTarget(target);
    const auto it = record.entries.constFind(nameOf(target));
    return it != record.entries.cend() && CopyRecordTrust::vouches(*it, sourceStat, targetStat);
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
