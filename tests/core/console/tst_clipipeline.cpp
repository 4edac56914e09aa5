// zielwerk-cli as a build server runs it: a reader that goes away, a second
// cancel, the JSON report, the progress line on a terminal. Every case runs
// the real binary with its streams on pipes or a pseudo-terminal.
#include "core/console/ConsoleProgram.h"
#include "core/files/copy/FileReplace.h"
#include "core/ui/UserInterface.h"

#include "CliRun.h"
#include "OutputLines.h"
#include "Processes.h"
#include "ProjectText.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray failureLine = "Deploy mit Fehlern beendet oder vorzeitig abgebrochen.";
const QString brokenPipe = u"Beim Schreiben auf die Standardausgabe ist ein Fehler aufgetreten "
                           "(Broken pipe), der Vorgang wird abgebrochen."_s;
const QByteArray secondCancelLine =
    "Erneuter Abbruch: Gestartete Programme wurden beendet, der Deploy endet sofort.";

// What a terminal shows after bytes: carriage return, line feed and "erase
// to the end of the line" obeyed, every other character written at the cursor.
QStringList screenOf(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QStringList screen{QString()};
    qsizetype column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString &line = screen.last();
        if (text.at(i) == u'\r') {
            column = 0;
        } else if (text.at(i) == u'\n') {
            screen.append(QString());
            column = 0;
        } else if (QStringView(text).mid(i, 3) == u"\x1b[K") {
            line.truncate(column);
            i += 2;
        } else {
            if (column < line.size())
                line[column] = text.at(i);
            else
                line.append(text.at(i));
            ++column;
        }
    }
    if (screen.last().isEmpty())
        screen.removeLast();
    return screen;
}

QJsonObject readReport(const QString &path)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readAll(path), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << path << error.errorString();
    return document.object();
}

// Appends a byte to the source each time its contents are copied: the
// source never holds still.
void appendToSource(const QByteArray &sourcePath)
{
    QFile source(QFile::decodeName(sourcePath));
    if (source.open(QIODevice::Append))
        source.write("+");
}

QString pidIn(const QString &path)
{
    return QString::fromLatin1(readAll(path).trimmed());
}

} // namespace

class TestCliPipeline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readerGoesAway_data();
    void readerGoesAway();
    void fullDeviceCancelsTheRun();
    void liveLogDuringALongCopy();
    void reportInPlace_data();
    void reportInPlace();
    void standardOutputClosedAtStart();
    void secondSignalEndsTheRunAtOnce_data();
    void secondSignalEndsTheRunAtOnce();
    void report_data();
    void report();
    void reportCountsEqualTargetsOfARedeploy();
    void reportFileThatCannotBeWritten();
    void reportErrorIsTheBoxText();
    void progressLineOnlyOnATerminal();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A project file name.prj whose destination is Ziel-name.prj.
    void writeNamedProject(const QString &name, const QStringList &files,
                           const QStringList &postRuns = {}, const QString &reference = {})
    {
        writeProject(path(name), path(u"Ziel-"_s + name), files, postRuns, reference);
    }
    void writeScript(const QString &name, const QByteArray &body)
    {
        writeFile(path(u"bin/"_s + name), "#!/bin/sh\n" + body + '\n', true);
    }

    QTemporaryDir m_dir;
    QStringList m_manyFiles; // sources of viele.prj, in table order
};

void TestCliPipeline::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // So many entries that their status lines exceed what the program holds
    // back before a write: the first write comes before the last entry. A
    // load puts the rows in the reverse order of the file.
    QStringList rows;
    for (int i = 0; i < 300; ++i) {
        const QString name = u"Quelle/datei-%1.bin"_s.arg(i, 3, 10, QChar(u'0'));
        writeFile(path(name), QByteArray(20000, char('a' + i % 26)));
        m_manyFiles.append(name);
        rows.prepend(path(name) + u";{main}"_s);
    }
    writeNamedProject(u"viele.prj"_s, rows);

    // A captured program that talks until it is stopped and leaves a
    // background process that ignores the interrupt, as non-interactive
    // shells make it.
    writeScript(u"redet.sh"_s,
                "sleep 60 &\necho $! > \"$1/hinten.pid\"\necho $$ > \"$1/selbst.pid\"\n"
                "echo bereit\nwhile true; do echo weiter; sleep 0.01; done");
    writeNamedProject(u"redet.prj"_s, rows.mid(297),
                      {u"1;%1;%2;;CaptureOutput "_s.arg(path(u"bin/redet.sh"_s), m_dir.path())});

    // A launched program that ignores Ctrl+C and SIGTERM.
    writeScript(u"stur.sh"_s, "trap '' INT TERM\nsleep 60 &\necho $! > \"$1/hinten.pid\"\n"
                              "echo $$ > \"$1/selbst.pid\"\necho gestartet\nwait");
    writeNamedProject(u"stur.prj"_s, rows.mid(299),
                      {u"1;%1;%2;;"_s.arg(path(u"bin/stur.sh"_s), m_dir.path())});

    writeScript(u"zwei-zeilen.sh"_s, "echo eins\necho zwei");
    writeScript(u"endet-mit-3.sh"_s, "echo kaputt\nexit 3");
    // The shell already sits in a plain wait when the test interrupts it, so
    // the interrupt ends it at once, however late it arrives.
    writeScript(u"wartet.sh"_s, "sleep 60 &\necho bereit\nwait");
    writeScript(u"langsam.sh"_s, "sleep 0.4\necho fertig");
    const QString fixtures = fixturesDirectory();
    writeFile(path(u"Baum/a.txt"_s), "aaa");
    writeFile(path(u"Baum/unter/b.txt"_s), "bbbbb");
    writeNamedProject(u"gut.prj"_s,
                      {path(u"Baum/*.*;{main}/baum;;IncludeSubDirs "_s),
                       fixtures + u"/full32.exe;{main};;CheckFileVersion "_s},
                      {u"1;%1;;;CaptureOutput "_s.arg(path(u"bin/zwei-zeilen.sh"_s)),
                       u"2;%1;;;CaptureOutput Deactivated "_s.arg(path(u"bin/endet-mit-3.sh"_s))},
                      fixtures + u"/full32.exe"_s);
    writeNamedProject(u"fehlt.prj"_s,
                      {path(u"Baum/fehlt.txt;{main}"_s), path(u"Baum/a.txt;{main}"_s)});
    writeNamedProject(u"programm-scheitert.prj"_s, {path(u"Baum/a.txt;{main}"_s)},
                      {u"1;%1;;;CaptureOutput "_s.arg(path(u"bin/endet-mit-3.sh"_s))});
    writeNamedProject(u"abbruch.prj"_s, {path(u"Baum/a.txt;{main}"_s)},
                      {u"1;%1;;;CaptureOutput "_s.arg(path(u"bin/wartet.sh"_s))});
    writeNamedProject(u"fortschritt.prj"_s, {path(u"Baum/*.*;{main};;IncludeSubDirs "_s)},
                      {u"1;%1;;;CaptureOutput "_s.arg(path(u"bin/langsam.sh"_s))});

    // A name that is not UTF-8 has its bytes counted all the same.
    QVERIFY(QDir().mkpath(path(u"Bytes"_s)));
    for (const QByteArray &name : {QByteArray("a.txt"), QByteArray("x\xff\xfe.bin")}) {
        QFile file;
        const int fd = ::open((QFile::encodeName(path(u"Bytes/"_s)) + name).constData(),
                              O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(file.write(name == "a.txt" ? "aaa" : "sieben!"), name == "a.txt" ? 3 : 7);
    }
    writeNamedProject(u"bytes.prj"_s, {path(u"Bytes/*.*;{main}/baum;;IncludeSubDirs "_s)});
}

void TestCliPipeline::cleanupTestCase()
{
    // QTemporaryDir cannot remove names that are not UTF-8.
    removeTree(QFile::encodeName(path(u"Bytes"_s)));
}

void TestCliPipeline::readerGoesAway_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QByteArray>("closeAfter"); // empty: the reader is gone from the start
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("allCopied");

    QTest::newRow("reader gone before the first line")
        << u"viele.prj"_s << QByteArray() << 300 << false;
    QTest::newRow("reader leaves while a captured program talks")
        << u"redet.prj"_s << QByteArray("\nbereit\n") << 3 << true;
}

void TestCliPipeline::readerGoesAway()
{
    QFETCH(QString, project);
    QFETCH(QByteArray, closeAfter);
    QFETCH(int, entries);
    QFETCH(bool, allCopied);

    CliRun cli;
    QVERIFY(cli.start({u"/P:"_s + project, u"/AUTO"_s}, m_dir.path()));
    if (!closeAfter.isEmpty())
        QVERIFY(cli.readUntil(closeAfter));
    cli.closeOut();
    // Not killed by SIGPIPE (141): the run ends as cancelled.
    QCOMPARE(cli.finish(), 1);
    QVERIFY2(linesOf(cli.err).contains(brokenPipe), cli.err.constData());

    // The entries copied form the front of the list, each one whole; no
    // temporary file is left behind.
    const QString target = path(u"Ziel-"_s + project);
    int copied = 0;
    while (copied < entries &&
           QFileInfo::exists(target + u'/' + QFileInfo(m_manyFiles.at(copied)).fileName()))
        ++copied;
    QVERIFY(copied >= 1);
    QCOMPARE(copied == entries, allCopied);
    const QStringList inTarget = QDir(target).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(inTarget.size(), copied);
    for (int i = 0; i < copied; ++i) {
        const QString name = QFileInfo(m_manyFiles.at(i)).fileName();
        QVERIFY2(readAll(target + u'/' + name) == readAll(path(m_manyFiles.at(i))),
                 qPrintable(name));
    }

    // Nothing the run started outlives it.
    if (project == u"redet.prj") {
        QTRY_VERIFY(!processRuns(pidIn(path(u"selbst.pid"_s))));
        QTRY_VERIFY(!processRuns(pidIn(path(u"hinten.pid"_s))));
    }
    QDir(target).removeRecursively();
}

void TestCliPipeline::fullDeviceCancelsTheRun()
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    QVERIFY(full >= 0);
    CliRun cli;
    cli.passDescriptor(full, STDOUT_FILENO);
    QVERIFY(cli.start({u"/P:viele.prj"_s, u"/AUTO"_s}, m_dir.path(), CliRun::Streams::OutClosed));
    ::close(full);
    QCOMPARE(cli.finish(), 1);
    QCOMPARE(linesOf(cli.err),
             QStringList{u"Beim Schreiben auf die Standardausgabe ist ein Fehler aufgetreten (No "
                         "space left on device), der Vorgang wird abgebrochen."_s});
    QVERIFY(!QFileInfo::exists(path(u"Ziel-viele.prj/"_s) +
                               QFileInfo(m_manyFiles.constLast()).fileName()));
    QDir(path(u"Ziel-viele.prj"_s)).removeRecursively();
}

// The first lines arrive while the copy of a large tree is still going on,
// and a reader that leaves during that entry ends the run after it.
void TestCliPipeline::liveLogDuringALongCopy()
{
    const int fileCount = 20000;
    const QString tree = path(u"Gross"_s);
    QVERIFY(QDir().mkpath(tree));
    for (int i = 0; i < fileCount; ++i) {
        QFile file(tree + u"/d%1.txt"_s.arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    writeNamedProject(u"gross.prj"_s,
                      {path(u"Baum/a.txt;{main}"_s), tree + u"/*.*;{main}/gross"_s});
    const QString target = path(u"Ziel-gross.prj"_s);

    CliRun cli;
    QVERIFY(cli.start({u"/P:gross.prj"_s, u"/AUTO"_s}, m_dir.path()));
    QVERIFY(cli.readUntil("Dateien kopieren (1/2)"));
    // Held where it is: the tree is still being copied.
    QCOMPARE(::kill(cli.pid(), SIGSTOP), 0);
    const qsizetype copied = QDir(target + u"/gross"_s).entryList(QDir::Files).size();
    QVERIFY2(copied < fileCount, qPrintable(QString::number(copied)));
    QVERIFY(cli.out.startsWith("Starte deploy...\n"));
    cli.closeOut();
    QCOMPARE(::kill(cli.pid(), SIGCONT), 0);

    QCOMPARE(cli.finish(120000), 1);
    QVERIFY2(linesOf(cli.err).contains(brokenPipe), cli.err.constData());
    // The entry in hand was finished, the next one never begun.
    QCOMPARE(QDir(target + u"/gross"_s).entryList(QDir::Files).size(), fileCount);
    QVERIFY(!QFileInfo::exists(target + u"/a.txt"_s));
    QDir(target).removeRecursively();
    QDir(tree).removeRecursively();
}

void TestCliPipeline::reportInPlace_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("descriptor 3") << u"/dev/fd/3"_s;
    QTest::newRow("standard output") << u"/dev/stdout"_s;
    QTest::newRow("named pipe") << u"fifo"_s;
    QTest::newRow("standard output appended to a log") << u"log"_s;
}

// A report path that is no regular file is written where it points, never
// renamed over; the status lines do not land in it.
void TestCliPipeline::reportInPlace()
{
    QFETCH(QString, place);
    int pipe[2] = {-1, -1};
    QByteArray report;
    CliRun cli;
    QString reportPath = place;
    QString logPath;
    CliRun::Streams streams = CliRun::Streams::Pipes;
    if (place == u"/dev/fd/3") {
        QVERIFY(::pipe2(pipe, O_CLOEXEC) == 0);
        cli.passDescriptor(pipe[1], 3);
    } else if (place == u"log") {
        // zielwerk-cli ... --report /dev/stdout >> log.txt
        reportPath = u"/dev/stdout"_s;
        logPath = path(u"log.txt"_s);
        QVERIFY(writeAll(logPath, "alter Inhalt\n"));
        const int log =
            ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        QVERIFY(log >= 0);
        cli.passDescriptor(log, STDOUT_FILENO);
        streams = CliRun::Streams::OutClosed;
        pipe[1] = log;
    } else if (place == u"fifo") {
        reportPath = path(u"bericht.fifo"_s);
        QFile::remove(reportPath);
        QCOMPARE(::mkfifo(QFile::encodeName(reportPath).constData(), 0600), 0);
        pipe[0] = ::open(QFile::encodeName(reportPath).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(pipe[0] >= 0);
    }
    QVERIFY(
        cli.start({u"/P:gut.prj"_s, u"/AUTO"_s, u"--report"_s, reportPath}, m_dir.path(), streams));
    if (pipe[1] >= 0)
        ::close(pipe[1]);
    QCOMPARE(cli.finish(), 0);
    if (!logPath.isEmpty()) {
        // The log is still there, the lines and the report after what it held.
        const QByteArray log = readAll(logPath);
        QVERIFY2(log.startsWith("alter Inhalt\nStarte deploy...\n"), log.constData());
        cli.out = log;
    }
    if (pipe[0] >= 0) {
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, got);
        ::close(pipe[0]);
    } else {
        // The report follows the status lines on standard output.
        const QByteArray closing = "Deploy erfolgreich beendet\n";
        QVERIFY(cli.out.contains(closing));
        report = cli.out.mid(cli.out.indexOf(closing) + closing.size());
    }
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(report, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.value(u"result"_s).toString(), u"success"_s);
    if (place == u"fifo") {
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(reportPath).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
    QDir(path(u"Ziel-gut.prj"_s)).removeRecursively();
}

// With standard output closed at start, no file the run opens takes its
// place: the copies and the report hold what they should.
void TestCliPipeline::standardOutputClosedAtStart()
{
    const QString reportPath = path(u"geschlossen.json"_s);
    CliRun cli;
    QVERIFY(cli.start({u"/P:gut.prj"_s, u"/AUTO"_s, u"--report"_s, reportPath}, m_dir.path(),
                      CliRun::Streams::OutClosed));
    QCOMPARE(cli.finish(), 0);
    QCOMPARE(cli.err, QByteArray());
    QCOMPARE(readReport(reportPath).value(u"result"_s).toString(), u"success"_s);
    QCOMPARE(readAll(path(u"Ziel-gut.prj/baum/a.txt"_s)), QByteArray("aaa"));
    QCOMPARE(readAll(path(u"Ziel-gut.prj/baum/unter/b.txt"_s)), QByteArray("bbbbb"));
    QDir(path(u"Ziel-gut.prj"_s)).removeRecursively();
}

void TestCliPipeline::secondSignalEndsTheRunAtOnce_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("Ctrl+C twice") << int(SIGINT) << int(SIGINT);
    QTest::newRow("Ctrl+C, then SIGTERM") << int(SIGINT) << int(SIGTERM);
    QTest::newRow("SIGTERM twice") << int(SIGTERM) << int(SIGTERM);
}

void TestCliPipeline::secondSignalEndsTheRunAtOnce()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFile::remove(path(u"selbst.pid"_s));
    QFile::remove(path(u"hinten.pid"_s));
    const QString reportPath = path(u"stur.json"_s);

    CliRun cli;
    QVERIFY(cli.start({u"/P:stur.prj"_s, u"/AUTO"_s, u"--report"_s, reportPath}, m_dir.path()));
    QVERIFY(cli.readUntil("gestartet\n"));
    const QString launched = pidIn(path(u"selbst.pid"_s));
    const QString background = pidIn(path(u"hinten.pid"_s));

    // The first cancel waits for the launched program, which ignores it.
    ::kill(cli.pid(), first);
    QTest::qWait(300);
    QVERIFY(processRuns(QString::number(cli.pid())));
    QVERIFY(processRuns(launched));

    ::kill(cli.pid(), second);
    QCOMPARE(cli.finish(), 1);
    QCOMPARE(linesOf(cli.out).constLast(), QString::fromUtf8(secondCancelLine));
    // The program's own output comes after the line that announces it.
    QVERIFY(cli.out.indexOf("Verarbeite Vorgang (1)") < cli.out.indexOf("gestartet"));
    QTRY_VERIFY(!processRuns(launched));
    QTRY_VERIFY(!processRuns(background));

    const QJsonObject report = readReport(reportPath);
    QCOMPARE(report.value(u"result"_s).toString(), u"cancelled"_s);
    QCOMPARE(report.value(u"exitCode"_s).toInt(), 1);
    const QJsonObject operation = report.value(u"postRuns"_s).toArray().at(0).toObject();
    QCOMPARE(operation.value(u"mode"_s).toString(), u"launched"_s);
    QVERIFY(operation.value(u"exitCode"_s).isNull());
    QDir(path(u"Ziel-stur.prj"_s)).removeRecursively();
}

void TestCliPipeline::report_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QByteArray>("cancelAfter"); // Ctrl+C once this is on standard output
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("exitCode");
    // Per entry: its source, then copied, copied bytes, failed.
    QTest::addColumn<QStringList>("entries");
    // Per operation: mode, exit code ("null" when not run), captured lines.
    QTest::addColumn<QStringList>("postRuns");
    QTest::addColumn<QStringList>("faults");

    const QString fixtures = fixturesDirectory();
    const QString full32Size = QString::number(QFileInfo(fixtures + u"/full32.exe"_s).size());
    QTest::newRow("success") << u"gut.prj"_s << QByteArray() << u"success"_s << 0
                             << QStringList{fixtures + u"/full32.exe"_s, u"1"_s, full32Size, u"0"_s,
                                            path(u"Baum/*.*"_s),         u"2"_s, u"8"_s,     u"0"_s}
                             << QStringList{u"captured"_s,    u"0"_s,    u"2"_s,
                                            u"deactivated"_s, u"null"_s, u"0"_s}
                             << QStringList();
    const QString missing = path(u"Baum/fehlt.txt"_s);
    QTest::newRow("failed copy")
        << u"fehlt.prj"_s << QByteArray() << u"failure"_s << 1 << QStringList{path(u"Baum/a.txt"_s),
                                                                              u"1"_s,
                                                                              u"3"_s,
                                                                              u"0"_s,
                                                                              missing,
                                                                              u"0"_s,
                                                                              u"0"_s,
                                                                              u"1"_s}
        << QStringList()
        << QStringList{u"Beim Kopieren der Datei \"%1\" nach \"%2/fehlt.txt\" ist ein Fehler "
                       "aufgetreten (No such file or directory)."_s.arg(missing,
                                                                        path(u"Ziel-fehlt.prj"_s))};
    QTest::newRow("failed post-copy program")
        << u"programm-scheitert.prj"_s << QByteArray() << u"failure"_s << 1
        << QStringList{path(u"Baum/a.txt"_s), u"1"_s, u"3"_s, u"0"_s}
        << QStringList{u"captured"_s, u"3"_s, u"1"_s}
        << QStringList{u"Vorgang (1) konnte nicht gestartet werden oder endete mit "
                       "Rückgabewert: 3"_s};
    QTest::newRow("cancel") << u"abbruch.prj"_s << QByteArray("bereit\n") << u"cancelled"_s << 1
                            << QStringList{path(u"Baum/a.txt"_s), u"1"_s, u"3"_s, u"0"_s}
                            << QStringList{u"captured"_s, u"130"_s, u"1"_s}
                            << QStringList{u"Vorgang (1) konnte nicht gestartet werden oder "
                                           "endete mit Rückgabewert: 130"_s};
    QTest::newRow("name that is not UTF-8")
        << u"bytes.prj"_s << QByteArray() << u"success"_s << 0
        << QStringList{path(u"Bytes/*.*"_s), u"2"_s, u"10"_s, u"0"_s} << QStringList()
        << QStringList();
}

void TestCliPipeline::report()
{
    QFETCH(QString, project);
    QFETCH(QByteArray, cancelAfter);
    QFETCH(QString, result);
    QFETCH(int, exitCode);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, postRuns);
    QFETCH(QStringList, faults);

    // A file name that holds /AUTO and /P: is still only the report's name.
    const QString reportPath = path(u"Berichte /AUTO /P:x.json"_s);
    QVERIFY(QDir().mkpath(QFileInfo(reportPath).path()));
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    CliRun cli;
    QVERIFY(cli.start({u"/P:"_s + project, u"/AUTO"_s, u"--report"_s, reportPath}, m_dir.path()));
    if (!cancelAfter.isEmpty()) {
        QVERIFY(cli.readUntil(cancelAfter));
        ::kill(cli.pid(), SIGINT);
    }
    QCOMPARE(cli.finish(), exitCode);
    const QDateTime after = QDateTime::currentDateTimeUtc();

    const QJsonObject report = readReport(reportPath);
    QCOMPARE(report.value(u"formatVersion"_s).toInt(), 2);
    QCOMPARE(report.value(u"program"_s).toString(), u"zielwerk-cli"_s);
    QCOMPARE(report.value(u"programVersion"_s).toString(), QStringLiteral(ZIELWERK_VERSION));
    QCOMPARE(report.value(u"project"_s).toString(), path(project));
    QCOMPARE(report.value(u"dryRun"_s).toBool(true), false);
    QCOMPARE(report.value(u"result"_s).toString(), result);
    QCOMPARE(report.value(u"exitCode"_s).toInt(-1), exitCode);
    const QDateTime start =
        QDateTime::fromString(report.value(u"start"_s).toString(), Qt::ISODateWithMs);
    const QDateTime end =
        QDateTime::fromString(report.value(u"end"_s).toString(), Qt::ISODateWithMs);
    QVERIFY(before <= start && start <= end && end <= after);

    const QString missing = path(u"Baum/fehlt.txt"_s);
    const QJsonArray entryArray = report.value(u"entries"_s).toArray();
    QCOMPARE(entryArray.size(), entries.size() / 4);
    for (qsizetype i = 0; i < entryArray.size(); ++i) {
        const QJsonObject entry = entryArray.at(i).toObject();
        const QString source = entries.at(4 * i);
        QCOMPARE(entry.value(u"source"_s).toString(), source);
        QCOMPARE(entry.value(u"target"_s).toString(),
                 path(u"Ziel-"_s + project) + (source.endsWith(u"*.*")
                                                   ? u"/baum/*.*"_s
                                                   : u'/' + QFileInfo(source).fileName()));
        QCOMPARE(entry.value(u"copied"_s).toInteger(), entries.at(4 * i + 1).toLongLong());
        QCOMPARE(entry.value(u"copiedBytes"_s).toInteger(), entries.at(4 * i + 2).toLongLong());
        QCOMPARE(entry.value(u"failed"_s).toInteger(), entries.at(4 * i + 3).toLongLong());
        QCOMPARE(entry.value(u"equal"_s).toInteger(-1), 0);
    }

    const QJsonArray postRunArray = report.value(u"postRuns"_s).toArray();
    QCOMPARE(postRunArray.size(), postRuns.size() / 3);
    for (qsizetype i = 0; i < postRunArray.size(); ++i) {
        const QJsonObject operation = postRunArray.at(i).toObject();
        QCOMPARE(operation.value(u"nr"_s).toInt(), int(i + 1));
        QCOMPARE(operation.value(u"mode"_s).toString(), postRuns.at(3 * i));
        const QJsonValue code = operation.value(u"exitCode"_s);
        QCOMPARE(code.isNull() ? u"null"_s : QString::number(code.toInt()), postRuns.at(3 * i + 1));
        QCOMPARE(operation.value(u"durationMs"_s).isNull(), code.isNull());
        QCOMPARE(operation.value(u"capturedLines"_s).toInt(), postRuns.at(3 * i + 2).toInt());
        QVERIFY(operation.value(u"commandLine"_s).toString().startsWith(path(u"bin/"_s)));
        QCOMPARE(operation.value(u"workingDirectory"_s).toString(), path(u"bin/"_s));
    }

    // Every file written or failed on, in the order of the run.
    if (project == u"fehlt.prj") {
        const QString target = path(u"Ziel-fehlt.prj/"_s);
        // A load puts the rows in the reverse order of the file.
        const QJsonArray expectedFiles{QJsonObject{{u"source"_s, path(u"Baum/a.txt"_s)},
                                                   {u"target"_s, target + u"a.txt"_s},
                                                   {u"action"_s, u"copied"_s},
                                                   {u"bytes"_s, 3}},
                                       QJsonObject{{u"source"_s, missing},
                                                   {u"target"_s, target + u"fehlt.txt"_s},
                                                   {u"action"_s, u"failed"_s},
                                                   {u"bytes"_s, 0},
                                                   {u"error"_s, u"No such file or directory"_s}}};
        QCOMPARE(report.value(u"files"_s).toArray(), expectedFiles);
    }
    QCOMPARE(report.value(u"faults"_s).toVariant().toStringList(), faults);
    QCOMPARE(linesOf(cli.err), faults);
    if (project == u"gut.prj") {
        const QJsonObject test = report.value(u"versionTests"_s).toArray().at(0).toObject();
        QCOMPARE(test.value(u"version"_s).toString(), u"2.5.0.17"_s);
        QCOMPARE(test.value(u"referenceVersion"_s).toString(), u"2.5.0.17"_s);
        QVERIFY(test.value(u"passed"_s).toBool());
    }
    removeTree(QFile::encodeName(path(u"Ziel-"_s + project)));
}

// A second deploy into the same target finds every file equal and writes none.
void TestCliPipeline::reportCountsEqualTargetsOfARedeploy()
{
    const QString reportPath = path(u"wieder.json"_s);
    for (int run = 0; run < 2; ++run) {
        CliRun cli;
        QVERIFY(cli.start({u"/P:gut.prj"_s, u"/AUTO"_s, u"--report"_s, reportPath}, m_dir.path()));
        QCOMPARE(cli.finish(), 0);
    }
    const QJsonArray entries = readReport(reportPath).value(u"entries"_s).toArray();
    QCOMPARE(entries.size(), 2);
    const int expectedEqual[] = {1, 2}; // the program file, then the tree of two files
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        QCOMPARE(entry.value(u"copied"_s).toInteger(-1), 0);
        QCOMPARE(entry.value(u"equal"_s).toInteger(-1), expectedEqual[i]);
        QCOMPARE(entry.value(u"failed"_s).toInteger(-1), 0);
    }
    QDir(path(u"Ziel-gut.prj"_s)).removeRecursively();
}

// A report whose write fails at the end: the deploy succeeded, but the
// pipeline does not get what it asked for.
void TestCliPipeline::reportFileThatCannotBeWritten()
{
    CliRun cli;
    QVERIFY(cli.start({u"/P:gut.prj"_s, u"/AUTO"_s, u"--report"_s, u"/dev/full"_s}, m_dir.path()));
    QCOMPARE(cli.finish(), 1);
    QVERIFY(linesOf(cli.out).contains(u"Deploy erfolgreich beendet"_s));
    QCOMPARE(linesOf(cli.err), QStringList{u"Der Bericht \"/dev/full\" konnte nicht geschrieben "
                                           "werden: No space left on device"_s});
    QDir(path(u"Ziel-gut.prj"_s)).removeRecursively();
}

// A source that changes while it is copied, in the program's own words in
// the box and the report alike. The run is made in this process, where the
// source can be changed at the moment its contents are copied.
void TestCliPipeline::reportErrorIsTheBoxText()
{
    writeFile(path(u"Wandert/a.txt"_s), "aaa");
    writeNamedProject(u"wandert.prj"_s, {path(u"Wandert/a.txt;{main}"_s)});
    const QString reportPath = path(u"wandert.json"_s);
    const ContentsCopiedHook previous = SetContentsCopiedHook(&appendToSource);
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    int exitCode = -1;
    {
        const ScopedRunState fresh;
        exitCode = RunConsoleProgram(
            {u"/P:"_s + path(u"wandert.prj"_s), u"/AUTO"_s, u"--report"_s, reportPath}, out, err);
    }
    SetContentsCopiedHook(previous);
    QCOMPARE(exitCode, 1);

    const QString reason = u"die Quelldatei wurde während des Kopierens geändert"_s;
    const QString box =
        u"Beim Kopieren der Datei \"%1\" nach \"%2\" ist ein Fehler aufgetreten "
        "(%3)."_s.arg(path(u"Wandert/a.txt"_s), path(u"Ziel-wandert.prj/a.txt"_s), reason);
    QCOMPARE(linesOf(err.data()), QStringList{box});
    const QJsonObject report = readReport(reportPath);
    QCOMPARE(report.value(u"faults"_s).toVariant().toStringList(), QStringList{box});
    const QJsonArray files = report.value(u"files"_s).toArray();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.at(0).toObject().value(u"action"_s).toString(), u"failed"_s);
    QCOMPARE(files.at(0).toObject().value(u"error"_s).toString(), reason);
    QDir(path(u"Ziel-wandert.prj"_s)).removeRecursively();
}

void TestCliPipeline::progressLineOnlyOnATerminal()
{
    const QStringList arguments{u"/P:fortschritt.prj"_s, u"/AUTO"_s};
    CliRun piped;
    QVERIFY(piped.start(arguments, m_dir.path()));
    QCOMPARE(piped.finish(), 0);
    QCOMPARE(piped.err, QByteArray());
    QVERIFY(!piped.out.contains('\x1b') && !piped.out.contains('\r'));
    const QStringList statusLines = linesOf(piped.out);
    QCOMPARE(statusLines.constLast(), u"Deploy erfolgreich beendet"_s);

    // Standard error on a terminal of 60 columns: the line shows the entry,
    // the files and bytes so far and the file in hand, later the program in
    // hand, never wider than the terminal, and is gone at the end.
    CliRun errOnTerminal;
    errOnTerminal.setEnvironment({u"TERM=xterm"_s});
    QVERIFY(errOnTerminal.start(arguments, m_dir.path(), CliRun::Streams::ErrOnTerminal, 60));
    QCOMPARE(errOnTerminal.finish(), 0);
    QCOMPARE(linesOf(errOnTerminal.out), statusLines);
    const QString drawn = QString::fromUtf8(errOnTerminal.err);
    QVERIFY2(drawn.contains(u"\rEintrag 1 von 1, "_s), qPrintable(drawn));
    QVERIFY2(drawn.contains(u"\rVorgang 1 von 1, 2 Dateien, 8 Bytes: …"_s), qPrintable(drawn));
    for (const QString &segment : drawn.split(u'\r')) {
        const QString shown = segment.section(u"\x1b[K"_s, 0, 0);
        QVERIFY2(shown.size() < 60, qPrintable(shown));
        if (shown.startsWith(u"Vorgang"))
            QVERIFY2(shown.endsWith(u"/bin/langsam.sh"), qPrintable(shown));
    }
    QCOMPARE(screenOf(errOnTerminal.err), QStringList());

    // Both streams on one terminal: the line is erased before every status
    // line, so the screen holds the status lines and nothing else.
    CliRun bothOnTerminal;
    bothOnTerminal.setEnvironment({u"TERM=xterm"_s});
    QVERIFY(bothOnTerminal.start(arguments, m_dir.path(), CliRun::Streams::BothOnTerminal, 400));
    QCOMPARE(bothOnTerminal.finish(), 0);
    QVERIFY(bothOnTerminal.err.contains("\rVorgang 1 von 1"));
    QCOMPARE(screenOf(bothOnTerminal.err), statusLines);

    // Too narrow for the figures: whole parts are left out, none is cut.
    CliRun narrow;
    narrow.setEnvironment({u"TERM=xterm"_s});
    QVERIFY(narrow.start(arguments, m_dir.path(), CliRun::Streams::ErrOnTerminal, 19));
    QCOMPARE(narrow.finish(), 0);
    const QStringList whole{QString(), u"Eintrag 1 von 1"_s, u"Vorgang 1 von 1"_s};
    for (const QString &segment : QString::fromUtf8(narrow.err).split(u'\r'))
        QVERIFY2(whole.contains(segment.section(u"\x1b[K"_s, 0, 0)), qPrintable(segment));

    // A terminal that cannot redraw a line, or an unknown one, gets none.
    for (const QString &term : {u"TERM=dumb"_s, u"TERM"_s}) {
        CliRun dumb;
        dumb.setEnvironment({term});
        QVERIFY(dumb.start(arguments, m_dir.path(), CliRun::Streams::ErrOnTerminal, 80));
        QCOMPARE(dumb.finish(), 0);
        QVERIFY2(dumb.err.isEmpty(), qPrintable(term + u": "_s + QString::fromUtf8(dumb.err)));
    }
    QDir(path(u"Ziel-fortschritt.prj"_s)).removeRecursively();
}

QTEST_GUILESS_MAIN(TestCliPipeline)
#include "tst_clipipeline.moc"
