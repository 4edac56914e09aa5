#include "core/process/ChildSubreaper.h"

#include "core/process/ProcessGroups.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int lingerPollMs = 500;

ChildSubreaper *newest = nullptr;
const QList<qint64> *childrenBeforeNewest = nullptr;

// This program's children, from every thread's list in /proc.
QList<qint64> currentChildren()
{
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/children"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : file.readAll().split(' ')) {
            bool ok = false;
            const qint64 value = pid.trimmed().toLongLong(&ok);
            if (ok && value > 0 && !children.contains(value))
                children.append(value);
        }
    }
    return children;
}

// The children this program did not start itself for the run in hand.
QList<qint64> adoptedChildren(const QList<qint64> &before)
{
    QList<qint64> adopted;
    for (const qint64 pid : currentChildren()) {
        if (!before.contains(pid) && !IsRunningGroupLeader(pid))
            adopted.append(pid);
    }
    return adopted;
}

// Collects those of pids that have ended; true when all have.
bool collect(QList<qint64> &pids)
{
    for (qsizetype i = pids.size() - 1; i >= 0; --i) {
        const pid_t result = ::waitpid(pid_t(pids.at(i)), nullptr, WNOHANG);
        if (result == pids.at(i) || (result < 0 && errno == ECHILD))
            pids.removeAt(i);
    }
    return pids.isEmpty();
}

// Adopted processes that outlive the run (Wine's server and services linger
// for seconds after their last program) are this program's children: collected
// as they end, so that none stays a zombie while the window stays open. Nobody
// waits for them; a console run simply ends before they do.
void collectWhenEnded(const QList<qint64> &pids)
{
    static QList<qint64> lingering;
    static QTimer *timer = nullptr;
    lingering.append(pids);
    if (collect(lingering) || !QCoreApplication::instance())
        return;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(lingerPollMs);
        QObject::connect(timer, &QTimer::timeout, [] {
            if (collect(lingering))
                timer->stop();
        });
    }
    timer->start();
}

} // namespace

ChildSubreaper::ChildSubreaper() : m_outer(newest)
{
    int flag = 0;
    m_wasSubreaper = ::prctl(PR_GET_CHILD_SUBREAPER, &flag) == 0 && flag != 0;
    m_childrenBefore = currentChildren();
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    newest = this;
    childrenBeforeNewest = &m_childrenBefore;
}

ChildSubreaper::~ChildSubreaper()
{
    collectWhenEnded(adoptedChildren(m_childrenBefore));
    if (!m_wasSubreaper)
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    newest = m_outer;
    childrenBeforeNewest = m_outer ? &m_outer->m_childrenBefore : nullptr;
}

void ChildSubreaper::stopAdopted()
{
    if (!childrenBeforeNewest)
        return;
    // Killing one may hand its own children to us: go on until none come,
    // but never wait long for a process that cannot die at once.
    const QDeadlineTimer deadline(2000);
    QList<qint64> dying;
    do {
        const QList<qint64> adopted = adoptedChildren(*childrenBeforeNewest);
        for (const qint64 pid : adopted) {
            if (!dying.contains(pid)) {
                ::kill(pid_t(pid), SIGKILL);
                dying.append(pid);
            }
        }
        if (collect(dying) && adopted.isEmpty())
            return;
        ::usleep(5000);
    } while (!deadline.hasExpired());
}
