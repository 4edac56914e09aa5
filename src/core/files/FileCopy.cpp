#include "core/files/FileCopy.h"

#include "core/files/CopyPace.h"
#include "core/files/CopyQueue.h"
#include "core/files/CopyRecord.h"
#include "core/files/DirectorySearch.h"
#include "core/files/FileReplace.h"
#include "core/files/LeftoverSweep.h"
#include "core/files/PlacedFiles.h"
#include "core/files/TreeWalk.h"
#include "core/system/FileDescriptor.h"
#include "core/system/SystemPaths.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using CopiedFileReport = std::function<void(const CopiedFile &)>;

void reportCopyFault(const QString &source, const QString &target, int error)
{
    ShowOkBox(QStringLiteral("Beim Kopieren der Datei \"%1\" nach \"%2\" ist ein Fehler "
                             "aufgetreten (%3).")
                  .arg(source, target, CopyErrorText(error)));
}

void reportLink(const QString &link)
{
    ReportFault(LinkFaultText(link));
}

// A link in a target's way: the link as shown, and whether the file is the
// first to meet it (only that one shows the box).
struct LinkInWay
{
    QString path;
    bool first = false;
};

// The size of a file the copy did not get to open, for the counts.
qint64 sizeOf(const FilePlace &file)
{
    struct stat st;
    return ::fstatat(file.directory, file.name.constData(), &st, 0) == 0 && S_ISREG(st.st_mode)
               ? qint64(st.st_size)
               : 0;
}

// What became of file: error, and the source's size as the copy saw it.
void noteOutcome(int error, const FilePlace &source, CopiedFile *file)
{
    file->error = error;
    file->bytes = file->copy.sourceSize < 0 ? sizeOf(source) : file->copy.sourceSize;
}

// Copies one file; runs on any thread, tells nobody.
void copyFile(const FilePlace &source, const FilePlace &target, CopiedFile *file)
{
    noteOutcome(ReplaceFileWithCopy(source, target, &file->copy), source, file);
}

// The walk's levels of the target are looked at by the walk and made by the
// copies on the workers: one lock for all of them.
std::recursive_mutex levelLock;

// One directory of a copy's target, looked at once. The first is opened
// following links (the destination directory may be one); every one below
// it without, so that nothing is written through a link planted in the
// target: such a directory counts as a link, and so does all below it.
class TargetLevel final : public DirectoryMaker
{
public:
    enum class State
    {
        Open,
        Missing,
        Link,  // linkPath names the link
        Failed // error tells why
    };

    // path ends in "/" (or is empty: the working directory).
    TargetLevel(std::shared_ptr<TargetLevel> parent, const QByteArray &path, const QByteArray &name)
        : m_parent(std::move(parent)), m_path(path), m_name(name)
    {
    }

    const QByteArray &path() const { return m_path; }
    int handle() const
    {
        const std::lock_guard<std::recursive_mutex> lock(levelLock);
        return m_fd.get();
    }
    const QByteArray &linkPath() const { return m_linkPath; }

    State state()
    {
        const std::lock_guard<std::recursive_mutex> lock(levelLock);
        if (!m_state)
            look();
        return *m_state;
    }

    // True the first time the link behind this level is to be reported.
    bool firstReportOfLink()
    {
        const std::lock_guard<std::recursive_mutex> lock(levelLock);
        TargetLevel *owner = this;
        while (owner->m_parent && owner->m_parent->state() == State::Link)
            owner = owner->m_parent.get();
        return !std::exchange(owner->m_linkReported, true);
    }

    int make(int *directory) override
    {
        const std::lock_guard<std::recursive_mutex> lock(levelLock);
        if (state() == State::Missing) {
            // A directory that cannot be made shows as missing (ENOENT), as
            // the path of a copy taken whole shows it and the dry run
            // foretells it (AssessTarget).
            if (!m_parent) {
                MakePath(m_path);
                look();
            } else if (const int code = m_parent->make(nullptr); code == 0) {
                if (::mkdirat(m_parent->handle(), m_name.constData(), 0777) == 0)
                    RecordDirectoryMade(m_path);
                look();
            } else if (*m_state == State::Missing) {
                return code;
            }
        }
        switch (*m_state) {
        case State::Open:
            if (directory)
                *directory = m_fd.get();
            return 0;
        case State::Link:
            return ELOOP;
        case State::Missing:
            return ENOENT;
        case State::Failed:
            return m_error;
        }
        return EINVAL;
    }

    // Makes this level alone where it is missing and the one above is
    // there (the first level: where its parent directory is); true when
    // this call made it.
    bool makeAlone()
    {
        const std::lock_guard<std::recursive_mutex> lock(levelLock);
        if (state() != State::Missing)
            return false;
        const bool made = m_parent
                              ? m_parent->state() == State::Open &&
                                    ::mkdirat(m_parent->handle(), m_name.constData(), 0777) == 0
                              : ::mkdir(m_path.constData(), 0777) == 0;
        if (made)
            RecordDirectoryMade(m_path);
        look();
        return made;
    }

    // The level's handle, for one who keeps it beyond the level, which is
    // done with then.
    std::shared_ptr<const FileDescriptor> releaseHandle()
    {
        const std::lock_guard<std::recursive_mutex> lock(levelLock);
        if (state() != State::Open)
            return nullptr;
        return std::make_shared<const FileDescriptor>(m_fd.release());
    }

private:
    void look()
    {
        if (m_parent) {
            switch (m_parent->state()) {
            case State::Open:
                break;
            case State::Link:
                m_linkPath = m_parent->m_linkPath;
                m_state = State::Link;
                return;
            case State::Missing:
                m_state = State::Missing;
                return;
            case State::Failed:
                m_error = m_parent->m_error;
                m_state = State::Failed;
                return;
            }
            m_fd.reset(::openat(m_parent->handle(), m_name.constData(),
                                O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        } else {
            m_fd.reset(OpenDirectoryHandle(m_path));
        }
        if (m_fd.isOpen()) {
            m_state = State::Open;
            return;
        }
        m_error = errno;
        struct stat st;
        if (m_parent && (m_error == ENOTDIR || m_error == ELOOP) &&
            ::fstatat(m_parent->handle(), m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode)) {
            m_linkPath = StripTrailingSlash(m_path);
            m_state = State::Link;
        } else {
            m_state = m_error == ENOENT ? State::Missing : State::Failed;
        }
    }

    static void MakePath(const QByteArray &directory)
    {
        for (qsizetype end = directory.indexOf('/', 1); end >= 0;
             end = directory.indexOf('/', end + 1))
            ::mkdir(directory.left(end).constData(), 0777);
    }

    static QByteArray StripTrailingSlash(const QByteArray &path)
    {
        return path.endsWith('/') && path.size() > 1 ? path.chopped(1) : path;
    }

    std::shared_ptr<TargetLevel> m_parent; // kept open while a level below is

    QByteArray m_path;
    QByteArray m_name;
    FileDescriptor m_fd;
    std::optional<State> m_state;
    int m_error = 0;
    QByteArray m_linkPath;
    bool m_linkReported = false;
};

// The levels from the destination directory (followed where it is a link)
// down to a target directory below it (each looked at without following);
// each level holds the one above it. Below it is what its text and the
// directory's read as lying below (ReadLexically), step by step: "a//b" and
// "a/./b" add no level, "a/b/.." is "a"; a directory that does not lie below
// it is a level of its own, taken as it stands.
class TargetPath
{
public:
    TargetPath(const QByteArray &directory, const QByteArray &destination)
    {
        const std::optional<QByteArrayList> steps =
            destination.isEmpty() ? std::nullopt : StepsBelow(directory, destination);
        if (!steps) {
            m_last =
                std::make_shared<TargetLevel>(nullptr, AddTrailingSlash(directory), QByteArray());
            return;
        }
        QByteArray path = AddTrailingSlash(destination);
        m_last = std::make_shared<TargetLevel>(nullptr, path, QByteArray());
        for (const QByteArray &name : *steps) {
            path += name + '/';
            m_last = std::make_shared<TargetLevel>(m_last, path, name);
        }
    }

    const std::shared_ptr<TargetLevel> &last() const { return m_last; }

private:
    std::shared_ptr<TargetLevel> m_last;
};

// Where the file name goes in level, or nullopt when level is a link (link
// then names it; every file behind it is a fault).
std::optional<FilePlace> placeIn(TargetLevel &level, const QByteArray &name, LinkInWay *link)
{
    const QByteArray path = level.path() + name;
    switch (level.state()) {
    case TargetLevel::State::Open:
        return FilePlace(path, level.handle(), name);
    case TargetLevel::State::Missing:
    case TargetLevel::State::Failed:
        return FilePlace(path, &level, name);
    case TargetLevel::State::Link:
        link->path = DisplayPath(level.linkPath());
        link->first = level.firstReportOfLink();
        return std::nullopt;
    }
    return std::nullopt;
}

// What a file's places need open: the source directory and the target's
// level (and with it those above). Work that outlives the walk's stay in
// the directory keeps them.
struct DirectoryHold
{
    std::shared_ptr<FileDescriptor> source;
    std::shared_ptr<TargetLevel> target;
};

// What the walk hands on: as TreeFileAction, with the link in the target's
// way, and what the places need open.
using WalkAction =
    std::function<bool(const FilePlace &source, const FilePlace &target, int error,
                       const LinkInWay &link, const std::shared_ptr<const DirectoryHold> &hold)>;
// A way to a directory the walk refuses, with the fault to report (empty
// once it was reported).
using RefusalAction = std::function<void(const QString &fault)>;

// One CopyTree: the walk's path, and the target directory, which the walk
// must not enter when it lies inside the source (or every run would copy the
// earlier copies once more, one level deeper). It may come into being during
// the walk, so it is looked for until it is there. Source directories are
// read relative to their open parent, target ones made and opened relative
// to theirs: the depth of a tree is not limited by the length of its paths.
// leaving runs as the walk leaves a directory.
class TreeCopy
{
public:
    TreeCopy(const QString &pattern, const QByteArray &targetRoot, const WalkAction &action,
             const std::function<void()> &leaving = {}, const RefusalAction &refused = {})
        : m_pattern(pattern), m_targetRoot(targetRoot), m_action(action), m_leaving(leaving),
          m_refused(refused)
    {
    }

    // sourceName is looked up from parent (AT_FDCWD: a path); source is the
    // directory's whole path, for the messages.
    bool copy(int parent, const QByteArray &sourceName, const QByteArray &sourceDir,
              const std::shared_ptr<TargetLevel> &target, bool withSubDirs)
    {
        const QByteArray source = AddTrailingSlash(sourceDir);
        DirectoryListing listing;
        auto hold = std::make_shared<DirectoryHold>();
        hold->source = std::make_shared<FileDescriptor>();
        hold->target = target;
        int error = 0;
        // A source that cannot be searched, or only in part, would otherwise
        // copy nothing, or part, and pass.
        if (!ReadDirectoryAt(parent, sourceName.isEmpty() ? QByteArrayLiteral(".") : sourceName,
                             &listing, &error, hold->source.get())) {
            m_action(FilePlace(source + QFile::encodeName(m_pattern)), FilePlace(target->path()),
                     error, {}, hold);
            return false;
        }
        const bool result = copyListed(listing, hold, source, withSubDirs);
        if (m_leaving)
            m_leaving();
        return result;
    }

private:
    bool copyListed(const DirectoryListing &listing,
                    const std::shared_ptr<const DirectoryHold> &hold, const QByteArray &source,
                    bool withSubDirs)
    {
        const FileDescriptor &handle = *hold->source;
        TargetLevel &target = *hold->target;
        bool result = true;
        for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
            if (entry.isDirectory || !MatchesPattern(entry.name, m_pattern))
                continue;
            const FilePlace from(source + entry.name, handle.get(), entry.name);
            LinkInWay link;
            const std::optional<FilePlace> to = placeIn(target, entry.name, &link);
            const bool done = to ? m_action(from, *to, 0, {}, hold)
                                 : m_action(from, FilePlace(target.path() + entry.name),
                                            TargetBehindLink, link, hold);
            if (!done)
                result = false;
        }
        if (!withSubDirs)
            return result;
        m_path.enter(listing.id);
        for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
            if (isTarget(entry))
                continue;
            QString fault;
            switch (m_path.check(entry, source + entry.name, m_refused ? &fault : nullptr)) {
            case WalkPath::Step::Enter: {
                const auto sub = std::make_shared<TargetLevel>(
                    hold->target, target.path() + entry.name + '/', entry.name);
                if (!copy(handle.get(), entry.name, source + entry.name, sub, true))
                    result = false;
                // A large tree must not freeze the window or its cancel.
                ProcessPendingEvents();
                break;
            }
            case WalkPath::Step::Refused:
                if (m_refused)
                    m_refused(fault);
                result = false;
                break;
            case WalkPath::Step::Pass:
                break;
            }
        }
        m_path.leave();
        return result;
    }

    bool isTarget(const DirectoryEntry &entry)
    {
        if (!entry.isDirectory)
            return false;
        if (!m_targetId) {
            DirectoryId id;
            if (StatDirectory(m_targetRoot, &id))
                m_targetId = id;
        }
        return m_targetId == entry.id;
    }

    const QString &m_pattern;
    QByteArray m_targetRoot;
    const WalkAction &m_action;
    std::function<void()> m_leaving;
    RefusalAction m_refused;
    std::optional<DirectoryId> m_targetId;
    WalkPath m_path;
};

bool isSpaceError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

} // namespace

QString LinkFaultText(const QString &link)
{
    return QStringLiteral("Im Ziel ist \"%1\" ein Verweis und kein Verzeichnis; durch ihn wird "
                          "nicht geschrieben.")
        .arg(link);
}

bool ReportCopiedFile(const CopiedFile &file)
{
    RunWatcher &watcher = CurrentRunWatcher();
    switch (file.kind) {
    case CopiedFile::Kind::UnreadableDirectory:
        reportCopyFault(file.source, file.target, file.error);
        return false;
    case CopiedFile::Kind::RefusedWay:
        if (!file.fault.isEmpty())
            ReportFault(file.fault);
        return false;
    case CopiedFile::Kind::BehindLink:
        if (file.firstAtLink)
            reportLink(file.link);
        watcher.fileStarted(file.source);
        watcher.fileFinished(file.source, file.target, CopyOutcome::Failed, file.bytes,
                             LinkFaultText(file.link));
        return false;
    case CopiedFile::Kind::Copy:
        break;
    }
    watcher.fileStarted(file.source);
    if (file.error != 0) {
        reportCopyFault(file.source, file.target, file.error);
        watcher.fileFinished(file.source, file.target, CopyOutcome::Failed, file.bytes,
                             CopyErrorText(file.error));
        return false;
    }
    const TargetState found = file.copy.found;
    PlacedFiles::notePlaced(file.targetPath, file.copy.left,
                            found == TargetState::New || found == TargetState::Changed);
    const CopyOutcome outcome = found == TargetState::Equal      ? CopyOutcome::Equal
                                : found == TargetState::Adjusted ? CopyOutcome::Adjusted
                                                                 : CopyOutcome::Copied;
    watcher.fileFinished(file.source, file.target, outcome, file.bytes, {});
    return true;
}

namespace {

// The target directories whose copies may be in hand at once: each keeps a
// few directories open.
constexpr int maxDirectoriesInFlight = 32;

// The files of one CopyTree handed to a queue's workers, a lane per target
// directory, so that the walk goes on into the next directories while the
// copies of the last ones are done; each outcome is told on the queue's
// thread, in the order of the walk.
//
// A full disk must fail the files one at a time fails: the first copy that
// finds it full stops the workers, and at its turn the new files later ones
// wrote are taken back (and copies written ahead for later entries
// dropped), after which it and all after it are copied in order.
class QueuedTreeCopy
{
public:
    QueuedTreeCopy(CopyQueue &queue, const SpaceRelease &releaseSpace, CopiedFileReport report)
        : m_queue(queue), m_releaseSpace(releaseSpace),
          m_report(std::make_shared<const CopiedFileReport>(std::move(report)))
    {
    }

    // The walk's action.
    bool take(const FilePlace &source, const FilePlace &target, int error, const LinkInWay &link,
              const std::shared_ptr<const DirectoryHold> &hold)
    {
        auto file = std::make_shared<CopiedFile>();
        file->targetPath = target.path;
        file->error = error;
        // The paths as shown are made by the copy's work, off this thread.
        if (error == 0) {
            PlacedFiles::noteTargetAhead(target.path);
            const bool inRuns = m_pace.fast() || (!target.maker && recordKnowsSomeIn(hold));
            addToRun(file, source, target, hold);
            if (!inRuns)
                handOverRun();
            return true;
        }
        describe(*file, source, target);
        if (error == TargetBehindLink) {
            file->kind = CopiedFile::Kind::BehindLink;
            file->link = link.path;
            file->firstAtLink = link.first;
            file->bytes = sizeOf(source);
        } else {
            file->kind = CopiedFile::Kind::UnreadableDirectory;
        }
        tell(file);
        return true;
    }

    static void describe(CopiedFile &file, const FilePlace &source, const FilePlace &target)
    {
        file.source = DisplayPath(source.path);
        file.target = DisplayPath(target.path);
    }

    void refused(const QString &fault)
    {
        auto file = std::make_shared<CopiedFile>();
        file->kind = CopiedFile::Kind::RefusedWay;
        file->fault = fault;
        tell(file);
    }

    // As the walk leaves a directory, and once it is done.
    void leaving()
    {
        handOverRun();
        m_queue.limitLanes(maxDirectoriesInFlight);
    }

private:
    struct RunFile
    {
        std::shared_ptr<CopiedFile> file;
        FilePlace source;
        FilePlace target;
        bool pending = true; // to be done (again)
    };
    using Run = std::vector<RunFile>;

    // Handing a file over to a worker costs about as much as the two looks
    // that settle one the record knows, and on a local disk a good part of
    // a small copy (20,000 new files on two processors: 0.9 of the time in
    // runs): those go in runs of one directory's files. Where copies wait
    // for round trips, each new file is a run of its own, so that every
    // worker can take a directory's files.
    static constexpr size_t runLength = 64;

    void tell(const std::shared_ptr<CopiedFile> &file)
    {
        handOverRun();
        m_queue.add({}, [report = m_report, file] { (*report)(*file); });
    }

    // Asked once per directory: where the record knows any file, the
    // workers take its files in runs (settling those they can).
    bool recordKnowsSomeIn(const std::shared_ptr<const DirectoryHold> &hold)
    {
        if (m_askedHold != hold) {
            m_askedHold = hold;
            m_recordKnowsSome = RecordKnowsSomeIn(hold->target->path());
        }
        return m_recordKnowsSome;
    }

    void addToRun(const std::shared_ptr<CopiedFile> &file, const FilePlace &source,
                  const FilePlace &target, const std::shared_ptr<const DirectoryHold> &hold)
    {
        if (m_runHold != hold)
            handOverRun();
        m_runHold = hold;
        m_run.push_back({file, source, target});
        if (m_run.size() >= runLength)
            handOverRun();
    }

    // One worker copies (or settles) a run's files one after another.
    void handOverRun()
    {
        if (m_run.empty())
            return;
        auto run = std::make_shared<Run>(std::move(m_run));
        m_run.clear();
        const auto work = [this, run, hold = m_runHold] {
            for (RunFile &one : *run) {
                if (one.file->source.isEmpty())
                    describe(*one.file, one.source, one.target);
                if (!std::exchange(one.pending, false))
                    continue;
                timedCopy(one.source, one.target, one.file.get());
                if (isSpaceError(one.file->error))
                    m_queue.runRestInOrder();
            }
        };
        const auto undo = [run, hold = m_runHold] {
            bool again = false;
            for (RunFile &one : *run) {
                if (takeBack(*one.file, one.target, *hold))
                    again = one.pending = true;
            }
            return again;
        };
        const auto told = [this, run, hold = m_runHold] {
            for (auto one = run->begin(); one != run->end(); ++one) {
                // Taken back for a file before it in this run.
                if (std::exchange(one->pending, false))
                    copyAgain(*one->file, one->source, one->target);
                if (firstToFindDiskFull(*one->file)) {
                    for (auto later = one + 1; later != run->end(); ++later)
                        later->pending = takeBack(*later->file, later->target, *hold);
                    copyAgain(*one->file, one->source, one->target);
                }
                (*m_report)(*one->file);
            }
        };
        m_queue.add(work, told, m_runHold->target.get(), undo, int(run->size()));
    }

    // What a full disk takes back of a copy a worker made: true when it is to
    // be made again at its turn (it found the disk full, or the new file it
    // wrote is removed again); a target it replaced or settled stands.
    static bool takeBack(const CopiedFile &file, const FilePlace &target, const DirectoryHold &hold)
    {
        if (isSpaceError(file.error))
            return true;
        if (file.error != 0 || file.copy.found != TargetState::New)
            return false;
        const int directory = target.maker ? hold.target->handle() : target.directory;
        return ::unlinkat(directory, target.name.constData(), 0) == 0;
    }

    // At the turn of a copy that found the disk full, the first one takes
    // back what the items after it did and drops the copies written ahead:
    // true when file is that one, to be made again.
    bool firstToFindDiskFull(const CopiedFile &file)
    {
        if (!isSpaceError(file.error) || m_tookBack)
            return false;
        m_tookBack = true;
        m_queue.undoLater();
        if (m_releaseSpace)
            m_releaseSpace();
        return true;
    }

    static void copyAgain(CopiedFile &file, const FilePlace &source, const FilePlace &target)
    {
        file.copy = {};
        copyFile(source, target, &file);
    }

    void timedCopy(const FilePlace &source, const FilePlace &target, CopiedFile *file)
    {
        m_pace.time([&] { copyFile(source, target, file); });
    }

    CopyQueue &m_queue;
    const SpaceRelease &m_releaseSpace;
    const std::shared_ptr<const CopiedFileReport> m_report;
    CopyPace m_pace;
    Run m_run;
    std::shared_ptr<const DirectoryHold> m_runHold;
    std::shared_ptr<const DirectoryHold> m_askedHold;
    bool m_recordKnowsSome = false;
    bool m_tookBack = false;
};

// CopyTree on queue; report gets each outcome on queue's thread, in the order
// of the walk, every one before the return.
void queueTreeCopy(CopyQueue &queue, const QString &sourceDir, const QString &pattern,
                   const QString &targetDir, bool withSubDirs, const QString &destinationDirectory,
                   const SpaceRelease &releaseSpace, CopiedFileReport report)
{
    QueuedTreeCopy copies(queue, releaseSpace, std::move(report));
    const WalkAction action = [&copies](const FilePlace &source, const FilePlace &target, int error,
                                        const LinkInWay &link,
                                        const std::shared_ptr<const DirectoryHold> &hold) {
        return copies.take(source, target, error, link, hold);
    };
    const RefusalAction refused = [&copies](const QString &fault) { copies.refused(fault); };
    const QByteArray target = QFile::encodeName(targetDir);
    TargetPath levels(target, QFile::encodeName(destinationDirectory));
    TreeCopy walk(
        pattern, target, action, [&copies] { copies.leaving(); }, refused);
    const QByteArray source = QFile::encodeName(sourceDir);
    walk.copy(AT_FDCWD, source, source, levels.last(), withSubDirs);
    copies.leaving();
    queue.reportAll();
}

} // namespace

namespace {

// The way to a single file's target: right in the destination directory its
// path is taken whole, which spares a lookup per entry, and so is a target
// that does not lie below it; below it, level by level without following
// links.
class SingleTarget
{
public:
    SingleTarget(const QByteArray &targetPath, const QString &destinationDirectory)
        : m_path(targetPath)
    {
        if (destinationDirectory.isEmpty())
            return;
        const qsizetype slash = targetPath.lastIndexOf('/');
        const QByteArray directory = targetPath.left(slash + 1);
        const QByteArray destination = AddTrailingSlash(QFile::encodeName(destinationDirectory));
        if (directory == destination)
            return;
        const std::optional<QByteArrayList> steps = StepsBelow(directory, destination);
        if (!steps)
            return;
        m_name = targetPath.mid(slash + 1);
        // "d/link/../a.txt" is d/a.txt, not a.txt beside what the link points to.
        if (steps->isEmpty())
            m_path = destination + m_name;
        else
            m_levels.emplace(directory, destination);
    }

    // Where the copy goes; nullopt when a level is a link (link names it).
    std::optional<FilePlace> place(LinkInWay *link)
    {
        if (!m_levels)
            return FilePlace(m_path);
        return placeIn(*m_levels->last(), m_name, link);
    }

private:
    QByteArray m_path;
    std::optional<TargetPath> m_levels;
    QByteArray m_name;
};

// Where a single file's copy goes: in directory, the target's directory held
// open (OpenTargetDirectory), else as way finds it (kept for the levels it
// holds open).
std::optional<FilePlace> singleFilePlace(const QByteArray &targetPath,
                                         const QString &destinationDirectory,
                                         const std::shared_ptr<const FileDescriptor> &directory,
                                         std::optional<SingleTarget> &way, LinkInWay *link)
{
    if (directory) {
        const qsizetype slash = targetPath.lastIndexOf('/');
        const QByteArray name = targetPath.mid(slash + 1);
        // Its path as it reads, as the levels would give it: "d/x/../a.txt" is d/a.txt.
        const bool plain =
            !targetPath.contains("/.") && !targetPath.contains("//") && !targetPath.startsWith('.');
        return FilePlace(plain ? targetPath
                               : PathReadBelow(targetPath.left(slash + 1),
                                               QFile::encodeName(destinationDirectory)) +
                                     name,
                         directory->get(), name);
    }
    way.emplace(targetPath, destinationDirectory);
    return way->place(link);
}

} // namespace

std::shared_ptr<const FileDescriptor> OpenTargetDirectory(const QString &directory,
                                                          const QString &destinationDirectory,
                                                          DirectoryMaking making, bool *made)
{
    const TargetPath levels(AddTrailingSlash(QFile::encodeName(directory)),
                            QFile::encodeName(destinationDirectory));
    TargetLevel &last = *levels.last();
    bool madeNow = false;
    if (making == DirectoryMaking::MakeAll)
        madeNow = last.state() == TargetLevel::State::Missing && last.make(nullptr) == 0;
    else if (making == DirectoryMaking::MakeLast)
        madeNow = last.makeAlone();
    if (made)
        *made = madeNow;
    return last.releaseHandle();
}

void RemoveMadeTargetDirectory(const QString &directory, const QString &destinationDirectory)
{
    const QByteArray path = WithoutTrailingSlashes(QFile::encodeName(directory));
    const qsizetype slash = path.lastIndexOf('/');
    const TargetPath parent(path.left(slash + 1), QFile::encodeName(destinationDirectory));
    TargetLevel &level = *parent.last();
    if (level.state() == TargetLevel::State::Open)
        ::unlinkat(level.handle(), path.mid(slash + 1).constData(), AT_REMOVEDIR);
}

std::optional<QByteArray> SingleFileWay(const QString &target, const QString &destinationDirectory,
                                        QString *link)
{
    LinkInWay met;
    const std::optional<FilePlace> place =
        SingleTarget(QFile::encodeName(target), destinationDirectory).place(&met);
    if (!place) {
        reportLink(met.path);
        *link = met.path;
        return std::nullopt;
    }
    return place->path;
}

class PreparedSingleFile
{
public:
    std::optional<SingleTarget> way;
    // The paths as the system and as the user see them, made here, off the
    // thread that tells the entries.
    QByteArray sourcePath;
    QByteArray targetPath;
    QString shownSource;
    QString shownTarget;
    // A target taken whole: its directory, for the turn (and for taking
    // back a name given ahead).
    std::shared_ptr<const FileDescriptor> directory;
    std::optional<FilePlace> place;
    std::shared_ptr<PreparedCopy> copy;
};

std::shared_ptr<PreparedSingleFile>
PrepareSingleFile(const QString &source, const QString &target, const QString &destinationDirectory,
                  const std::shared_ptr<const FileDescriptor> &targetDirectory)
{
    const QByteArray targetPath = QFile::encodeName(target);
    auto prepared = std::make_shared<PreparedSingleFile>();
    LinkInWay link;
    prepared->place =
        singleFilePlace(targetPath, destinationDirectory, targetDirectory, prepared->way, &link);
    if (!prepared->place)
        return nullptr;
    prepared->directory = targetDirectory;
    // On a network file system each step of a path is a round trip: the
    // turn names the copy from the open directory.
    if (prepared->place->directory == AT_FDCWD) {
        const qsizetype slash = prepared->place->path.lastIndexOf('/');
        auto own = std::make_shared<FileDescriptor>(
            OpenDirectoryHandle(prepared->place->path.left(slash + 1)));
        if (!own->isOpen())
            return nullptr;
        prepared->directory = std::move(own);
        prepared->place.emplace(prepared->place->path, prepared->directory->get(),
                                prepared->place->path.mid(slash + 1));
    }
    prepared->sourcePath = QFile::encodeName(source);
    prepared->copy = PrepareCopy(FilePlace(prepared->sourcePath), *prepared->place);
    if (!prepared->copy)
        return nullptr;
    prepared->targetPath = targetPath;
    prepared->shownSource = DisplayPath(prepared->sourcePath);
    prepared->shownTarget = DisplayPath(targetPath);
    return prepared;
}

bool NameSingleFileAhead(PreparedSingleFile &prepared)
{
    return NameAhead(*prepared.copy, *prepared.place);
}

bool CopySingleFile(const QString &source, const QString &target,
                    const QString &destinationDirectory, PreparedSingleFile *prepared,
                    const SpaceRelease &releaseSpace,
                    const std::shared_ptr<const FileDescriptor> &targetDirectory)
{
    const LeftoverSweep sweep;
    const QByteArray targetPath = prepared ? prepared->targetPath : QFile::encodeName(target);
    const QByteArray sourcePath = prepared ? prepared->sourcePath : QFile::encodeName(source);
    CopiedFile file;
    file.source = prepared ? prepared->shownSource : DisplayPath(sourcePath);
    file.target = prepared ? prepared->shownTarget : DisplayPath(targetPath);
    std::optional<SingleTarget> way;
    LinkInWay link;
    const std::optional<FilePlace> place =
        prepared ? prepared->place
                 : singleFilePlace(targetPath, destinationDirectory, targetDirectory, way, &link);
    if (!place) {
        // A link in the target path fails the file as a link in its way would.
        file.kind = CopiedFile::Kind::BehindLink;
        file.link = link.path;
        file.firstAtLink = link.first;
        file.source = source;
        file.target = target;
        file.bytes = sizeOf(FilePlace(sourcePath));
        return ReportCopiedFile(file);
    }
    // Noted where the copy goes, "d/sub/../a.txt" as d/a.txt.
    file.targetPath = place->path;
    PlacedFiles::noteTargetAhead(file.targetPath);
    noteOutcome(ReplaceFileWithCopy(FilePlace(sourcePath), *place, &file.copy,
                                    prepared ? prepared->copy.get() : nullptr),
                FilePlace(sourcePath), &file);
    // Copies written ahead hold room that one at a time would have left free.
    if (isSpaceError(file.error) && releaseSpace && releaseSpace()) {
        file.copy = {};
        copyFile(FilePlace(sourcePath), *place, &file);
    }
    return ReportCopiedFile(file);
}

bool WalkTreeCopy(const QString &sourceDir, const QString &pattern, const QString &targetDir,
                  bool withSubDirs, const TreeFileAction &action,
                  const QString &destinationDirectory)
{
    const QByteArray target = QFile::encodeName(targetDir);
    TargetPath levels(target, QFile::encodeName(destinationDirectory));
    const WalkAction walkAction = [&action](const FilePlace &source, const FilePlace &to, int error,
                                            const LinkInWay &link,
                                            const std::shared_ptr<const DirectoryHold> &) {
        if (link.first)
            reportLink(link.path);
        return action(source, to, error, link.path);
    };
    TreeCopy walk(pattern, target, walkAction);
    const QByteArray source = QFile::encodeName(sourceDir);
    return walk.copy(AT_FDCWD, source, source, levels.last(), withSubDirs);
}

bool CopyTree(const QString &sourceDir, const QString &pattern, const QString &targetDir,
              bool withSubDirs, const QString &destinationDirectory, int jobs,
              const SpaceRelease &releaseSpace)
{
    // Without a deploy run around it, the tree is one run of its own.
    std::optional<CopyRecordSession> session;
    if (!CopyRecordSession::active())
        session.emplace();
    const LeftoverSweep sweep;
    bool ok = true;
    CopyQueue queue(jobs);
    queueTreeCopy(queue, sourceDir, pattern, targetDir, withSubDirs, destinationDirectory,
                  releaseSpace,
                  [&ok](const CopiedFile &file) { ok = ReportCopiedFile(file) && ok; });
    return ok;
}
