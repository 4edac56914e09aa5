#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Permission faults mean nothing to root, who may read and write everything.
// Run as root, a case that starts with RUN_AS_NOBODY_WHEN_ROOT() runs itself
// once more in a child process as the user nobody (setpriv), in a temporary
// directory that nobody owns, and takes that run's outcome; run as anyone else
// it simply goes on.
#define RUN_AS_NOBODY_WHEN_ROOT()                                                                  \
    do {                                                                                           \
        if (rerunAsNobody())                                                                       \
            return;                                                                                \
    } while (false)

// The run as nobody: true when it took place (passed or failed), false when
// the caller goes on with the case itself.
inline bool rerunAsNobody()
{
    if (::geteuid() != 0)
        return false;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        QTest::qFail("setpriv (util-linux) is needed to run this case as nobody", __FILE__,
                     __LINE__);
        return true;
    }
    // nobody must reach the directory: the private TMPDIR of the test may lie
    // below directories closed to others, /tmp never is.
    QString base = QDir::tempPath();
    for (QString dir = base; dir != u"/"; dir = QFileInfo(dir).path()) {
        if (!(QFile::permissions(dir) & QFileDevice::ExeOther)) {
            base = QStringLiteral("/tmp");
            break;
        }
    }
    QTemporaryDir home(base + QStringLiteral("/nobody-XXXXXX"));
    if (!home.isValid() || ::chown(QFile::encodeName(home.path()).constData(), 65534, 65534) != 0) {
        QTest::qFail("no temporary directory for nobody", __FILE__, __LINE__);
        return true;
    }
    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag())
        testCase += u':' + QString::fromUtf8(tag);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"TMPDIR", "TEMP", "TMP"})
        environment.insert(QString::fromLatin1(name), home.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"),
                          QCoreApplication::applicationFilePath(), testCase});
    const bool finished = child.waitForFinished(120'000);
    const QByteArray output = child.readAll();
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        QTest::qFail(("the run as nobody failed:\n" + output).constData(), __FILE__, __LINE__);
        return true;
    }
    // A case the child skipped or did not find would pass unseen.
    if (!output.contains(" passed, 0 failed, 0 skipped")) {
        QTest::qFail(("the run as nobody did not pass once:\n" + output).constData(), __FILE__,
                     __LINE__);
    }
    return true;
}
