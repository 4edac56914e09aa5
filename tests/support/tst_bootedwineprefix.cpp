// The real Wine prefix of a test binary and the Windows probe program built
// with mingw-w64, run under the real wine: arguments, exit codes, the
// directory on a mapped drive, OEM and UTF-8 lines, a batch file, the version
// resources, and no process of the prefix left once its wineserver is ended.
#include "BootedWinePrefix.h"
#include "Processes.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include "core/pe/VersionInfo.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct WineResult
{
    int exitCode = -1;
    QByteArray out;
};

// Runs wine program arguments in directory to its end; standard output only,
// as Wine's own messages go to standard error.
WineResult runWine(const QString &program, const QStringList &arguments,
                   const QString &directory = QString())
{
    QProcess wine;
    wine.setWorkingDirectory(directory);
    wine.start(u"wine"_s, QStringList{program} + arguments);
    WineResult result;
    if (wine.waitForFinished(60000) && wine.exitStatus() == QProcess::NormalExit)
        result.exitCode = wine.exitCode();
    result.out = wine.readAllStandardOutput();
    return result;
}

// Reads standard output until it holds text count times.
bool readUntil(QProcess &process, QByteArray &out, const QByteArray &text, int count)
{
    const QDeadlineTimer deadline(30000);
    while (out.count(text) < count && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    return out.count(text) >= count;
}

} // namespace

class TestBootedWinePrefix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void argumentsArriveAsGiven_data();
    void argumentsArriveAsGiven();
    void exitCode_data();
    void exitCode();
    void currentDirectoryOnMappedDrive();
    void oemAndUtf8Lines();
    void batchFileThroughCmd();
    void versionResources_data();
    void versionResources();
    void isccBuildsASetup();
    void endingTheServerLeavesNoProcess();

private:
    BootedWinePrefix m_prefix;
};

void TestBootedWinePrefix::initTestCase()
{
    QString error;
    QVERIFY2(m_prefix.boot(&error), qPrintable(error));
    QCOMPARE(qgetenv("WINEPREFIX"), QFile::encodeName(m_prefix.path()));
    QVERIFY(QFile::exists(m_prefix.path() + u"/dosdevices/c:"_s));
}

void TestBootedWinePrefix::argumentsArriveAsGiven_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("Wort") << u"eins"_s;
    QTest::newRow("Leerzeichen") << u"zwei Wörter"_s;
    QTest::newRow("leer") << QString();
    QTest::newRow("Anführungszeichen") << uR"(sag "hallo")"_s;
    QTest::newRow("Umlaute und mehr") << u"Grüße Ω ✓"_s;
    QTest::newRow("Windows-Pfad") << uR"(C:\Program Files (x86)\Inno Setup 6\ISCC.exe)"_s;
    QTest::newRow("Option") << u"/DAppVersion=1.2.3.4"_s;
    QTest::newRow("Linux-Pfad") << u"/tmp/nicht umgewandelt"_s;
}

void TestBootedWinePrefix::argumentsArriveAsGiven()
{
    QFETCH(QString, argument);
    const WineResult run = runWine(wineProbeProgram(), {u"args"_s, argument, u"Ende"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), u"arg:%1\r\narg:Ende\r\n"_s.arg(argument));
}

void TestBootedWinePrefix::exitCode_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("0") << 0;
    QTest::newRow("7") << 7;
    QTest::newRow("255") << 255;
}

void TestBootedWinePrefix::exitCode()
{
    QFETCH(int, code);
    const WineResult run =
        runWine(wineProbeProgram(), {u"utf8"_s, u"exit"_s, QString::number(code), u"utf8"_s});
    QCOMPARE(run.exitCode, code);
    QCOMPARE(run.out, "utf8:Grüße\r\n");
}

void TestBootedWinePrefix::currentDirectoryOnMappedDrive()
{
    const QString drive = m_prefix.filePath(u"laufwerk-d"_s);
    QVERIFY(m_prefix.mapDrive('d', drive));
    QVERIFY(QDir().mkpath(drive + u"/Über Ordner"_s));
    const WineResult run = runWine(wineProbeProgram(), {u"cwd"_s}, drive + u"/Über Ordner"_s);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), u"cwd:D:\\Über Ordner\r\n"_s);
}

void TestBootedWinePrefix::oemAndUtf8Lines()
{
    // ü and ß are 0x81 and 0xE1 in both OEM code pages Wine chooses for
    // Western locales.
    const int codePage = m_prefix.oemCodePage();
    QVERIFY2(codePage == 437 || codePage == 850, qPrintable(QString::number(codePage)));
    const WineResult run = runWine(wineProbeProgram(), {u"oem"_s, u"utf8"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("oem:Gr\x81\xe1"
                                 "e\r\nutf8:Grüße\r\n"));
}

void TestBootedWinePrefix::batchFileThroughCmd()
{
    const WineResult run = runWine(wineProbeBatch(), {u"mit Leerzeichen"_s});
    QCOMPARE(run.exitCode, 7);
    QCOMPARE(run.out, "batch:mit Leerzeichen\r\n");
}

void TestBootedWinePrefix::versionResources_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("description");
    QTest::newRow("Programm") << wineProbeProgram() << u"Prüfprogramm für Wine"_s;
    QTest::newRow("Bibliothek") << wineProbeLibrary() << u"Bibliothek für Wine-Prüfungen"_s;
}

void TestBootedWinePrefix::versionResources()
{
    QFETCH(QString, file);
    QFETCH(QString, description);
    const VersionInfo info = readVersionInfo(file);
    QVERIFY(info.hasBlock);
    QCOMPARE(info.items.at(CompanyName), u"Müller & Söhne"_s);
    QCOMPARE(info.items.at(FileDescription), description);
    QCOMPARE(info.items.at(FileVersion), u"1.2.3.4"_s);
}

// The Inno Setup compiler that tools/setup fetched, a 32-bit program, builds
// a setup program whose version the script gives.
void TestBootedWinePrefix::isccBuildsASetup()
{
    QVERIFY2(QFile::exists(isccProgram()), "ISCC.exe, fetched by tools/setup, is needed");
    const QString directory = m_prefix.filePath(u"inno"_s);
    writeFile(directory + u"/liesmich.txt"_s, "Grüße\r\n");
    writeFile(directory + u"/setup.iss"_s, "[Setup]\r\n"
                                           "AppName=Zielwerk-Test\r\n"
                                           "AppVersion=1.2.3.4\r\n"
                                           "VersionInfoVersion=1.2.3.4\r\n"
                                           "DefaultDirName={autopf}\\Zielwerk-Test\r\n"
                                           "OutputDir=ausgabe\r\n"
                                           "OutputBaseFilename=setup\r\n"
                                           "[Files]\r\n"
                                           "Source: \"liesmich.txt\"; DestDir: \"{app}\"\r\n");
    const WineResult run = runWine(isccProgram(), {u"/Q"_s, u"setup.iss"_s}, directory);
    QCOMPARE(run.exitCode, 0);
    // Inno Setup pads the texts of its setup program's version resource with
    // blanks, room for any version a script may give.
    const QString version =
        readVersionInfo(directory + u"/ausgabe/setup.exe"_s).items.at(FileVersion);
    QCOMPARE(version.trimmed(), u"1.2.3.4"_s);
}

void TestBootedWinePrefix::endingTheServerLeavesNoProcess()
{
    // The probe and a child of it, both deaf to Ctrl+C, in a group of their own.
    QProcess wine;
    wine.setChildProcessModifier([] { ::setpgid(0, 0); });
    wine.start(u"wine"_s, {wineProbeProgram(), u"noctrlc"_s, u"child"_s, u"noctrlc sleep 600"_s,
                           u"sleep"_s, u"600"_s});
    QByteArray out;
    QVERIFY2(readUntil(wine, out, "sleeping ", 2), out.constData());
    QVERIFY(out.contains("child "));
    ::kill(-static_cast<pid_t>(wine.processId()), SIGINT);
    QVERIFY2(readUntil(wine, out, "ctrl-c ignored", 2), out.constData());
    QCOMPARE(wine.state(), QProcess::Running);
    QVERIFY(
        livingProcessesOfWinePrefix(m_prefix.path()).contains(QString::number(wine.processId())));

    m_prefix.endWineServer();
    QVERIFY(wine.waitForFinished(30000));
    QCOMPARE(livingProcessesOfWinePrefix(m_prefix.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestBootedWinePrefix)
#include "tst_bootedwineprefix.moc"
