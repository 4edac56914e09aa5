/*
 * Walks a source tree and hands each matching file, with its place in the target, to an action
 * that does the actual work. copy() reads one directory and passes the listing to copyListed(),
 * which deals with the files first and then calls copy() for each subdirectory it may enter. The
 * target levels grow alongside as children of the current one, without being made here. Failures
 * do not stop the walk; they only turn the result false. WalkTreeCopy runs the same walk for
 * callers that need neither the holds nor the callbacks for leaving and refusals.
 */
#include "core/files/walk/TreeCopyWalk.h"

#include "core/files/copy/CopiedFile.h"
#include "core/files/target/TargetPath.h"
#include "core/system/SystemPaths.h"
#include "core/ui/UserInterface.h"

#include <QFile>

#include <fcntl.h>

TreeCopyWalk::TreeCopyWalk(const QString &pattern, const QByteArray &targetRoot,
                           const WalkAction &action, const std::function<void()> &leaving,
                           const RefusalAction &refused)
    : m_pattern(pattern), m_targetRoot(targetRoot), m_action(action), m_leaving(leaving),
      m_refused(refused)
{
}

bool TreeCopyWalk::copy(int parent, const QByteArray &sourceName, const QByteArray &sourceDir,
                        const std::shared_ptr<TargetLevel> &target, bool withSubDirs)
{
    const QByteArray source = AddTrailingSlash(sourceDir);
    DirectoryListing listing;
    // One hold for each directory, shared with the action: whoever keeps it keeps the source
    // descriptor and the target level usable after the walk has moved on.
    auto hold = std::make_shared<DirectoryHold>();
    hold->source = std::make_shared<FileDescriptor>();
    hold->target = target;
    int error = 0;
    // A source that cannot be searched, or only in part, would otherwise
    // copy nothing, or part, and pass.
    if (!ReadDirectoryAt(parent, sourceName.isEmpty() ? QByteArrayLiteral(".") : sourceName,
                         &listing, &error, hold->source.get())) {
        // Entries read before the failure are not used, and the answer of the action does not
        // matter: the directory counts as failed either way. leaving does not run for it.
        m_action(FilePlace(source + QFile::encodeName(m_pattern)), FilePlace(target->path()), error,
                 {}, hold);
        return false;
    }
    const bool result = copyListed(listing, hold, source, withSubDirs);
    if (m_leaving)
        m_leaving();
    return result;
}

bool TreeCopyWalk::copyListed(const DirectoryListing &listing,
                              const std::shared_ptr<const DirectoryHold> &hold,
                              const QByteArray &source, bool withSubDirs)
{
    const FileDescriptor &handle = *hold->source;
    TargetLevel &target = *hold->target;
    bool result = true;
    for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
        if (entry.isDirectory || !MatchesPattern(entry.name, m_pattern))
            continue;
        const FilePlace from(source + entry.name, handle.get(), entry.name);
        LinkInWay link;
        const std::optional<FilePlace> to = PlaceIn(target, entry.name, &link);
        const bool done = to ? m_action(from, *to, 0, {}, hold)
                             : m_action(from, FilePlace(target.path() + entry.name),
                                        TargetBehindLink, link, hold);
        if (!done)
            result = false;
    }
    if (!withSubDirs)
        return result;
    // From here until leave() the directory counts as an ancestor, so a link back to it is passed
    // over. The loop below must not return early, or the path would keep a directory already left.
    m_path.enter(listing.id);
    for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
        if (isTarget(entry))
            continue;
        QString fault;
        switch (m_path.check(entry, source + entry.name, m_refused ? &fault : nullptr)) {
        case WalkPath::Step::Enter: {
            // The level is only described here; it is looked at when a file or a level below asks
            // for it. A subdirectory without matching files thus gets no target directory from the
            // walk itself.
            const auto sub = std::make_shared<TargetLevel>(
                hold->target, target.path() + entry.name + '/', entry.name);
            if (!copy(handle.get(), entry.name, source + entry.name, sub, true))
                result = false;
            // A large tree must not freeze the window or its cancel.
            ProcessPendingEvents();
            break;
        }
        case WalkPath::Step::Refused:
            // fault is empty when this directory was refused before; the refusal still counts as a
            // failure.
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

// Compares identities, not paths, so a link to the target is recognised too. Only a successful
// lookup is cached; until then the empty optional equals no entry and the next directory asks
// again.
bool TreeCopyWalk::isTarget(const DirectoryEntry &entry)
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

bool WalkTreeCopy(const QString &sourceDir, const QString &pattern, const QString &targetDir,
                  bool withSubDirs, const TreeFileAction &action,
                  const QString &destinationDirectory)
{
    const QByteArray target = QFile::encodeName(targetDir);
    TargetPath levels(target, QFile::encodeName(destinationDirectory));
    // A named WalkAction is needed, since the walk keeps a reference: a lambda passed directly
    // would be converted to a temporary that is gone before copy() runs.
    const WalkAction walkAction = [&action](const FilePlace &source, const FilePlace &to, int error,
                                            const LinkInWay &link,
                                            const std::shared_ptr<const DirectoryHold> &) {
        if (link.first)
            ReportLinkFault(link.path);
        return action(source, to, error, link.path);
    };
    TreeCopyWalk walk(pattern, target, walkAction);
    const QByteArray source = QFile::encodeName(sourceDir);
    return walk.copy(AT_FDCWD, source, source, levels.last(), withSubDirs);
}
