/*
 * Turns one target path into a FilePlace. The constructor sorts the path: without a destination,
 * or where StepsBelow gives no result, it is used whole; with steps to go, m_levels is set up and
 * place() asks its last level. Place() prefers a directory the caller already holds and builds a
 * SingleTarget only without one.
 */
#include "core/files/target/SingleTarget.h"

#include "core/system/SystemPaths.h"

#include <QFile>

SingleTarget::SingleTarget(const QByteArray &targetPath, const QString &destinationDirectory)
    : m_path(targetPath)
{
    if (destinationDirectory.isEmpty())
        return;
    // Without a '/' this is -1: the directory is then empty and the name the whole path.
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

std::optional<FilePlace> SingleTarget::place(LinkInWay *link)
{
    if (!m_levels)
        return FilePlace(m_path);
    return PlaceIn(*m_levels->last(), m_name, link);
}

std::optional<FilePlace> SingleTarget::Place(const QByteArray &targetPath,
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
        // A hidden name such as "d/.conf" contains "/." and so goes through PathReadBelow too.
        return FilePlace(plain ? targetPath
                               : PathReadBelow(targetPath.left(slash + 1),
                                               QFile::encodeName(destinationDirectory)) +
                                     name,
                         directory->get(), name);
    }
    // Built in the caller's variable, as the FilePlace holds only a bare descriptor or pointer:
    // way must outlive it.
    way.emplace(targetPath, destinationDirectory);
    return way->place(link);
}
