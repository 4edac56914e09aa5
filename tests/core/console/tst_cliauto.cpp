/*
 * Runs unattended deploys on projects in a temporary directory and compares exit codes, both
 * output streams and the copied files. initTestCase writes the sources, scripts and projects that
 * the later tests refer to by name. unattendedRun takes each data row twice, first as a separate
 * process and then inside the test, and expects the same result. The other tests need a real
 * process, to send it a signal or to give it another environment. The tests share one directory,
 * so those that fill Zielö remove it again.
 */
#include "core/console/ConsoleProgram.h"
#include "core/ui/UserInterface.h"

#include "CliRun.h"
#include "OutputLines.h"
#include "Processes.h"
#include "ProjectText.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

const QString checkFilesFault = u"Nicht allen Dateien wurde ein Ziel zugewiesen oder ein "
                                "Zielverzeichnis konnte nicht aufgelöst werden."_s;
// Ends the output of a failed run that got as far as copying; a run stopped by its checks ends
// with the fault itself.
const QString failureLine = u"Deploy mit Fehlern beendet oder vorzeitig abgebrochen."_s;

} // namespace

class TestCliAuto : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unattendedRun_data();
    void unattendedRun();
    void signalCancelsCapturedProgram_data();
    void signalCancelsCapturedProgram();
    void noUsableHomeKeepsNoRecord();

private:
    // Fixture paths are full paths, while the arguments name a project relative to m_dir, the
    // working directory of the runs.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestCliAuto::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeFile(path(u"Quellé/Äpfel.txt"_s), "Äpfel\n");
    writeFile(path(u"Quellé/unter/Birne.txt"_s), "Birne\n");
    writeProject(
        path(u"gut.prj"_s), path(u"Zielö"_s),
        {path(u"Quellé/*.*;{main}/Bäume;;IncludeSubDirs "_s), path(u"Quellé/Äpfel.txt;{main}"_s)});
    const QString fixtures = fixturesDirectory();
    writeProject(path(u"version.prj"_s), path(u"Version"_s),
                 {fixtures + u"/commas64.exe;{main};;CheckFileVersion "_s}, {},
                 fixtures + u"/full32.exe"_s);
    // Starts a sleep in the background, writes its process number to the file named by the first
    // argument and only then says "bereit", so a reader of that line finds the file complete.
    // "nie" appears only if the script gets past its wait.
    writeFile(path(u"bin/wartet.sh"_s),
              "#!/bin/sh\nsleep 60 &\necho $! > \"$1\"\necho bereit\nwait\necho nie\n", true);
    writeProject(path(u"wartet.prj"_s), path(u"Wartet"_s), {path(u"Quellé/Äpfel.txt;{main}"_s)},
                 {u"1;%1;%2;;CaptureOutput "_s.arg(path(u"bin/wartet.sh"_s), path(u"pid"_s))});
    writeFile(path(u"bin/sagt.sh"_s), "#!/bin/sh\necho \"$1\"\n", true);
    const QString says = path(u"bin/sagt.sh"_s);
    // The higher number is listed first on purpose, so that the output shows whether the rows are
    // sorted.
    writeProject(path(u"nr.prj"_s), path(u"Zielö"_s), {path(u"Quellé/Äpfel.txt;{main}"_s)},
                 {u"0000000000005;%1;fünf;;CaptureOutput "_s.arg(says),
                  u"+2;%1;zwei;;CaptureOutput "_s.arg(says)});
    // One valid row and one whose number is not an integer: the valid one must not run either.
    writeProject(
        path(u"halb.prj"_s), path(u"Zielö"_s), {path(u"Quellé/Äpfel.txt;{main}"_s)},
        {u"1;%1;eins;;CaptureOutput "_s.arg(says), u"2 3;%1;kaputt;;CaptureOutput "_s.arg(says)});
}

void TestCliAuto::unattendedRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");
    QTest::addColumn<QString>("copied"); // a file the run must have written, if any

    const QString source = path(u"Quellé"_s);
    const QString target = path(u"Zielö"_s);
    // The order of the lines counts: the project lists *.* first, yet the single file is checked
    // and copied before it. (1/2) and (2/2) count entries, not files, as *.* covers both Äpfel.txt
    // and unter/Birne.txt. The nested file is the one looked for, since it arrives only if
    // subdirectories are included.
    QTest::newRow("success, umlauts in paths")
        << QStringList{u"/P:gut.prj"_s, u"/auto"_s} << 0
        << QStringList{u"Starte deploy..."_s,
                       u"Prüfe Zielverzeichnisse..."_s,
                       u"Prüfe Zielverzeichnis \"main\": OK"_s,
                       u"Prüfe Dateien..."_s,
                       u"Prüfe Eintrag \"%1/Äpfel.txt\" : OK"_s.arg(source),
                       u"Prüfe Dateiziel \"%1\" : OK"_s.arg(target),
                       u"Prüfe Eintrag \"%1/*.*\" : OK"_s.arg(source),
                       u"Prüfe Dateiziel \"%1/Bäume\" : OK"_s.arg(target),
                       u"Dateien kopieren (1/2): von: \"%1/Äpfel.txt\" nach: \"%2/Äpfel.txt\""_s
                           .arg(source, target),
                       u"Dateien kopieren (2/2): von: \"%1/*.*\" nach: \"%2/Bäume/*.*\""_s.arg(
                           source, target),
                       u"Deploy erfolgreich beendet"_s}
        << QStringList() << path(u"Zielö/Bäume/unter/Birne.txt"_s);
    // Without a project the run still starts and fails in its file check; the empty last column
    // demands that no Zielö was made.
    QTest::newRow("no project") << QStringList{u"/AUTO"_s} << 1
                                << QStringList{u"Starte deploy..."_s,
                                               u"Prüfe Zielverzeichnisse..."_s,
                                               u"Prüfe Dateien..."_s, checkFilesFault}
                                << QStringList{checkFilesFault} << QString();
    const QString fixtures = fixturesDirectory();
    const QString mismatch = u"Die FileVersion (1, 2, 3, 4) von \"%1/commas64.exe\" stimmt nicht "
                             "mit der Soll-FileVersion (2.5.0.17) überein."_s.arg(fixtures);
    // The versions are compared after copying: the copy line comes before the fault, and
    // commas64.exe must be in the target although the run fails.
    QTest::newRow("version mismatch")
        << QStringList{u"/P:version.prj"_s, u"/AUTO"_s} << 1
        << QStringList{u"Starte deploy..."_s,
                       u"Prüfe Zielverzeichnisse..."_s,
                       u"Prüfe Zielverzeichnis \"main\": OK"_s,
                       u"Prüfe Dateien..."_s,
                       u"Prüfe Eintrag \"%1/commas64.exe\" : OK"_s.arg(fixtures),
                       u"Prüfe Dateiziel \"%1\" : OK"_s.arg(path(u"Version"_s)),
                       u"Dateien kopieren (1/1): von: \"%1/commas64.exe\" nach: "
                       "\"%2/commas64.exe\""_s.arg(fixtures, path(u"Version"_s)),
                       mismatch,
                       failureLine}
        << QStringList{mismatch} << path(u"Version/commas64.exe"_s);
    const QString says = path(u"bin/sagt.sh"_s);
    const QStringList checkedApples{u"Starte deploy..."_s,
                                    u"Prüfe Zielverzeichnisse..."_s,
                                    u"Prüfe Zielverzeichnis \"main\": OK"_s,
                                    u"Prüfe Dateien..."_s,
                                    u"Prüfe Eintrag \"%1/Äpfel.txt\" : OK"_s.arg(source),
                                    u"Prüfe Dateiziel \"%1\" : OK"_s.arg(target)};
    // "0000000000005" and "+2" are read as 5 and 2 and run in numeric order, so 2 comes before 5,
    // against the order in the project.
    QTest::newRow("Nr of 13 characters, zero-padded")
        << QStringList{u"/P:nr.prj"_s, u"/AUTO"_s} << 0
        << checkedApples + QStringList{u"Dateien kopieren (1/1): von: \"%1/Äpfel.txt\" nach: "
                                       "\"%2/Äpfel.txt\""_s.arg(source, target),
                                       u"Verarbeite Vorgänge...."_s,
                                       u" "_s,
                                       u"Verarbeite Vorgang (2): \"%1 zwei\""_s.arg(says),
                                       u"zwei"_s,
                                       u"Vorgang (2) wurde erfolgreich gestartet."_s,
                                       u" "_s,
                                       u"Verarbeite Vorgang (5): \"%1 fünf\""_s.arg(says),
                                       u"fünf"_s,
                                       u"Vorgang (5) wurde erfolgreich gestartet."_s,
                                       u"Deploy erfolgreich beendet"_s}
        << QStringList() << path(u"Zielö/Äpfel.txt"_s);
    // The second row is reported as 1, so the count starts at 0. This fault stands in the output
    // only; the error stream gets just the final refusal.
    const QString refused = u"Projektdatei \"%1\", [PostRuns] 1: \"2 3\" ist keine ganze Zahl, "
                            "der Vorgang wurde nicht übernommen."_s.arg(path(u"halb.prj"_s));
    const QString notWhole = u"Das Projekt wurde nicht vollständig geladen. Vor dem Kopieren muss "
                             "die Projektdatei korrigiert und neu geladen oder das Projekt "
                             "gespeichert werden."_s;
    // The load tells the fault once; the deploy again after its checks.
    QTest::newRow("refused Nr row")
        << QStringList{u"/P:halb.prj"_s, u"/AUTO"_s} << 1
        << QStringList{refused} + checkedApples + QStringList{refused, notWhole}
        << QStringList{notWhole} << QString();
}

void TestCliAuto::unattendedRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    QFETCH(QString, copied);

    // Called after each of the two runs. Removing the file proves that it was there and makes the
    // second run create it anew, also for a target outside Zielö. A failed QVERIFY returns from
    // the lambda only; the failure is recorded and the test goes on.
    const auto verifyCopy = [&] {
        if (!copied.isEmpty())
            QVERIFY(QFile::remove(copied));
        else
            QVERIFY(!QFileInfo::exists(path(u"Zielö"_s)));
        QDir(path(u"Zielö"_s)).removeRecursively();
    };

    const CliRun::Result cli = CliRun::run(arguments, m_dir.path());
    QCOMPARE(cli.exitCode, exitCode);
    QCOMPARE(linesOf(cli.out), out);
    QCOMPARE(linesOf(cli.err), err);
    verifyCopy();

    // The same run in this process, its streams in buffers.
    QBuffer outBuffer;
    QBuffer errBuffer;
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    // The project is named by a relative path, so this process has to stand where the separate one
    // was started.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    int inProcess = -1;
    {
        const ScopedRunState fresh;
        inProcess = RunConsoleProgram(arguments, outBuffer, errBuffer);
    }
    // Back before the comparisons, because a failing QCOMPARE leaves the function at once and
    // later tests would run in the wrong directory.
    QDir::setCurrent(previous);
    QCOMPARE(inProcess, exitCode);
    QCOMPARE(linesOf(outBuffer.data()), out);
    QCOMPARE(linesOf(errBuffer.data()), err);
    verifyCopy();
}

void TestCliAuto::signalCancelsCapturedProgram_data()
{
    QTest::addColumn<int>("signal");
    // Both rows expect the same end: the script gets an interrupt even if the run itself got
    // SIGTERM, hence 128 + 2 (SIGINT) = 130 in each case.
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestCliAuto::signalCancelsCapturedProgram()
{
    QFETCH(int, signal);

    // A file left by the previous row would offer an old process number for the last check.
    QFile::remove(path(u"pid"_s));
    CliRun cli;
    QVERIFY(cli.start({u"/P:wartet.prj"_s, u"/AUTO"_s}, m_dir.path()));
    // The line arrives while the program still runs: output is not held back.
    QVERIFY(cli.readUntil("\nbereit\n"));
    // The run must still be alive here, or the exit code below would not be the signal's doing.
    QVERIFY(processRuns(QString::number(cli.pid())));

    ::kill(cli.pid(), signal);
    QCOMPARE(cli.finish(), 1);

    // The program died of the interrupt that the cancel sends to its group.
    const QString stopped =
        u"Vorgang (1) konnte nicht gestartet werden oder endete mit Rückgabewert: 130"_s;
    const QStringList lines = linesOf(cli.out);
    // Only the end is compared, as unattendedRun covers the lines of the checks. With "bereit"
    // directly before the fault, "nie" was not printed.
    QCOMPARE(lines.mid(lines.size() - 3), (QStringList{u"bereit"_s, stopped, failureLine}));
    QCOMPARE(linesOf(cli.err), QStringList{stopped});

    // Nothing the program started outlives the run.
    QFile pidFile(path(u"pid"_s));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const QString background = QString::fromLatin1(pidFile.readAll().trimmed());
    QVERIFY(!background.isEmpty());
    // A script's background command ignores SIGINT, so the interrupt that ends the script does not
    // end the sleep. The check is repeated for a few seconds, far less than the 60 after which the
    // sleep would end by itself.
    QTRY_VERIFY(!processRuns(background));
}

// A home that is not there (as nobody's /nonexistent): nothing is made in its
// place, no record is kept, and a second deploy compares the contents.
void TestCliAuto::noUsableHomeKeepsNoRecord()
{
    const QString home = path(u"kein-heim"_s);
    // The second pass finds the copies of the first and must succeed as well, so Zielö is removed
    // only after the loop.
    for (int run = 0; run < 2; ++run) {
        CliRun cli;
        cli.setEnvironment({u"XDG_CACHE_HOME"_s, u"HOME="_s + home});
        QVERIFY(cli.start({u"/P:gut.prj"_s, u"/AUTO"_s}, m_dir.path()));
        QCOMPARE(cli.finish(), 0);
        // A missing home is no fault: nothing about it goes to the error stream.
        QCOMPARE(cli.err, QByteArray());
        QVERIFY(!QFileInfo::exists(home));
    }
    QCOMPARE(readAll(path(u"Zielö/Bäume/unter/Birne.txt"_s)), QByteArray("Birne\n"));
    QDir(path(u"Zielö"_s)).removeRecursively();
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCliAuto)
#include "tst_cliauto.moc"
