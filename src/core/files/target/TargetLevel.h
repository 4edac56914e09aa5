#pragma once

#include "core/files/target/DirectoryMaker.h"
#include "core/files/target/FilePlace.h"
#include "core/system/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// One directory of a copy's target, looked at once. The first is opened
// following links (the destination directory may be one); every one below
// it without, so that nothing is written through a link planted in the
// target: such a directory counts as a link, and so does all below it.
// The walk looks at a target's levels while copies on the workers make
// them: the levels of one target path share one lock.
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

    // path ends in "/" (or is empty: the working directory). Without a
    // parent, this is the first level.
    TargetLevel(std::shared_ptr<TargetLevel> parent, const QByteArray &path,
                const QByteArray &name);

    const QByteArray &path() const { return m_path; }
    int handle() const;
    const QByteArray &linkPath() const { return m_linkPath; }
    State state();

    // True the first time the link behind this level is to be reported.
    bool firstReportOfLink();

    int make(int *directory) override;

    // Makes this level alone where it is missing and the one above is
    // there (the first level: where its parent directory is); true when
    // this call made it.
    bool makeAlone();

    // The level's handle, for one who keeps it beyond the level, which is
    // done with then.
    std::shared_ptr<const FileDescriptor> releaseHandle();

private:
    void look();

    std::shared_ptr<std::recursive_mutex> m_lock; // that of the whole path
    std::shared_ptr<TargetLevel> m_parent;        // kept open while a level below is

    QByteArray m_path;
    QByteArray m_name;
    FileDescriptor m_fd;
    std::optional<State> m_state;
    int m_error = 0;
    QByteArray m_linkPath;
    bool m_linkReported = false;
};

// A link in a target's way: the link as shown, and whether the file is the
// first to meet it (only that one shows the box).
struct LinkInWay
{
    QString path;
    bool first = false;
};

// Where the file name goes in level, or nullopt when level is a link (link
// then names it; every file behind it is a fault).
std::optional<FilePlace> PlaceIn(TargetLevel &level, const QByteArray &name, LinkInWay *link);
