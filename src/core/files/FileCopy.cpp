#include "core/files/FileCopy.h"

#include "core/files/CopyRecord.h"
#include "core/files/DirectorySearch.h"
#include "core/files/FileReplace.h"
#include "core/files/TreeWalk.h"
#include "core/system/FileDescriptor.h"
#include "core/system/SystemError.h"
#include "core/system/SystemPaths.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <QFile>

#include <optional>

namespace {

void reportCopyFault(const QString &source, const QString &target, int error)
{
    ShowOkBox(QStringLiteral("Beim Kopieren der Datei \"%1\" nach \"%2\" ist ein Fehler "
                             "aufgetreten (%3).")
                  .arg(source, target, SystemErrorText(error)));
}

bool copyFile(const FilePlace &source, const FilePlace &target)
{
    RunWatcher &watcher = CurrentRunWatcher();
    const QString shown = DisplayPath(source.path);
    const QString shownTarget = DisplayPath(target.path);
    watcher.fileStarted(shown);
    TargetState found = TargetState::New;
    const int error = ReplaceFileWithCopy(source, target, &found);
    if (error != 0) {
        reportCopyFault(shown, shownTarget, error);
        watcher.fileFinished(shown, shownTarget, CopyOutcome::Failed, error);
        return false;
    }
    const CopyOutcome outcome = found == TargetState::Equal      ? CopyOutcome::Equal
                                : found == TargetState::Adjusted ? CopyOutcome::Adjusted
                                                                 : CopyOutcome::Copied;
    watcher.fileFinished(shown, shownTarget, outcome, 0);
    return true;
}

// One CopyTree: the walk's path, and the target directory, which the walk
// must not enter when it lies inside the source (or every run would copy the
// earlier copies once more, one level deeper). It may come into being during
// the walk, so it is looked for until it is there.
class TreeCopy
{
public:
    TreeCopy(const QString &pattern, const QByteArray &targetRoot, const TreeFileAction &action)
        : m_pattern(pattern), m_targetRoot(targetRoot), m_action(action)
    {
    }

    bool copy(const QByteArray &sourceDir, const QByteArray &targetDir, bool withSubDirs)
    {
        const QByteArray source = AddTrailingSlash(sourceDir);
        const QByteArray target = AddTrailingSlash(targetDir);
        DirectoryListing listing;
        int error = 0;
        // A source that cannot be searched, or only in part, would otherwise
        // copy nothing, or part, and pass.
        if (!ReadDirectory(source, &listing, &error)) {
            m_action(FilePlace(source + QFile::encodeName(m_pattern)), FilePlace(target), error);
            return false;
        }
        bool result = true;
        // Names are looked up from the two directories held open; the target
        // directory comes into being with its first file.
        const FileDescriptor sourceFd(OpenDirectoryHandle(source));
        FileDescriptor targetFd;
        for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
            if (entry.isDirectory || !MatchesPattern(entry.name, m_pattern))
                continue;
            if (!targetFd.isOpen())
                targetFd.reset(OpenDirectoryHandle(target));
            const auto place = [&entry](const QByteArray &dir, const FileDescriptor &fd) {
                return fd.isOpen() ? FilePlace(dir + entry.name, fd.get(), entry.name)
                                   : FilePlace(dir + entry.name);
            };
            if (!m_action(place(source, sourceFd), place(target, targetFd), 0))
                result = false;
        }
        if (!withSubDirs)
            return result;
        m_path.enter(listing.id);
        for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
            if (isTarget(entry))
                continue;
            switch (m_path.check(entry, source + entry.name)) {
            case WalkPath::Step::Enter:
                if (!copy(source + entry.name, target + entry.name, true))
                    result = false;
                break;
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

bool CopySingleFile(const QString &source, const QString &target)
{
    return copyFile(FilePlace(QFile::encodeName(source)), FilePlace(QFile::encodeName(target)));
}

bool WalkTreeCopy(const QString &sourceDir, const QString &pattern, const QString &targetDir,
                  bool withSubDirs, const TreeFileAction &action)
{
    const QByteArray target = QFile::encodeName(targetDir);
    TreeCopy walk(pattern, target, action);
    return walk.copy(QFile::encodeName(sourceDir), target, withSubDirs);
}

bool CopyTree(const QString &sourceDir, const QString &pattern, const QString &targetDir,
              bool withSubDirs)
{
    // Without a deploy run around it, the tree is one run of its own.
    std::optional<CopyRecordSession> session;
    if (!CopyRecordSession::active())
        session.emplace();
    return WalkTreeCopy(sourceDir, pattern, targetDir, withSubDirs,
                        [](const FilePlace &source, const FilePlace &target, int error) {
                            if (error == 0)
                                return copyFile(source, target);
                            reportCopyFault(DisplayPath(source.path), DisplayPath(target.path),
                                            error);
                            return false;
                        });
}
