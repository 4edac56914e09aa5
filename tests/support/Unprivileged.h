#pragma once

#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>
#include <utility>

// Permission faults mean nothing to root, who may read and write everything.
// Run as root, a case that starts with RUN_AS_NOBODY_WHEN_ROOT() runs itself
// once more in a child process as the user nobody (setpriv), in a temporary
// directory that nobody owns, and takes that run's outcome; run as anyone else
// it simply goes on. The child runs a copy of the test, and of the programs
// and fixtures it uses (TestPaths.h), in that directory: the build tree may
// lie below one that nobody cannot enter (a checkout in a private directory).
#define RUN_AS_NOBODY_WHEN_ROOT()                                                                  \
    do {                                                                                           \
        if (rerunAsNobody())                                                                       \
            return;                                                                                \
    } while (false)

// Copies the file or directory at path into directory, readable (and, where
// it was, executable) by everyone; the copy's path, or the empty text.
inline QString copyForNobody(const QString &path, const QString &directory)
{
    const QFileInfo from(path);
    const QString copy = directory + u'/' + from.fileName();
    if (!from.isDir()) {
        QFileDevice::Permissions permissions = from.permissions() | QFileDevice::ReadOther;
        if (permissions & QFileDevice::ExeOwner)
            permissions |= QFileDevice::ExeOther;
        return QFile::copy(path, copy) && QFile::setPermissions(copy, permissions) ? copy
                                                                                   : QString();
    }
    if (!QDir().mkpath(copy) ||
        !QFile::setPermissions(copy,
                               from.permissions() | QFileDevice::ReadOther | QFileDevice::ExeOther))
        return {};
    for (const QString &name :
         QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (copyForNobody(path + u'/' + name, copy).isEmpty())
            return {};
    }
    return copy;
}

// Copies into directory what the run as nobody starts and reads, and names
// the copies in environment; the copy of the test, or the empty text.
inline QString copiesForNobody(const QString &directory, QProcessEnvironment &environment)
{
    QList<std::pair<QString, QString>> copies; // variable, path
#ifdef ZIELWERK_CLI
    copies.append({QStringLiteral("ZIELWERK_CLI"), cliProgram()});
#endif
#ifdef ZIELWERK_FIXTURES
    copies.append({QStringLiteral("ZIELWERK_FIXTURES"), fixturesDirectory()});
#endif
    if (!QDir().mkpath(directory))
        return {};
    for (const auto &[variable, path] : std::as_const(copies)) {
        const QString copy = copyForNobody(path, directory);
        if (copy.isEmpty())
            return {};
        environment.insert(variable, copy);
    }
    return copyForNobody(QCoreApplication::applicationFilePath(), directory);
}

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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString test = copiesForNobody(home.filePath(QStringLiteral("kopien")), environment);
    if (test.isEmpty()) {
        QTest::qFail("the test could not be copied for nobody", __FILE__, __LINE__);
        return true;
    }
    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag())
        testCase += u':' + QString::fromUtf8(tag);
    for (const char *name : {"TMPDIR", "TEMP", "TMP"})
        environment.insert(QString::fromLatin1(name), home.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), test, testCase});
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
