// zielwerk-cli through the real binary with a project as written on Windows
// (Windows-1252, CR LF, drive paths): its drives are those of the Wine
// prefix, whose dosdevices/ links lead to the test's directories; a drive
// the prefix lacks, or a missing prefix, stops the run in its checks before
// anything is made.
#include "CliRun.h"
#include "ProjectText.h"
#include "TestFiles.h"
#include "TreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Below directory: the prefix "prefix" with c: -> ../drive_c as Wine makes
// it and d: -> laufwerk-d, sources in C:\Build\App, and the working
// directory "arbeit".
void writeDrives(const QString &directory)
{
    const QString prefix = directory + u"/prefix"_s;
    const QString build = prefix + u"/drive_c/Build/App"_s;
    writeFile(build + u"/bin/app.txt"_s, "app\n");
    writeFile(build + u"/bin/daten/Grüße.txt"_s, "grüße\n");
    writeFile(build + u"/Liesmich für Sie.txt"_s, "lies\n");
    QVERIFY(QDir().mkpath(prefix + u"/dosdevices"_s));
    QVERIFY(QDir().mkpath(directory + u"/laufwerk-d"_s));
    QVERIFY(QDir().mkpath(directory + u"/arbeit"_s));
    QVERIFY(QFile::link(u"../drive_c"_s, prefix + u"/dosdevices/c:"_s));
    QVERIFY(QFile::link(directory + u"/laufwerk-d"_s, prefix + u"/dosdevices/d:"_s));
}

// A project file as Windows keeps it: CR LF (projectText's), and
// Windows-1252, which for these umlauts is Latin-1.
void writeWindowsProject(const QString &path, const QStringList &postRuns = {},
                         const QString &reference = {})
{
    const QStringList files{uR"(C:\Build\App\bin\*.*;{main};;IncludeSubDirs )"_s,
                            uR"(C:\Build\App\Liesmich für Sie.txt;{main}\doc)"_s,
                            uR"(c:/Build/App/Liesmich für Sie.txt;{main};Handbuch\Liesmich.txt)"_s};
    const QByteArray text = projectText(uR"(D:\Deploy\App)"_s, files, postRuns, reference);
    writeFile(path, QString::fromUtf8(text).toLatin1());
}

CliRun::Result deploy(const QString &directory, const QString &prefix,
                      const QStringList &options = {})
{
    CliRun cli;
    CliRun::Result result;
    cli.setEnvironment({u"WINEPREFIX="_s + prefix, u"HOME=%1/home"_s.arg(directory)});
    if (cli.start(QStringList{u"/P:projekt.prj"_s, u"/AUTO"_s} + options, directory + u"/arbeit"_s))
        result.exitCode = cli.finish();
    result.out = cli.out;
    result.err = cli.err;
    return result;
}

} // namespace

class TestCliDrives : public QObject
{
    Q_OBJECT

private slots:
    void windowsProjectDeploysOntoItsDrives();
    void postCopyProgramOnADrive();
    void unresolvedDriveStopsTheChecks_data();
    void unresolvedDriveStopsTheChecks();
};

// Every entry lands on the drive D: leads to, with the steps of "\" and "/"
// alike; the working directory holds nothing new. The lines name the paths
// as resolved, in the dry run as in the run. A deactivated operation on a
// drive the prefix lacks is no fault and is shown as the project has it.
void TestCliDrives::windowsProjectDeploysOntoItsDrives()
{
    QTemporaryDir dir;
    const QString d = dir.path();
    writeDrives(d);
    writeWindowsProject(d + u"/arbeit/projekt.prj"_s,
                        {uR"(1;F:\Tools\iscc.exe;x.iss;;Deactivated )"_s});
    const QByteArray project = readAll(d + u"/arbeit/projekt.prj"_s);

    const CliRun::Result dryRun = deploy(d, d + u"/prefix"_s, {u"--dry-run"_s});
    QCOMPARE(dryRun.exitCode, 0);
    QCOMPARE(treeSnapshot(d + u"/laufwerk-d"_s), QStringList());
    const CliRun::Result run = deploy(d, d + u"/prefix"_s);

    QVERIFY2(run.exitCode == 0, run.out.constData());
    const QString app = d + u"/laufwerk-d/Deploy/App"_s;
    QCOMPARE(readAll(app + u"/app.txt"_s), "app\n");
    QCOMPARE(readAll(app + u"/daten/Grüße.txt"_s), "grüße\n");
    QCOMPARE(readAll(app + u"/doc/Liesmich für Sie.txt"_s), "lies\n");
    QCOMPARE(readAll(app + u"/Handbuch/Liesmich.txt"_s), "lies\n");
    QCOMPARE(treeSnapshot(d + u"/arbeit"_s, DirectoryTimes::Left).size(), 1);
    QCOMPARE(readAll(d + u"/arbeit/projekt.prj"_s), project);
    const QByteArray line = u"von: \"%1/prefix/drive_c/Build/App/Liesmich für Sie.txt\" nach: "
                            "\"%2/doc/Liesmich für Sie.txt\""_s.arg(d, app)
                                .toUtf8();
    QVERIFY2(run.out.contains(line), run.out.constData());
    QVERIFY2(dryRun.out.contains(line), dryRun.out.constData());
    QVERIFY(dryRun.out.contains(
        uR"(Vorgang (1) ist deaktiviert und würde übersprungen: "F:\Tools\iscc.exe x.iss")"_s
            .toUtf8()));
}

// The program and its working directory are found through their drives, and
// so is the reference file that {%SOLLVERSION%} reads; the dry run names
// them as they will be used.
void TestCliDrives::postCopyProgramOnADrive()
{
    QTemporaryDir dir;
    const QString d = dir.path();
    writeDrives(d);
    writeFile(d + u"/prefix/drive_c/Tools/zeige.sh"_s, "#!/bin/sh\necho \"$1 in $(pwd -P)\"\n",
              true);
    QVERIFY(QFile::copy(QStringLiteral(ZIELWERK_FIXTURES "/full32.exe"),
                        d + u"/prefix/drive_c/Build/App/App.exe"_s));
    writeWindowsProject(d + u"/arbeit/projekt.prj"_s,
                        {uR"(1;C:\Tools\zeige.sh;{%SOLLVERSION%};D:\;CaptureOutput )"_s},
                        uR"(c:\Build\App\App.exe)"_s);
    const QString program = d + u"/prefix/drive_c/Tools/zeige.sh"_s;
    const QString drive = d + u"/laufwerk-d"_s;

    const CliRun::Result dryRun = deploy(d, d + u"/prefix"_s, {u"--dry-run"_s});
    const CliRun::Result run = deploy(d, d + u"/prefix"_s);

    QVERIFY2(dryRun.out.contains(
                 u"\"%1 2.5.0.17\" im Verzeichnis \"%2\""_s.arg(program, drive).toUtf8()),
             dryRun.out.constData());
    QVERIFY2(run.exitCode == 0, run.out.constData());
    const QString shown = QFileInfo(drive).canonicalFilePath();
    QVERIFY2(run.out.contains(u"2.5.0.17 in %1\n"_s.arg(shown).toUtf8()), run.out.constData());
}

void TestCliDrives::unresolvedDriveStopsTheChecks_data()
{
    // In prefix and line, "<d>" stands for the test's directory. The line
    // names the first path the checks find unresolved: the destination
    // first, then the entries in table order (the last row read first).
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("postRuns");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("unlink"); // the drive link taken away
    QTest::newRow("Ziel auf Laufwerk ohne Link")
        << u"<d>/prefix"_s << QStringList() << QString()
        << uR"(Laufwerk "D:" von "D:\Deploy\App" ist im Wine-Präfix "<d>/prefix" nicht eingerichtet.)"_s
        << u"d:"_s;
    QTest::newRow("Quelle auf Laufwerk ohne Link")
        << u"<d>/prefix"_s << QStringList() << QString()
        << uR"(Laufwerk "c:" von "c:/Build/App/Liesmich für Sie.txt" ist im Wine-Präfix "<d>/prefix" nicht eingerichtet.)"_s
        << u"c:"_s;
    QTest::newRow("Solldatei auf Laufwerk ohne Link")
        << u"<d>/prefix"_s << QStringList() << uR"(E:\Build\App.exe)"_s
        << uR"(Laufwerk "E:" von "E:\Build\App.exe" ist im Wine-Präfix "<d>/prefix" nicht eingerichtet.)"_s
        << QString();
    QTest::newRow("Programm auf Laufwerk ohne Link")
        << u"<d>/prefix"_s << QStringList{uR"(1;F:\Tools\iscc.exe;x.iss;{main};CaptureOutput )"_s}
        << QString()
        << uR"(Laufwerk "F:" von "F:\Tools\iscc.exe" ist im Wine-Präfix "<d>/prefix" nicht eingerichtet.)"_s
        << QString();
    QTest::newRow("Arbeitsverzeichnis auf Laufwerk ohne Link")
        << u"<d>/prefix"_s << QStringList{u"1;/bin/true;;g:\\;CaptureOutput "_s} << QString()
        << uR"(Laufwerk "g:" von "g:\" ist im Wine-Präfix "<d>/prefix" nicht eingerichtet.)"_s
        << QString();
    QTest::newRow("kein Präfix")
        << u"<d>/fehlt"_s << QStringList() << QString()
        << uR"(Laufwerk "D:" von "D:\Deploy\App" kann nicht aufgelöst werden: Es gibt kein Wine-Präfix "<d>/fehlt".)"_s
        << QString();
}

// The line and box name the path as the project has it and its drive; the
// run and the dry run fail with exit code 1 and make nothing, neither in
// the working directory nor on the drives that are there.
void TestCliDrives::unresolvedDriveStopsTheChecks()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, postRuns);
    QFETCH(QString, reference);
    QFETCH(QString, line);
    QFETCH(QString, unlink);
    QTemporaryDir dir;
    const QString d = dir.path();
    writeDrives(d);
    if (!unlink.isEmpty())
        QVERIFY(QFile::remove(d + u"/prefix/dosdevices/"_s + unlink));
    writeWindowsProject(d + u"/arbeit/projekt.prj"_s, postRuns, reference);
    const QStringList before = treeSnapshot(d);
    const QByteArray expected = line.replace(u"<d>"_s, d).toUtf8();

    for (const QStringList &options : {QStringList{u"--dry-run"_s}, QStringList()}) {
        const CliRun::Result run = deploy(d, prefix.replace(u"<d>"_s, d), options);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(expected + '\n'), run.out.constData());
        QCOMPARE(run.out.count(expected), 1);
        QVERIFY2(run.err.contains(expected), run.err.constData());
        QVERIFY(!run.out.contains("Dateien kopieren"));
        QCOMPARE(treeSnapshot(d), before);
    }
}

QTEST_GUILESS_MAIN(TestCliDrives)
#include "tst_clidrives.moc"
