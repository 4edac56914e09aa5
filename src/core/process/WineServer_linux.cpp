/*
 * Ends the wineserver of a Wine prefix when none was running at the time the WineServer object was
 * made. The constructor records that state and links the object into a stack headed by newest; the
 * destructor unlinks it, so objects must go in the reverse order of their making. runs() finds a
 * server through /proc, and end() asks it to quit, then polls runs() until a deadline.
 */
#include "WineServer.h"

#include "core/process/ProgramLookup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int serverEndMs = 2000;
constexpr int pollMs = 20;

// A wineserver works in a directory named after the device and inode of its prefix, in hex: device
// 0x801 and inode 0x1a2b give "server-801-1a2b". The result is empty when stat fails, which runs()
// takes as no server.
QString serverDirectoryName(const QString &prefix)
{
    struct stat st;
    if (::stat(QFile::encodeName(prefix).constData(), &st) != 0)
        return QString();
    return QStringLiteral("server-%1-%2")
        .arg(quint64(st.st_dev), 0, 16)
        .arg(quint64(st.st_ino), 0, 16);
}

QString wineServerProgram(const QString &wine)
{
    const QString beside = QFileInfo(wine).dir().filePath(QStringLiteral("wineserver"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    return FindProgram(QStringLiteral("wineserver")).value_or(QString());
}

// The servers of Windows programs in hand, innermost first.
WineServer *newest = nullptr;

} // namespace

WineServer::WineServer(const QString &prefix, const QString &wine)
    : m_prefix(prefix), m_wine(wine), m_ranBefore(runs(prefix)), m_outer(newest)
{
    newest = this;
}

WineServer::~WineServer()
{
    newest = m_outer;
}

void WineServer::endIfOwn()
{
    if (!m_ranBefore)
        end();
}

void WineServer::endAllOwn()
{
    for (WineServer *server = newest; server; server = server->m_outer)
        server->endIfOwn();
}

bool WineServer::runs(const QString &prefix)
{
    const QString name = serverDirectoryName(prefix);
    if (name.isEmpty())
        return false;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        // Only the user's own processes show their working directory, and
        // only those can use the user's prefix.
        const QString cwd = QFile::symLinkTarget(proc.filePath(pid + QStringLiteral("/cwd")));
        // The slash makes the whole last path component match, not just its tail.
        if (!cwd.endsWith(u'/' + name))
            continue;
        QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("wineserver"))
            return true;
    }
    return false;
}

void WineServer::end()
{
    const QString program = wineServerProgram(m_wine);
    if (program.isEmpty())
        return;
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINEPREFIX"), m_prefix);
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardInputFile(QProcess::nullDevice());
    server.start(program, {QStringLiteral("-k")});
    const QDeadlineTimer deadline(serverEndMs);
    // The wait for the -k call and the polling below share one deadline, so together they stay
    // near two seconds.
    server.waitForFinished(int(deadline.remainingTime()));
    while (runs(m_prefix) && !deadline.hasExpired())
        ::usleep(pollMs * 1000);
}
