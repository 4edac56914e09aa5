#pragma once

#include <QtGlobal>

// Programs that the run starts lead process groups of their own, so that a
// signal reaches everything they started in turn. While a group's leader runs
// it is registered, so that a second cancel can stop every group at once.

// Sends signal to the group led by leader. Does nothing for a leader of 0 or
// below: kill(-0) would reach this program's own group, kill(-(-1)) init.
void SignalProcessGroup(qint64 leader, int signal);

// For a child between fork and exec: it leads a group of its own, and a
// broken pipe ends it as usual even where this program ignores SIGPIPE.
void BecomeGroupLeader();

// Registers leader's group for the lifetime of the object.
class RunningGroup
{
public:
    explicit RunningGroup(qint64 leader);
    ~RunningGroup();
    RunningGroup(const RunningGroup &) = delete;
    RunningGroup &operator=(const RunningGroup &) = delete;

private:
    qint64 m_leader;
};

// Kills every registered group at once (SIGKILL).
void KillRunningGroups();

// True while pid leads a registered group.
bool IsRunningGroupLeader(qint64 pid);
