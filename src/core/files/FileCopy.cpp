#include "core/files/FileCopy.h"

#include "core/files/CopyRecord.h"
#include "core/files/DirectorySearch.h"
#include "core/files/FileReplace.h"
#include "core/files/LeftoverSweep.h"
#include "core/files/PlacedFiles.h"
#include "core/files/TreeWalk.h"
#include "core/system/FileDescriptor.h"
#include "core/system/SystemError.h"
#include "core/system/SystemPaths.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

void reportCopyFault(const QString &source, const QString &target, int error)
{
    const QString reason = error == SourceChangedWhileCopied
                               ? QStringLiteral("die Quelldatei wurde während des Kopierens "
                                                "geändert")
                               : SystemErrorText(error);
    ShowOkBox(QStringLiteral("Beim Kopieren der Datei \"%1\" nach \"%2\" ist ein Fehler "
                             "aufgetreten (%3).")
                  .arg(source, target, reason));
}

void reportLink(const QByteArray &link)
{
    ReportFault(QStringLiteral("Im Ziel ist \"%1\" ein Verweis und kein Verzeichnis; durch ihn "
                               "wird nicht geschrieben.")
                    .arg(DisplayPath(link)));
}

// The size of a file the copy did not get to open, for the counts.
qint64 sizeOf(const FilePlace &file)
{
    struct stat st;
    return ::fstatat(file.directory, file.name.constData(), &st, 0) == 0 && S_ISREG(st.st_mode)
               ? qint64(st.st_size)
               : 0;
}

bool copyFile(const FilePlace &source, const FilePlace &target)
{
    RunWatcher &watcher = CurrentRunWatcher();
    const QString shown = DisplayPath(source.path);
    const QString shownTarget = DisplayPath(target.path);
    watcher.fileStarted(shown);
    PlacedFiles::noteTargetAhead(target.path);
    CopyResult result;
    const int error = ReplaceFileWithCopy(source, target, &result);
    const qint64 bytes = result.sourceSize < 0 ? sizeOf(source) : result.sourceSize;
    if (error != 0) {
        reportCopyFault(shown, shownTarget, error);
        watcher.fileFinished(shown, shownTarget, CopyOutcome::Failed, bytes, error);
        return false;
    }
    PlacedFiles::notePlaced(target.path, result.left);
    const CopyOutcome outcome = result.found == TargetState::Equal      ? CopyOutcome::Equal
                                : result.found == TargetState::Adjusted ? CopyOutcome::Adjusted
                                                                        : CopyOutcome::Copied;
    watcher.fileFinished(shown, shownTarget, outcome, bytes, 0);
    return true;
}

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
    TargetLevel(TargetLevel *parent, const QByteArray &path, const QByteArray &name)
        : m_parent(parent), m_path(path), m_name(name)
    {
    }

    const QByteArray &path() const { return m_path; }
    int handle() const { return m_fd.get(); }
    const QByteArray &linkPath() const { return m_linkPath; }

    State state()
    {
        if (!m_state)
            look();
        return *m_state;
    }

    // True the first time the link behind this level is to be reported.
    bool firstReportOfLink()
    {
        TargetLevel *owner = this;
        while (owner->m_parent && owner->m_parent->state() == State::Link)
            owner = owner->m_parent;
        return !std::exchange(owner->m_linkReported, true);
    }

    int make(int *directory) override
    {
        if (state() == State::Missing) {
            int code = 0;
            if (!m_parent) {
                MakePath(m_path);
                look();
            } else if ((code = m_parent->make(nullptr)) == 0) {
                if (::mkdirat(m_parent->handle(), m_name.constData(), 0777) != 0 && errno != EEXIST)
                    code = errno;
                look();
            }
            if (code != 0 && *m_state == State::Missing)
                return code;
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

    TargetLevel *m_parent;
    QByteArray m_path;
    QByteArray m_name;
    FileDescriptor m_fd;
    std::optional<State> m_state;
    int m_error = 0;
    QByteArray m_linkPath;
    bool m_linkReported = false;
};

// The levels from the destination directory (followed where it is a link)
// down to a target directory below it (each looked at without following).
class TargetPath
{
public:
    TargetPath(const QByteArray &directory, const QByteArray &destination)
    {
        const QByteArray top = AddTrailingSlash(destination);
        const QByteArray full = AddTrailingSlash(directory);
        if (destination.isEmpty() || full.size() <= top.size() || !full.startsWith(top)) {
            m_levels.push_back(std::make_unique<TargetLevel>(nullptr, full, QByteArray()));
            return;
        }
        m_levels.push_back(std::make_unique<TargetLevel>(nullptr, top, QByteArray()));
        qsizetype at = top.size();
        while (at < full.size()) {
            const qsizetype end = full.indexOf('/', at);
            const QByteArray name = full.mid(at, end - at);
            if (!name.isEmpty() && name != ".") // "a//b" and "a/./b" add no level
                m_levels.push_back(
                    std::make_unique<TargetLevel>(m_levels.back().get(), full.left(end + 1), name));
            at = end + 1;
        }
    }

    TargetLevel &last() { return *m_levels.back(); }

private:
    std::vector<std::unique_ptr<TargetLevel>> m_levels;
};

// Where the file name goes in level, or nullopt when level is a link (then
// reported once, with every file behind it a fault).
std::optional<FilePlace> placeIn(TargetLevel &level, const QByteArray &name)
{
    const QByteArray path = level.path() + name;
    switch (level.state()) {
    case TargetLevel::State::Open:
        return FilePlace(path, level.handle(), name);
    case TargetLevel::State::Missing:
    case TargetLevel::State::Failed:
        return FilePlace(path, &level, name);
    case TargetLevel::State::Link:
        if (level.firstReportOfLink())
            reportLink(level.linkPath());
        return std::nullopt;
    }
    return std::nullopt;
}

// One CopyTree: the walk's path, and the target directory, which the walk
// must not enter when it lies inside the source (or every run would copy the
// earlier copies once more, one level deeper). It may come into being during
// the walk, so it is looked for until it is there. Source directories are
// read relative to their open parent, target ones made and opened relative
// to theirs: the depth of a tree is not limited by the length of its paths.
class TreeCopy
{
public:
    TreeCopy(const QString &pattern, const QByteArray &targetRoot, const TreeFileAction &action)
        : m_pattern(pattern), m_targetRoot(targetRoot), m_action(action)
    {
    }

    // sourceName is looked up from parent (AT_FDCWD: a path); source is the
    // directory's whole path, for the messages.
    bool copy(int parent, const QByteArray &sourceName, const QByteArray &sourceDir,
              TargetLevel &target, bool withSubDirs)
    {
        const QByteArray source = AddTrailingSlash(sourceDir);
        DirectoryListing listing;
        FileDescriptor handle;
        int error = 0;
        // A source that cannot be searched, or only in part, would otherwise
        // copy nothing, or part, and pass.
        if (!ReadDirectoryAt(parent, sourceName.isEmpty() ? QByteArrayLiteral(".") : sourceName,
                             &listing, &error, &handle)) {
            m_action(FilePlace(source + QFile::encodeName(m_pattern)), FilePlace(target.path()),
                     error);
            return false;
        }
        bool result = true;
        for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
            if (entry.isDirectory || !MatchesPattern(entry.name, m_pattern))
                continue;
            const FilePlace from(source + entry.name, handle.get(), entry.name);
            const std::optional<FilePlace> to = placeIn(target, entry.name);
            const bool done =
                to ? m_action(from, *to, 0)
                   : m_action(from, FilePlace(target.path() + entry.name), TargetBehindLink);
            if (!done)
                result = false;
        }
        if (!withSubDirs)
            return result;
        m_path.enter(listing.id);
        for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
            if (isTarget(entry))
                continue;
            switch (m_path.check(entry, source + entry.name)) {
            case WalkPath::Step::Enter: {
                TargetLevel sub(&target, target.path() + entry.name + '/', entry.name);
                if (!copy(handle.get(), entry.name, source + entry.name, sub, true))
                    result = false;
                break;
            }
            case WalkPath::Step::Refused:
                result = false;
                break;
            case WalkPath::Step::Pass:
                break;
            }
        }
        m_path.leave();
        return result;
    }

private:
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
    const TreeFileAction &m_action;
    std::optional<DirectoryId> m_targetId;
    WalkPath m_path;
};

} // namespace

bool CopySingleFile(const QString &source, const QString &target,
                    const QString &destinationDirectory)
{
    const LeftoverSweep sweep;
    const QByteArray targetPath = QFile::encodeName(target);
    const QByteArray directory = targetPath.left(targetPath.lastIndexOf('/') + 1);
    const QByteArray destination = AddTrailingSlash(QFile::encodeName(destinationDirectory));
    // A target right in the destination directory has no directory of its
    // own to look at: its path is taken whole, which spares a lookup per entry.
    if (destinationDirectory.isEmpty() || directory.size() <= destination.size() ||
        !directory.startsWith(destination))
        return copyFile(FilePlace(QFile::encodeName(source)), FilePlace(targetPath));
    TargetPath levels(directory, destination);
    const QByteArray name = targetPath.mid(directory.size());
    const std::optional<FilePlace> place = placeIn(levels.last(), name);
    if (!place) {
        RunWatcher &watcher = CurrentRunWatcher();
        const FilePlace from(QFile::encodeName(source));
        watcher.fileStarted(source);
        // A link in the target path fails the file as a link in its way would.
        watcher.fileFinished(source, target, CopyOutcome::Failed, sizeOf(from), ELOOP);
        return false;
    }
    return copyFile(FilePlace(QFile::encodeName(source)), *place);
}

bool WalkTreeCopy(const QString &sourceDir, const QString &pattern, const QString &targetDir,
                  bool withSubDirs, const TreeFileAction &action,
                  const QString &destinationDirectory)
{
    const QByteArray target = QFile::encodeName(targetDir);
    TargetPath levels(target, QFile::encodeName(destinationDirectory));
    TreeCopy walk(pattern, target, action);
    const QByteArray source = QFile::encodeName(sourceDir);
    return walk.copy(AT_FDCWD, source, source, levels.last(), withSubDirs);
}

bool CopyTree(const QString &sourceDir, const QString &pattern, const QString &targetDir,
              bool withSubDirs, const QString &destinationDirectory)
{
    // Without a deploy run around it, the tree is one run of its own.
    std::optional<CopyRecordSession> session;
    if (!CopyRecordSession::active())
        session.emplace();
    const LeftoverSweep sweep;
    return WalkTreeCopy(
        sourceDir, pattern, targetDir, withSubDirs,
        [](const FilePlace &source, const FilePlace &target, int error) {
            if (error == 0)
                return copyFile(source, target);
            if (error == TargetBehindLink) {
                RunWatcher &watcher = CurrentRunWatcher();
                const QString shown = DisplayPath(source.path);
                watcher.fileStarted(shown);
                watcher.fileFinished(shown, DisplayPath(target.path), CopyOutcome::Failed,
                                     sizeOf(source), ELOOP);
                return false;
            }
            reportCopyFault(DisplayPath(source.path), DisplayPath(target.path), error);
            return false;
        },
        destinationDirectory);
}
