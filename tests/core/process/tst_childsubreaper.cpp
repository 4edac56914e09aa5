// Processes that a post-copy program leaves behind in sessions of their own
// (Wine's server and services linger for seconds after their last program)
// become this program's children: the window program, which goes on running,
// must collect them as they end instead of keeping them as zombies.
#include "core/process/ChildSubreaper.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The state letter of /proc/<pid>/stat ('Z' for a zombie); 0 when it is gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && end + 2 < text.size() ? text.at(end + 2) : 0;
}

} // namespace

class TestChildSubreaper : public QObject
{
    Q_OBJECT

private slots:
    void lingeringDaemonIsCollectedWhenItEnds();
};

void TestChildSubreaper::lingeringDaemonIsCollectedWhenItEnds()
{
    qint64 daemon = 0;
    {
        const ChildSubreaper adopting;
        QProcess starter;
        starter.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("setsid sleep 1 >/dev/null & echo $!")});
        QVERIFY(starter.waitForFinished());
        daemon = starter.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(daemon > 0);
        // Orphaned when its starter ended: now our child, and still running.
        QTRY_VERIFY(QFile::exists(QStringLiteral("/proc/%1").arg(daemon)));
        QCOMPARE_NE(processState(daemon), 'Z');
    }
    // The subreaper has gone; the daemon ends a second later and is collected.
    QTRY_COMPARE_WITH_TIMEOUT(processState(daemon), char(0), 5000);
}

QTEST_GUILESS_MAIN(TestChildSubreaper)
#include "tst_childsubreaper.moc"
