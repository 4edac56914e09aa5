#pragma once

#include "core/files/target/FilePlace.h"
#include "core/files/target/TargetLevel.h"
#include "core/files/walk/DirectorySearch.h"
#include "core/files/walk/TreeWalk.h"
#include "core/system/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What a file's places need open: the source directory and the target's
// level (and with it those above). Work that outlives the walk's stay in
// the directory keeps them.
struct DirectoryHold
{
    std::shared_ptr<FileDescriptor> source;
    std::shared_ptr<TargetLevel> target;
};

// What the walk of a tree copy does with each file it comes to (error 0), or
// with a directory it cannot read to its end (error set; source is that
// directory plus the pattern), or with a file whose target directory is a
// link (error TargetBehindLink, link naming it); false counts as a failure.
// hold keeps the places' directories open.
constexpr int TargetBehindLink = -3;
using WalkAction =
    std::function<bool(const FilePlace &source, const FilePlace &target, int error,
                       const LinkInWay &link, const std::shared_ptr<const DirectoryHold> &hold)>;
// A way to a directory the walk refuses, with the fault to report (empty
// once it was reported).
using RefusalAction = std::function<void(const QString &fault)>;

// The walk of one tree copy: the walk's path, and the target directory,
// which the walk must not enter when it lies inside the source (or every
// run would copy the earlier copies once more, one level deeper). It may
// come into being during the walk, so it is looked for until it is there.
// Source directories are read relative to their open parent, target ones
// made and opened relative to theirs: the depth of a tree is not limited by
// the length of its paths. leaving runs as the walk leaves a directory.
class TreeCopyWalk
{
public:
    TreeCopyWalk(const QString &pattern, const QByteArray &targetRoot, const WalkAction &action,
                 const std::function<void()> &leaving = {}, const RefusalAction &refused = {});

    // sourceName is looked up from parent (AT_FDCWD: a path); source is the
    // directory's whole path, for the messages.
    bool copy(int parent, const QByteArray &sourceName, const QByteArray &sourceDir,
              const std::shared_ptr<TargetLevel> &target, bool withSubDirs);

private:
    bool copyListed(const DirectoryListing &listing,
                    const std::shared_ptr<const DirectoryHold> &hold, const QByteArray &source,
                    bool withSubDirs);
    bool isTarget(const DirectoryEntry &entry);

    const QString &m_pattern;
    QByteArray m_targetRoot;
    const WalkAction &m_action;
    std::function<void()> m_leaving;
    RefusalAction m_refused;
    std::optional<DirectoryId> m_targetId;
    WalkPath m_path;
};

// What WalkTreeCopy hands each file to; as WalkAction, without what the
// walk holds open.
using TreeFileAction = std::function<bool(const FilePlace &source, const FilePlace &target,
                                          int error, const QString &link)>;

// Goes through the files that CopyTree copies, in the same order, handing
// each to action instead (the walk has reported a link to the first file
// that met it). True when action never returned false and no directory was
// refused. A missing target directory comes with the target place as its
// maker (FileReplace.h): only a copy makes it.
bool WalkTreeCopy(const QString &sourceDir, const QString &pattern, const QString &targetDir,
                  bool withSubDirs, const TreeFileAction &action,
                  const QString &destinationDirectory = {});
