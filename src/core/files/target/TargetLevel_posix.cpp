/*
 * Looks at, makes and opens the directories of a target path one level at a time, each through the
 * descriptor of the one above. A level's state is found on the first question and cached; asking
 * one level makes its parents look first, and a parent that is no open directory passes its state
 * down. Making goes the same way, from the first missing level downwards, and looks again after
 * each attempt. PlaceIn turns the resulting state into the place a file is copied to.
 */
#include "core/files/target/TargetLevel.h"

#include "core/files/record/CopyRecord.h"
#include "core/system/SystemPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

// Makes each directory of a path that ends in a slash: "/a/b/" makes "/a", then "/a/b". The search
// starts at 1 to pass over the root's slash. Failures are ignored, among them that of a directory
// already there; the look() that follows shows the outcome.
void makePath(const QByteArray &directory)
{
    for (qsizetype end = directory.indexOf('/', 1); end >= 0; end = directory.indexOf('/', end + 1))
        ::mkdir(directory.left(end).constData(), 0777);
}

QByteArray stripTrailingSlash(const QByteArray &path)
{
    // The root "/" keeps its slash, as it would be empty without it.
    return path.endsWith('/') && path.size() > 1 ? path.chopped(1) : path;
}

} // namespace

TargetLevel::TargetLevel(std::shared_ptr<TargetLevel> parent, const QByteArray &path,
                         const QByteArray &name)
    : m_lock(parent ? parent->m_lock : std::make_shared<std::recursive_mutex>()),
      m_parent(std::move(parent)), m_path(path), m_name(name)
{
}

int TargetLevel::handle() const
{
    const std::lock_guard<std::recursive_mutex> lock(*m_lock);
    return m_fd.get();
}

TargetLevel::State TargetLevel::state()
{
    const std::lock_guard<std::recursive_mutex> lock(*m_lock);
    if (!m_state)
        look();
    return *m_state;
}

// Climbs to the topmost level that counts as a link, the one where the link itself lies. Its flag
// serves all levels below, so files in different directories behind one link report it once.
bool TargetLevel::firstReportOfLink()
{
    const std::lock_guard<std::recursive_mutex> lock(*m_lock);
    TargetLevel *owner = this;
    while (owner->m_parent && owner->m_parent->state() == State::Link)
        owner = owner->m_parent.get();
    return !std::exchange(owner->m_linkReported, true);
}

// Returns 0 with the directory open, or an error code. The recursion takes the shared lock again
// for each parent, which is why the mutex is recursive. directory receives a descriptor that the
// level goes on owning.
int TargetLevel::make(int *directory)
{
    const std::lock_guard<std::recursive_mutex> lock(*m_lock);
    if (state() == State::Missing) {
        // A directory that cannot be made shows as missing (ENOENT), as
        // the path of a copy taken whole shows it and the dry run
        // foretells it (AssessTarget).
        if (!m_parent) {
            makePath(m_path);
            look();
        } else if (const int code = m_parent->make(nullptr); code == 0) {
            if (::mkdirat(m_parent->handle(), m_name.constData(), 0777) == 0)
                RecordDirectoryMade(m_path);
            // Looks again even when mkdirat failed: another process may have made the directory
            // meanwhile, or put a link there, which then shows as a link.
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

// Unlike make(), leaves missing parents alone. A directory that someone else made in between gives
// false, though the level may be open after the new look.
bool TargetLevel::makeAlone()
{
    const std::lock_guard<std::recursive_mutex> lock(*m_lock);
    if (state() != State::Missing)
        return false;
    const bool made = m_parent ? m_parent->state() == State::Open &&
                                     ::mkdirat(m_parent->handle(), m_name.constData(), 0777) == 0
                               : ::mkdir(m_path.constData(), 0777) == 0;
    if (made)
        RecordDirectoryMade(m_path);
    look();
    return made;
}

std::shared_ptr<const FileDescriptor> TargetLevel::releaseHandle()
{
    const std::lock_guard<std::recursive_mutex> lock(*m_lock);
    if (state() != State::Open)
        return nullptr;
    // m_state stays Open while the descriptor is gone, so the level must not serve for further
    // lookups after this.
    return std::make_shared<const FileDescriptor>(m_fd.release());
}

void TargetLevel::look()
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
        // O_PATH asks for no read permission on the directory, which suffices for lookups from it.
        m_fd.reset(::openat(m_parent->handle(), m_name.constData(),
                            O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    } else {
        m_fd.reset(OpenDirectoryHandle(m_path));
    }
    if (m_fd.isOpen()) {
        m_state = State::Open;
        return;
    }
    // Kept before fstatat can overwrite errno. With O_DIRECTORY a link and a plain file can both
    // give ENOTDIR, so only the second look tells them apart; the plain file ends as Failed.
    m_error = errno;
    struct stat st;
    if (m_parent && (m_error == ENOTDIR || m_error == ELOOP) &&
        ::fstatat(m_parent->handle(), m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode)) {
        m_linkPath = stripTrailingSlash(m_path);
        m_state = State::Link;
    } else {
        m_state = m_error == ENOENT ? State::Missing : State::Failed;
    }
}

std::optional<FilePlace> PlaceIn(TargetLevel &level, const QByteArray &name, LinkInWay *link)
{
    const QByteArray path = level.path() + name;
    switch (level.state()) {
    case TargetLevel::State::Open:
        return FilePlace(path, level.handle(), name);
    case TargetLevel::State::Missing:
    case TargetLevel::State::Failed:
        // The level goes along as the maker, by plain pointer: it must live as long as the place
        // is used. A Failed level takes this way too, and its make() returns the stored error.
        return FilePlace(path, &level, name);
    case TargetLevel::State::Link:
        link->path = DisplayPath(level.linkPath());
        link->first = level.firstReportOfLink();
        return std::nullopt;
    }
    return std::nullopt;
}
