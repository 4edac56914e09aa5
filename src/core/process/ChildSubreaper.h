#pragma once

#include <QList>
#include <QtGlobal>

// A program that a post-copy program started in a session of its own
// (setsid, a daemon) leaves its parent's process group, so stopping the group
// misses it. While a ChildSubreaper exists, such orphaned descendants become
// this program's children instead of init's, so that a cancel can still stop
// them (stopAdopted). Those still running at its end stay running and are
// collected when they end, while an event loop runs (no zombies).
class ChildSubreaper
{
public:
    ChildSubreaper();
    ~ChildSubreaper();
    ChildSubreaper(const ChildSubreaper &) = delete;
    ChildSubreaper &operator=(const ChildSubreaper &) = delete;

    // Kills every child that was not there when the newest subreaper began
    // and is no registered group leader (ProcessGroups.h), and those that come
    // back in turn, and collects them. Does nothing without a subreaper.
    static void stopAdopted();

private:
    bool m_wasSubreaper = false;
    QList<qint64> m_childrenBefore;
    ChildSubreaper *m_outer = nullptr;
};
