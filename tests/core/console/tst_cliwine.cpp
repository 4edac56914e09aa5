// Windows programs as post-copy programs of the real zielwerk-cli, run under
// the real Wine in a prefix of the test's own: started through wine, handed
// their paths in Windows form, their OEM output read as such, their exit
// codes taken over; a cancel ends the wineserver the run started the way Wine
// ends it and leaves an earlier one alone; and without Wine or a prefix,
// nothing is started and no prefix is made.
#include "BootedWinePrefix.h"
#include "CliRun.h"
#include "OutputLines.h"
#include "Processes.h"
#include "ProjectText.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A Linux path as a Windows program sees it through the drive z: (the root).
QString onDriveZ(const QString &path)
{
    return u"Z:"_s + QString(path).replace(u'/', u'\\');
}

// The captured lines the probe wrote with a prefix (arg:, cwd:, ...).
QStringList probeLines(const QByteArray &output)
{
    QStringList lines;
    for (const QString &line : linesOf(output)) {
        if (line.startsWith(u"arg:") || line.startsWith(u"cwd:") || line.startsWith(u"oem:") ||
            line.startsWith(u"utf8:") || line.startsWith(u"batch:"))
            lines << line;
    }
    return lines;
}

// The living processes of prefix whose command line holds text.
QStringList processesWith(const QString &prefix, const QByteArray &text)
{
    QStringList found;
    for (const QString &pid : livingProcessesOfWinePrefix(prefix)) {
        if (readAll(u"/proc/%1/cmdline"_s.arg(pid)).replace('\0', ' ').contains(text))
            found << pid;
    }
    return found;
}

// The text between the first pair of quotes of line.
QString quoted(const QString &line)
{
    const qsizetype open = line.indexOf(u'"');
    return line.mid(open + 1,
                    line.lastIndexOf(u'"', line.indexOf(u"\" im Verzeichnis")) - open - 1);
}

} // namespace

class TestCliWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsProgramGetsItsOwnTerms();
    void exitCodeIsTheProgramsOwn_data();
    void exitCodeIsTheProgramsOwn();
    void batchFileRunsThroughWine();
    void nothingStartsWithoutWineOrPrefix_data();
    void nothingStartsWithoutWineOrPrefix();
    void cancelEndsTheWineServerOfTheRun();
    void secondCancelEndsTheWineServerFirst();
    void cancelLeavesAnEarlierWineServerAlone();
    void isccBuildsTheSetupOfAWindowsProject();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes the project with one post-copy row (after "1;") and one file.
    void writeOperation(const QString &row);
    // Runs it in the test's directory with the given environment changes.
    CliRun::Result deploy(const QStringList &options = {}, const QStringList &environment = {});
    // Runs it until the probe sleeps, then cancels it as Ctrl+C does; *seen
    // (when given) tells whether a process of the prefix showed seenText.
    CliRun::Result deployAndCancel(const QByteArray &seenText = {}, bool *seen = nullptr);

    BootedWinePrefix m_prefix;
    QTemporaryDir m_dir;
};

void TestCliWine::initTestCase()
{
    QString error;
    QVERIFY2(m_prefix.boot(&error), qPrintable(error));
    QVERIFY(m_dir.isValid());
    writeFile(path(u"Quelle/a.txt"_s), "a");
}

void TestCliWine::writeOperation(const QString &row)
{
    writeProject(path(u"projekt.prj"_s), path(u"Ziel"_s), {path(u"Quelle/a.txt"_s) + u";{main}"_s},
                 {u"1;"_s + row});
}

CliRun::Result TestCliWine::deploy(const QStringList &options, const QStringList &environment)
{
    CliRun cli;
    cli.setEnvironment(environment);
    CliRun::Result result;
    if (cli.start(QStringList{u"/P:projekt.prj"_s, u"/AUTO"_s} + options, m_dir.path()))
        result.exitCode = cli.finish(120000);
    result.out = cli.out;
    result.err = cli.err;
    return result;
}

CliRun::Result TestCliWine::deployAndCancel(const QByteArray &seenText, bool *seen)
{
    CliRun cli;
    CliRun::Result result;
    if (!cli.start({u"/P:projekt.prj"_s, u"/AUTO"_s}, m_dir.path()))
        return result;
    if (cli.readUntil("sleeping ", 60000)) {
        if (seen)
            *seen = !processesWith(m_prefix.path(), seenText).isEmpty();
        ::kill(cli.pid(), SIGINT);
    }
    result.exitCode = cli.finish(60000);
    result.out = cli.out;
    result.err = cli.err;
    return result;
}

// Placeholders insert their paths in Windows form, and so does an argument
// that names a Linux path (existing, or new in an existing directory); the
// options and relative names stay as written; the working directory is the
// one the project names. Its OEM line reads as the UTF-8 one. The dry run
// shows the command line the run hands over.
void TestCliWine::windowsProgramGetsItsOwnTerms()
{
    const QString probe = wineProbeProgram();
    QVERIFY(QDir().mkpath(path(u"Ziel"_s)));
    QVERIFY(QDir().mkpath(path(u"mit Leer"_s)));
    writeOperation(probe + uR"(;cwd oem utf8 args /Q /DAppVersion=1.2.3.4 {main}\setup.iss )"_s +
                   path(u"Quelle/a.txt"_s) + u" "_s + path(u"neu.iss"_s) +
                   uR"( "/O{main}\out" relativ.txt "%1" /gibt/es/nicht;{main};CaptureOutput)"_s.arg(
                       path(u"mit Leer"_s)));

    const CliRun::Result dryRun = deploy({u"--dry-run"_s});
    const CliRun::Result run = deploy();

    QVERIFY2(run.exitCode == 0, run.out.constData());
    const QString target = onDriveZ(path(u"Ziel"_s));
    QCOMPARE(probeLines(run.out),
             QStringList({u"cwd:"_s + target, u"oem:Grüße"_s, u"utf8:Grüße"_s, u"arg:/Q"_s,
                          u"arg:/DAppVersion=1.2.3.4"_s, u"arg:%1\\setup.iss"_s.arg(target),
                          u"arg:"_s + onDriveZ(path(u"Quelle/a.txt"_s)),
                          u"arg:"_s + onDriveZ(path(u"neu.iss"_s)), u"arg:/O%1\\out"_s.arg(target),
                          u"arg:relativ.txt"_s, u"arg:"_s + onDriveZ(path(u"mit Leer"_s)),
                          u"arg:/gibt/es/nicht"_s}));
    const QStringList lines = operationLines(run.out);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.last(), u"Vorgang (1) wurde erfolgreich gestartet."_s);
    const QString wine = QStandardPaths::findExecutable(u"wine"_s);
    QVERIFY(quoted(lines.first()).startsWith(wine + u' ' + probe + u" cwd oem utf8 args /Q "_s));
    QVERIFY2(dryRun.exitCode == 0, dryRun.out.constData());
    const QStringList predicted = operationLines(dryRun.out);
    QCOMPARE(predicted.size(), 1);
    QCOMPARE(predicted.first(),
             u"Vorgang (1) würde ausgeführt, Ausgabe im Statusbericht: \"%1\" im Verzeichnis "
             "\"%2\""_s.arg(quoted(lines.first()), path(u"Ziel"_s)));
}

void TestCliWine::exitCodeIsTheProgramsOwn_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("code");
    QTest::newRow("aufgefangen, 0") << u"CaptureOutput"_s << 0;
    QTest::newRow("aufgefangen, 7") << u"CaptureOutput"_s << 7;
    QTest::newRow("gestartet, 0") << QString() << 0;
    QTest::newRow("gestartet, 7") << QString() << 7;
}

// Captured or launched and waited for, the run's result is the program's.
void TestCliWine::exitCodeIsTheProgramsOwn()
{
    QFETCH(QString, flags);
    QFETCH(int, code);
    writeOperation(wineProbeProgram() + u";utf8 exit %1;;"_s.arg(code) + flags);

    const CliRun::Result run = deploy();

    QCOMPARE(run.exitCode, code == 0 ? 0 : 1);
    QVERIFY2(run.out.contains("utf8:Grüße"), run.out.constData());
    QCOMPARE(operationLines(run.out).last(),
             code == 0 ? u"Vorgang (1) wurde erfolgreich gestartet."_s
                       : u"Vorgang (1) konnte nicht gestartet werden oder endete mit "
                         "Rückgabewert: %1"_s.arg(code));
}

// A batch file runs through Wine's cmd, its argument in Windows form.
void TestCliWine::batchFileRunsThroughWine()
{
    writeOperation(wineProbeBatch() + u";{main};;CaptureOutput"_s);

    const CliRun::Result run = deploy();

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(probeLines(run.out), QStringList{u"batch:"_s + onDriveZ(path(u"Ziel"_s))});
    QCOMPARE(operationLines(run.out).last(),
             u"Vorgang (1) konnte nicht gestartet werden oder endete mit Rückgabewert: 7"_s);
}

void TestCliWine::nothingStartsWithoutWineOrPrefix_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("reason");
    QTest::newRow("kein wine im PATH") << QStringList{u"PATH=%1"_s.arg(path(u"Quelle"_s))}
                                       << u"\"wine\" wurde im PATH nicht gefunden"_s;
    QTest::newRow("kein Präfix") << QStringList{u"WINEPREFIX=%1"_s.arg(path(u"kein-präfix"_s))}
                                 << u"es gibt kein Wine-Präfix \"%1\""_s.arg(
                                        path(u"kein-präfix"_s));
    QTest::newRow("weder WINEPREFIX noch HOME")
        << QStringList{u"WINEPREFIX"_s, u"HOME"_s}
        << u"es gibt kein Wine-Präfix (weder WINEPREFIX noch HOME gesetzt)"_s;
}

// Wine would make a missing prefix, slowly, in the middle of the run: the
// operation fails instead, in the run as in its prediction.
void TestCliWine::nothingStartsWithoutWineOrPrefix()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, reason);
    const QString probe = wineProbeProgram();
    writeOperation(probe + u";utf8;;CaptureOutput"_s);

    const CliRun::Result dryRun = deploy({u"--dry-run"_s}, environment);
    const CliRun::Result run = deploy({}, environment);

    QCOMPARE(operationLines(dryRun.out),
             QStringList{u"Vorgang (1): \"%1\" ist ein Windows-Programm, doch %2; der Vorgang "
                         "würde fehlschlagen."_s.arg(probe, reason)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.out.contains("utf8:"));
    QCOMPARE(operationLines(run.out).last(),
             u"Vorgang (1): \"%1\" ist ein Windows-Programm, doch %2; der Vorgang wurde nicht "
             "gestartet."_s.arg(probe, reason));
    QVERIFY(!QFileInfo::exists(path(u"kein-präfix"_s)));
}

// The program and the child it started are stopped; the wineserver that the
// run brought up is ended as wineserver -k ends it, so the registry value the
// program set is in the prefix's files afterwards, and no process of the
// prefix is left.
void TestCliWine::cancelEndsTheWineServerOfTheRun()
{
    m_prefix.endWineServer();
    QVERIFY(livingProcessesOfWinePrefix(m_prefix.path()).isEmpty());
    writeOperation(
        wineProbeProgram() +
        uR"(;reg erster-Abbruch noctrlc child "noctrlc sleep 60" sleep 60;;CaptureOutput)"_s);

    const CliRun::Result run = deployAndCancel();

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(livingProcessesOfWinePrefix(m_prefix.path()), QStringList());
    QVERIFY(readAll(m_prefix.path() + u"/user.reg"_s).contains("\"Wert\"=\"erster-Abbruch\""));
}

// A launched program does not see the first cancel; the second one stops
// what the run started at once, but still ends the run's wineserver first.
void TestCliWine::secondCancelEndsTheWineServerFirst()
{
    m_prefix.endWineServer();
    writeOperation(wineProbeProgram() + u";reg zweiter-Abbruch sleep 60;;"_s);

    CliRun cli;
    QVERIFY(cli.start({u"/P:projekt.prj"_s, u"/AUTO"_s}, m_dir.path()));
    QVERIFY(cli.readUntil("sleeping ", 60000));
    ::kill(cli.pid(), SIGINT);
    QTest::qWait(200);
    ::kill(cli.pid(), SIGINT);

    QCOMPARE(cli.finish(60000), 1);
    QVERIFY(cli.out.contains("Erneuter Abbruch"));
    QCOMPARE(livingProcessesOfWinePrefix(m_prefix.path()), QStringList());
    QVERIFY(readAll(m_prefix.path() + u"/user.reg"_s).contains("\"Wert\"=\"zweiter-Abbruch\""));
}

// A wineserver that ran before the run serves the user's other Wine
// programs: it and they go on running.
void TestCliWine::cancelLeavesAnEarlierWineServerAlone()
{
    m_prefix.endWineServer();
    QProcess other;
    other.start(u"wine"_s, {wineProbeProgram(), u"sleep"_s, u"60"_s});
    QByteArray otherOut;
    QVERIFY(other.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT((otherOut += other.readAllStandardOutput()).contains("sleeping "),
                             60000);
    const QStringList before = livingProcessesOfWinePrefix(m_prefix.path());
    writeOperation(wineProbeProgram() + u";child \"sleep 62\" sleep 61;;CaptureOutput"_s);

    bool seen = false;
    const CliRun::Result run = deployAndCancel("sleep 61", &seen);

    QVERIFY(seen);
    QCOMPARE(run.exitCode, 1);
    const QStringList after = livingProcessesOfWinePrefix(m_prefix.path());
    for (const QString &pid : before)
        QVERIFY2(after.contains(pid), qPrintable(pid));
    QCOMPARE(processesWith(m_prefix.path(), "sleep 61"), QStringList());
    QCOMPARE(processesWith(m_prefix.path(), "sleep 62"), QStringList());
    QCOMPARE(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
    m_prefix.endWineServer();
}

// The job on a Linux build machine: a project as written on Windows
// (Windows-1252, CR LF, drive paths) stages its files on D:, checks the
// library's FileVersion against the reference, and has the real Inno Setup
// compiler, found through the prefix's registration, build the setup with
// that version; a Windows program reads the setup's version back.
void TestCliWine::isccBuildsTheSetupOfAWindowsProject()
{
    QVERIFY2(QFileInfo(isccProgram()).isFile(), "tools/setup fetches the Inno Setup compiler");
    const QString drive = path(u"laufwerk-d"_s);
    QVERIFY(m_prefix.mapDrive('d', drive));
    const QString innoSetup = m_prefix.path() + u"/drive_c/Program Files (x86)/Inno Setup 6"_s;
    QVERIFY(QDir().mkpath(QFileInfo(innoSetup).path()));
    QFile::remove(innoSetup);
    QVERIFY(QFile::link(QFileInfo(isccProgram()).path(), innoSetup));
    QProcess reg;
    reg.start(u"wine"_s,
              {u"reg"_s, u"add"_s, uR"(HKCR\InnoSetupScriptFile\shell\Compile\Command)"_s, u"/ve"_s,
               u"/d"_s, uR"("C:\Program Files (x86)\Inno Setup 6\Compil32.exe" /cc "%1")"_s,
               u"/f"_s});
    QVERIFY(reg.waitForFinished(60000) && reg.exitCode() == 0);
    m_prefix.endWineServer(); // writes the registration to system.reg

    const QString build = m_prefix.path() + u"/drive_c/Build/App"_s;
    writeFile(build + u"/bin/probelib.dll"_s, readAll(wineProbeLibrary()));
    writeFile(build + u"/setup.iss"_s,
              "[Setup]\r\nAppName=Zielwerk-Probe\r\nAppVersion={#AppVersion}\r\n"
              "VersionInfoVersion={#AppVersion}\r\nDefaultDirName={autopf}\\Zielwerk-Probe\r\n"
              "OutputBaseFilename=setup\r\nCompression=none\r\n"
              "[Files]\r\nSource: \"probelib.dll\"; DestDir: \"{app}\"\r\n");
    const QStringList files{uR"(C:\Build\App\bin\probelib.dll;{main};;CheckFileVersion)"_s,
                            uR"(c:/Build/App/setup.iss;{main})"_s};
    const QStringList postRuns{
        uR"(1;{%INNOSETUPPATH%}\ISCC.exe;/Q /DAppVersion={%SOLLVERSION%} "/O{main}\Ausgabe" {main}\setup.iss;;CaptureOutput)"_s};
    const QByteArray text =
        projectText(uR"(D:\Deploy\App)"_s, files, postRuns, uR"(C:\Build\App\bin\probelib.dll)"_s);
    writeFile(path(u"projekt.prj"_s), QString::fromUtf8(text).toLatin1());

    const CliRun::Result run = deploy();

    QVERIFY2(run.exitCode == 0, run.out.constData());
    const QString setup = drive + u"/Deploy/App/Ausgabe/setup.exe"_s;
    const CliRun::Result version = CliRun::run({u"--version-info"_s, setup});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(version.out.contains("FileVersion=1.2.3.4"), version.out.constData());
    QCOMPARE(readAll(drive + u"/Deploy/App/probelib.dll"_s), readAll(wineProbeLibrary()));
}

QTEST_GUILESS_MAIN(TestCliWine)
#include "tst_cliwine.moc"
