#pragma once

#include "core/files/target/FilePlace.h"
#include "core/files/target/TargetLevel.h"
#include "core/files/target/TargetPath.h"
#include "core/system/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The way to a single file's target: right in the destination directory its
// path is taken whole, which spares a lookup per entry, and so is a target
// that does not lie below it; below it, level by level without following
// links.
class SingleTarget
{
public:
    SingleTarget(const QByteArray &targetPath, const QString &destinationDirectory);

    // Where the copy goes; nullopt when a level is a link (link names it).
    std::optional<FilePlace> place(LinkInWay *link);

    // Where a single file's copy goes: in directory, the target's directory
    // held open (OpenTargetDirectory), else as way finds it (kept for the
    // levels it holds open).
    static std::optional<FilePlace> Place(const QByteArray &targetPath,
                                          const QString &destinationDirectory,
                                          const std::shared_ptr<const FileDescriptor> &directory,
                                          std::optional<SingleTarget> &way, LinkInWay *link);

private:
    QByteArray m_path;
    std::optional<TargetPath> m_levels;
    QByteArray m_name;
};
