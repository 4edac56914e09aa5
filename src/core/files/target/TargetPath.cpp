/*
 * Splits a target directory into a chain of levels starting at the destination directory, or into
 * a single level where there is no destination or the directory does not lie below it.
 */
#include "core/files/target/TargetPath.h"

#include "core/system/SystemPaths.h"

#include <optional>

TargetPath::TargetPath(const QByteArray &directory, const QByteArray &destination)
{
    const std::optional<QByteArrayList> steps =
        destination.isEmpty() ? std::nullopt : StepsBelow(directory, destination);
    if (!steps) {
        m_last = std::make_shared<TargetLevel>(nullptr, AddTrailingSlash(directory), QByteArray());
        return;
    }
    QByteArray path = AddTrailingSlash(destination);
    m_last = std::make_shared<TargetLevel>(nullptr, path, QByteArray());
    // Each new level takes the former last one as its parent: "/dst" and "/dst/a/b" give "/dst/",
    // "/dst/a/" and "/dst/a/b/".
    for (const QByteArray &name : *steps) {
        path += name + '/';
        m_last = std::make_shared<TargetLevel>(m_last, path, name);
    }
}
