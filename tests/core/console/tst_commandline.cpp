#include "core/console/CommandLine.h"
#include "core/console/ConsoleProgram.h"
#include "core/project/Project.h"
#include "core/ui/UserInterface.h"

#include "ProjectText.h"
#include "RecordingUi.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void writeProject(const QString &path, const QString &destination)
{
    writeFile(path, projectText(destination));
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void processCommandLine_data();
    void processCommandLine();
    void helpPrintsUsage();
    void reportOption_data();
    void reportOption();
    void missingProjectIsSilent();
    void constantsListDestinationsOfLoadedProject();
    void versionInfoExitCodeTellsMissingBlocks();

private:
    std::optional<ScopedRunState> m_runState; // fresh for every test function
    QTemporaryDir m_dir;
    QString m_previousDir;
};

void TestCommandLine::initTestCase()
{
    writeProject(m_dir.filePath(u"a.prj"_s), u"/from/a"_s);
    writeProject(m_dir.filePath(u"Müll/b.prj"_s), u"/from/b"_s);
    m_previousDir = QDir::currentPath();
}

void TestCommandLine::init()
{
    m_runState.emplace();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestCommandLine::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_runState.reset();
}

void TestCommandLine::processCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("loaded"); // destination of the loaded project
    QTest::addColumn<bool>("autoMode");
    QTest::newRow("lower case, relative") << QStringList{u"/p:a.prj"_s} << u"/from/a"_s << false;
    QTest::newRow("absolute path with umlaut")
        << QStringList{u"/P:"_s + m_dir.filePath(u"Müll/b.prj"_s)} << u"/from/b"_s << false;
    QTest::newRow("marker not at the start cuts the path wrongly")
        << QStringList{u"-/P:a.prj"_s} << QString() << false;
    QTest::newRow("missing file is skipped") << QStringList{u"/P:none.prj"_s} << QString() << false;
    QTest::newRow("marker alone") << QStringList{u"/P:"_s} << QString() << false;
    QTest::newRow("second project replaces the first")
        << QStringList{u"/P:a.prj"_s, u"/P:Müll/b.prj"_s} << u"/from/b"_s << false;
    QTest::newRow("auto lower case") << QStringList{u"/auto"_s} << QString() << true;
    QTest::newRow("auto mixed case") << QStringList{u"/Auto"_s} << QString() << true;
    QTest::newRow("auto as a prefix") << QStringList{u"/AUTOMATIC"_s} << QString() << true;
    QTest::newRow("one argument does both") << QStringList{u"/P:a.prj/AUTO"_s} << QString() << true;
    QTest::newRow("unknown arguments ignored")
        << QStringList{u"--frobnicate"_s, u"/X:y"_s, u"/P:a.prj"_s} << u"/from/a"_s << false;
}

void TestCommandLine::processCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, loaded);
    QFETCH(bool, autoMode);
    RecordingUi ui;
    Project project;
    ProcessCommandLine(project, arguments);
    QCOMPARE(project.tblDirs.ColumnText(DirsCol::verzeichnis), loaded);
    QCOMPARE(TheRunState().autoMode, autoMode);
    QVERIFY(ui.statusLines.isEmpty());
    QVERIFY(ui.okBoxes.isEmpty());
    if (!loaded.isEmpty())
        QVERIFY(QFileInfo(project.ProjectPath).isAbsolute());
}

void TestCommandLine::helpPrintsUsage()
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(RunConsoleProgram({u"--help"_s}, out, err), 0);
    QVERIFY(err.data().isEmpty());
    // Every option is described, and shown in an example call of its own.
    const QStringList lines = QString::fromUtf8(out.data()).split(u'\n');
    for (const QString &option :
         {u"/P:"_s, u"/AUTO"_s, u"--dry-run"_s, u"--compare-all"_s, u"--report"_s, u"--constants"_s,
          u"--version-info"_s, u"--help"_s}) {
        const auto described = [&](const QString &line) {
            return line.startsWith(u"  "_s + option);
        };
        const auto example = [&](const QString &line) {
            return line.trimmed().startsWith(u"zielwerk-cli ") && line.contains(u' ' + option);
        };
        QVERIFY2(std::any_of(lines.begin(), lines.end(), described), qPrintable(option));
        QVERIFY2(std::any_of(lines.begin(), lines.end(), example), qPrintable(option));
    }

    QProcess cli;
    cli.start(QStringLiteral(ZIELWERK_CLI), {u"--help"_s});
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(cli.readAllStandardOutput(), out.data());
}

void TestCommandLine::reportOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray noDeploy =
        "Kein Deploy gestartet: dazu zielwerk-cli /P:<Projektdatei> /AUTO aufrufen.\n";
    const QByteArray noFile = "Die Option --report erwartet einen Dateinamen: --report <Datei>\n";
    // The report's name is not read as /AUTO or /P:.
    QTest::newRow("file name holding /AUTO")
        << QStringList{u"/P:a.prj"_s, u"--report"_s, u"/tmp/AUTO.json"_s} << 0 << noDeploy
        << QByteArray();
    QTest::newRow("with equals sign")
        << QStringList{u"--report=/x/AUTO.json"_s} << 0 << noDeploy << QByteArray();
    QTest::newRow("file name missing")
        << QStringList{u"/P:a.prj"_s, u"/AUTO"_s, u"--report"_s} << 1 << QByteArray() << noFile;
    QTest::newRow("empty after equals sign")
        << QStringList{u"/AUTO"_s, u"--report="_s} << 1 << QByteArray() << noFile;
}

void TestCommandLine::reportOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QBuffer outBuffer;
    QBuffer errBuffer;
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    QCOMPARE(RunConsoleProgram(arguments, outBuffer, errBuffer), exitCode);
    QCOMPARE(outBuffer.data(), out);
    QCOMPARE(errBuffer.data(), err);
    QVERIFY(!TheRunState().autoMode || exitCode == 0);
}

void TestCommandLine::missingProjectIsSilent()
{
    QProcess cli;
    cli.setWorkingDirectory(m_dir.path());
    cli.start(QStringLiteral(ZIELWERK_CLI), {u"/P:nicht-da.prj"_s});
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(cli.readAllStandardError(), QByteArray());
    QVERIFY(!cli.readAllStandardOutput().contains("nicht-da"));
}

void TestCommandLine::constantsListDestinationsOfLoadedProject()
{
    QProcess cli;
    cli.setWorkingDirectory(m_dir.path());
    cli.start(QStringLiteral(ZIELWERK_CLI), {u"/P:Müll/b.prj"_s, u"--constants"_s});
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), 0);
    const QList<QByteArray> lines = cli.readAllStandardOutput().split('\n');
    QVERIFY(lines.contains("{%COMSPEC%}\t/bin/sh"));
    QVERIFY(lines.contains("{MAIN}\t/from/b"));
}

void TestCommandLine::versionInfoExitCodeTellsMissingBlocks()
{
    const QString withBlock = QStringLiteral(ZIELWERK_FIXTURES "/full32.exe");
    QProcess cli;
    cli.start(QStringLiteral(ZIELWERK_CLI), {u"--version-info"_s, withBlock});
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray output = cli.readAllStandardOutput();
    QCOMPARE(output.count('\n'), 10);
    QVERIFY(output.startsWith("CompanyName="));

    cli.start(QStringLiteral(ZIELWERK_CLI),
              {u"--version-info"_s, withBlock, m_dir.filePath(u"a.prj"_s)});
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), 1);
    QCOMPARE(cli.readAllStandardOutput().count('\n'), 21);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
