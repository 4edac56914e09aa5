/*
 * Keeps a plain list of leader pids, filled and emptied by RunningGroup objects, and signals a
 * whole group by passing the negated pid to kill().
 */
#include "core/process/ProcessGroups.h"

#include <QList>

#include <csignal>
#include <unistd.h>

namespace {

// Only the one thread of the program registers and kills; no handler does.
QList<qint64> &runningLeaders()
{
    static QList<qint64> leaders;
    return leaders;
}

} // namespace

void SignalProcessGroup(qint64 leader, int signal)
{
    if (leader > 0)
        ::kill(pid_t(-leader), signal);
}

void BecomeGroupLeader()
{
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);
}

RunningGroup::RunningGroup(qint64 leader) : m_leader(leader)
{
    runningLeaders().append(leader);
}

RunningGroup::~RunningGroup()
{
    // Takes out a single entry, so a pid registered twice stays listed until its second object
    // ends.
    runningLeaders().removeOne(m_leader);
}

void KillRunningGroups()
{
    for (const qint64 leader : std::as_const(runningLeaders()))
        SignalProcessGroup(leader, SIGKILL);
}

bool IsRunningGroupLeader(qint64 pid)
{
    return runningLeaders().contains(pid);
}
