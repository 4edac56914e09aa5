/*
 * Checks how the console program reads its arguments, which queries it answers and with which exit
 * code it ends. ProcessCommandLine and RunConsoleProgram are called in this process, the latter
 * writing into buffers, while CliRun starts the program as a child process and collects its
 * output. The test functions share one temporary folder that is filled once. Each data row starts
 * with a new run state and with that folder as the current directory. Refusals are proved by the
 * absence of files there, so a test that really deploys has to remove its traces again.
 */
#include "core/console/CommandLine.h"
#include "core/console/ConsoleProgram.h"
#include "core/project/Project.h"
#include "core/ui/UserInterface.h"

#include "CliRun.h"
#include "OutputLines.h"
#include "ProjectText.h"
#include "RecordingUi.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Second line on standard error after the line that names the fault. It goes with exit code 2 and
// is compared word for word, so a changed wording in the program has to be changed here too.
const QString callFault = u"Aufruf fehlerhaft, nichts wurde getan. Hilfe: zielwerk-cli --help"_s;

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
    void versionNamesProgram();
    void refusedCommandLine_data();
    void refusedCommandLine();
    void unreadableProjectIsRefused();
    void reportNameIsNotReadAsAnArgument();
    void projectPathHoldingAutoDeploysOnlyWithAuto();
    void reportDescriptorClosedAtStart_data();
    void reportDescriptorClosedAtStart();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void constantsListDestinationsOfLoadedProject();
    void constantsOfAProjectWithLoadFault();
    void versionInfo_data();
    void versionInfo();

private:
    // The caller passes the cache folder because it must be the same path that it gave the child
    // process in XDG_CACHE_HOME.
    bool nothingDone(const QString &cache) const;

    std::optional<ScopedRunState> m_runState; // fresh for every test function
    // Holds the projects, the source file and the script for the whole run; the folder goes away
    // with the test object.
    QTemporaryDir m_dir;
    // Working directory from before the first init(), to which cleanup() returns after each row.
    QString m_previousDir;
};

// Runs once, before the data functions and before the first init(). The current directory is
// therefore not yet the temporary folder, and paths have to be built with m_dir.filePath().
void TestCommandLine::initTestCase()
{
    // Each project gets a destination of its own, so a test can tell from the destination alone
    // which project was loaded.
    writeProject(m_dir.filePath(u"a.prj"_s), u"/from/a"_s);
    writeProject(m_dir.filePath(u"Müll/b.prj"_s), u"/from/b"_s);
    // A project that would copy and start a program that leaves a mark: a
    // refused command line must do neither.
    writeFile(m_dir.filePath(u"quelle/datei.txt"_s), "Inhalt");
    // The shell sets $0 to the path the script was started with, so the mark lands next to it as
    // bin/markiert.sh.lief. nothingDone() looks for that name.
    writeFile(m_dir.filePath(u"bin/markiert.sh"_s), "#!/bin/sh\ntouch \"$0.lief\"\n", true);
    // The same in folders whose names hold /AUTO.
    for (const QString &project : {u"gut.prj"_s, u"automation/gut.prj"_s, u"AUTOBACKUP/gut.prj"_s})
        writeProject(m_dir.filePath(project), m_dir.filePath(u"ziel"_s),
                     {m_dir.filePath(u"quelle/datei.txt;{main}"_s)},
                     {u"1;%1;;;CaptureOutput "_s.arg(m_dir.filePath(u"bin/markiert.sh"_s))});
    // With case ignored, "/Autos/" begins with /AUTO, so this path shows whether a folder name can
    // switch on the automatic mode.
    writeProject(m_dir.filePath(u"Autos/c.prj"_s), u"/from/c"_s);
    // Writing a file below it turns Verzeichnis.prj into a directory that has the name of a
    // project file.
    writeFile(m_dir.filePath(u"Verzeichnis.prj/x"_s));
    // Has to be read here, since init() changes the directory before every row.
    m_previousDir = QDir::currentPath();
}

void TestCommandLine::init()
{
    // An earlier row may have set autoMode. Without a new state the next row that expects false
    // would fail.
    m_runState.emplace();
    // Relative arguments such as a.prj and Müll/b.prj resolve against this folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestCommandLine::cleanup()
{
    // Qt Test calls cleanup() after a failed row as well, so the directory and the run state do
    // not leak into the next one.
    QDir::setCurrent(m_previousDir);
    m_runState.reset();
}

void TestCommandLine::processCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Empty means that no project may have been loaded.
    QTest::addColumn<QString>("loaded"); // destination of the loaded project
    QTest::addColumn<bool>("autoMode");
    // Expected return value of ProcessCommandLine: absolute paths of projects given without /P:. A
    // project given with /P: is loaded but not listed.
    QTest::addColumn<QStringList>("opened"); // named bare
    QTest::newRow("lower case, relative")
        << QStringList{u"/p:a.prj"_s} << u"/from/a"_s << false << QStringList();
    QTest::newRow("absolute path with umlaut")
        << QStringList{u"/P:"_s + m_dir.filePath(u"Müll/b.prj"_s)} << u"/from/b"_s << false
        << QStringList();
    QTest::newRow("marker not at the start cuts the path wrongly")
        << QStringList{u"-/P:a.prj"_s} << QString() << false << QStringList();
    QTest::newRow("missing file is skipped")
        << QStringList{u"/P:none.prj"_s} << QString() << false << QStringList();
    QTest::newRow("marker alone") << QStringList{u"/P:"_s} << QString() << false << QStringList();
    // Here the last project wins, whereas RunConsoleProgram refuses a second /P: (row "two
    // projects" below).
    QTest::newRow("second project replaces the first")
        << QStringList{u"/P:a.prj"_s, u"/P:Müll/b.prj"_s} << u"/from/b"_s << false << QStringList();
    QTest::newRow("auto lower case")
        << QStringList{u"/auto"_s} << QString() << true << QStringList();
    QTest::newRow("auto mixed case")
        << QStringList{u"/Auto"_s} << QString() << true << QStringList();
    // Only the start of the argument counts: /AUTOMATIC begins with /AUTO and switches the mode
    // on.
    QTest::newRow("auto as a prefix")
        << QStringList{u"/AUTOMATIC"_s} << QString() << true << QStringList();
    // Everything after /P: is the path. There is no file a.prj/AUTO, so nothing is loaded, and the
    // ending does not switch on the automatic mode.
    QTest::newRow("/AUTO in a path is part of it")
        << QStringList{u"/P:a.prj/AUTO"_s} << QString() << false << QStringList();
    QTest::newRow("path through a folder holding /AUTO")
        << QStringList{u"/p:"_s + m_dir.filePath(u"Autos/c.prj"_s)} << u"/from/c"_s << false
        << QStringList();
    // Counterpart to "/AUTO in a path is part of it": this argument does not begin with /P:, so it
    // is not taken as a path, and the /AUTO inside it takes effect.
    QTest::newRow("marker not at the start leaves /AUTO")
        << QStringList{u"-/P:a.prj/AUTO"_s} << QString() << true << QStringList();
    // ProcessCommandLine passes over what it does not know. The strict check belongs to
    // RunConsoleProgram, see refusedCommandLine().
    QTest::newRow("unknown arguments ignored")
        << QStringList{u"--frobnicate"_s, u"/X:y"_s, u"/P:a.prj"_s} << u"/from/a"_s << false
        << QStringList();
    // The argument is relative, but the returned path is absolute.
    QTest::newRow("bare path, relative") << QStringList{u"a.prj"_s} << u"/from/a"_s << false
                                         << QStringList{m_dir.filePath(u"a.prj"_s)};
    QTest::newRow("bare path through a folder holding /AUTO")
        << QStringList{m_dir.filePath(u"automation/gut.prj"_s)} << m_dir.filePath(u"ziel"_s)
        << false << QStringList{m_dir.filePath(u"automation/gut.prj"_s)};
    QTest::newRow("bare path of a missing file is ignored")
        << QStringList{u"none.prj"_s} << QString() << false << QStringList();
    QTest::newRow("bare path of a directory is ignored")
        << QStringList{u"Verzeichnis.prj"_s} << QString() << false << QStringList();
    // The order of the arguments decides, whichever form they have. The list still holds the bare
    // path alone.
    QTest::newRow("bare path after /P: replaces it")
        << QStringList{u"/P:a.prj"_s, u"Müll/b.prj"_s} << u"/from/b"_s << false
        << QStringList{m_dir.filePath(u"Müll/b.prj"_s)};
    QTest::newRow("bare path and /AUTO") << QStringList{u"a.prj"_s, u"/AUTO"_s} << u"/from/a"_s
                                         << true << QStringList{m_dir.filePath(u"a.prj"_s)};
}

void TestCommandLine::processCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, loaded);
    QFETCH(bool, autoMode);
    QFETCH(QStringList, opened);
    // Exists before the call so that it can record messages; missing files and unknown arguments
    // must produce none.
    RecordingUi ui;
    Project project;
    // Three results come from this one call: the returned list, the contents of project, and
    // autoMode in the global run state.
    QCOMPARE(ProcessCommandLine(project, arguments), opened);
    // The projects used here have a single destination, so the column's text is that destination,
    // and it is empty when nothing was loaded.
    QCOMPARE(project.tblDirs.ColumnText(DirsCol::verzeichnis), loaded);
    QCOMPARE(TheRunState().autoMode, autoMode);
    QVERIFY(ui.statusLines.isEmpty());
    QVERIFY(ui.okBoxes.isEmpty());
    // Must hold for relative arguments too; a relative path would point elsewhere once the current
    // directory changes.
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
          u"--version-info"_s, u"--help"_s, u"--version"_s, u"--"_s}) {
        // The description has to start its line after exactly two spaces, so an option merely
        // mentioned in running text does not count.
        const auto described = [&](const QString &line) {
            return line.startsWith(u"  "_s + option);
        };
        // Indentation is free here, but the line must be a call of the program. The space before
        // the option makes sure that it begins a word of its own.
        const auto example = [&](const QString &line) {
            return line.trimmed().startsWith(u"zielwerk-cli ") && line.contains(u' ' + option);
        };
        QVERIFY2(std::any_of(lines.begin(), lines.end(), described), qPrintable(option));
        QVERIFY2(std::any_of(lines.begin(), lines.end(), example), qPrintable(option));
    }

    // The child process must print byte for byte what the call with buffers produced, which ties
    // both ways of testing together.
    const CliRun::Result cli = CliRun::run({u"--help"_s});
    QCOMPARE(cli.exitCode, 0);
    QCOMPARE(cli.out, out.data());
    // The three exit codes are documented.
    QVERIFY(cli.out.contains("  2  Aufruf fehlerhaft, nichts wurde getan\n"));
}

void TestCommandLine::versionNamesProgram()
{
    const CliRun::Result cli = CliRun::run({u"--version"_s});
    QCOMPARE(cli.exitCode, 0);
    // ZIELWERK_VERSION is a string literal joined in at compile time, so test and program have to
    // be built with the same value.
    QCOMPARE(cli.out, QByteArray("zielwerk-cli " ZIELWERK_VERSION "\n"));
    QCOMPARE(cli.err, QByteArray());
}

void TestCommandLine::refusedCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Quotes the argument at fault as it was typed; rows without a task expect noMode, which
    // quotes none.
    QTest::addColumn<QString>("fault"); // the first line on standard error

    const QString neither = u"unbekanntes Argument; erwartet wird /P:<Projektdatei> oder /AUTO."_s;
    const QString onlyWithAuto = u"nur zusammen mit /AUTO."_s;
    // gut.prj would really copy and start the script, so a row accepted by mistake leaves traces
    // that nothingDone() finds.
    const QString project = u"/P:gut.prj"_s;
    QTest::newRow("typo of --dry-run")
        << QStringList{project, u"/AUTO"_s, u"--dryrun"_s} << u"\"--dryrun\": unbekannte Option."_s;
    // Options with two dashes are case-sensitive, unlike /P: and /AUTO.
    QTest::newRow("upper case option") << QStringList{project, u"/AUTO"_s, u"--DRY-RUN"_s}
                                       << u"\"--DRY-RUN\": unbekannte Option."_s;
    QTest::newRow("short option") << QStringList{project, u"/AUTO"_s, u"-n"_s}
                                  << u"\"-n\": unbekannte Option."_s;
    // An unknown argument with a slash gets a message of its own that lists the two slash
    // arguments.
    QTest::newRow("option as slash argument")
        << QStringList{project, u"/AUTO"_s, u"/DRY-RUN"_s} << u"\"/DRY-RUN\": "_s + neither;
    QTest::newRow("unknown option")
        << QStringList{project, u"/AUTO"_s, u"--bogus"_s} << u"\"--bogus\": unbekannte Option."_s;
    QTest::newRow("bare word")
        << QStringList{project, u"/AUTO"_s, u"deploy"_s}
        << u"\"deploy\": unerwartetes Argument; Dateinamen nimmt nur --version-info."_s;
    QTest::newRow("marker not at the start")
        << QStringList{u"-/P:gut.prj"_s, u"/AUTO"_s} << u"\"-/P:gut.prj\": unbekannte Option."_s;
    QTest::newRow("report without its file name") << QStringList{project, u"/AUTO"_s, u"--report"_s}
                                                  << u"\"--report\": der Dateiname fehlt."_s;
    // If --report simply took the next argument, "--dry-run" would become the file name and the
    // dry run would turn into a real deployment.
    QTest::newRow("report followed by an option")
        << QStringList{project, u"/AUTO"_s, u"--report"_s, u"--dry-run"_s}
        << u"\"--report\": erwartet einen Dateinamen, nicht \"--dry-run\"."_s;
    QTest::newRow("report with empty equals sign")
        << QStringList{project, u"/AUTO"_s, u"--report="_s}
        << u"\"--report=\": der Dateiname fehlt."_s;
    QTest::newRow("dry run without /AUTO")
        << QStringList{project, u"--dry-run"_s} << u"\"--dry-run\": "_s + onlyWithAuto;
    QTest::newRow("report without /AUTO")
        << QStringList{project, u"--report=x.json"_s} << u"\"--report=x.json\": "_s + onlyWithAuto;
    QTest::newRow("/AUTO with --constants") << QStringList{project, u"/AUTO"_s, u"--constants"_s}
                                            << u"\"--constants\": passt nicht zu \"/AUTO\"."_s;
    // There is no a.exe in the folder, yet the clash of the two tasks is what gets reported.
    QTest::newRow("/AUTO with --version-info")
        << QStringList{u"/AUTO"_s, u"--version-info"_s, u"a.exe"_s}
        << u"\"--version-info\": passt nicht zu \"/AUTO\"."_s;
    QTest::newRow("option given twice")
        << QStringList{project, u"/AUTO"_s, u"--dry-run"_s, u"--dry-run"_s}
        << u"\"--dry-run\": mehrfach angegeben."_s;
    QTest::newRow("two projects") << QStringList{project, u"/p:a.prj"_s, u"/AUTO"_s}
                                  << u"\"/p:a.prj\": /P: ist mehrfach angegeben."_s;
    QTest::newRow("version info without a file")
        << QStringList{u"--version-info"_s} << u"\"--version-info\": der Dateiname fehlt."_s;
    // Expected whenever no task is given, with or without a project.
    const QString noMode = u"Keine Aufgabe angegeben: /AUTO, --constants, --version-info, "
                           "--version oder --help."_s;
    QTest::newRow("no mode") << QStringList{project} << noMode;
    // Same project as in projectPathHoldingAutoDeploysOnlyWithAuto(). The folder name alone must
    // not start a deployment.
    QTest::newRow("project path through a folder holding /AUTO")
        << QStringList{u"/P:"_s + m_dir.filePath(u"automation/gut.prj"_s)} << noMode;
    QTest::newRow("relative project path holding /AUTO")
        << QStringList{u"/p:./AUTOBACKUP/gut.prj"_s} << noMode;
    QTest::newRow("nothing at all") << QStringList() << noMode;
    // The argument is quoted as typed, the file with its absolute path.
    QTest::newRow("project file missing")
        << QStringList{u"/P:fehlt.prj"_s, u"/AUTO"_s}
        << u"\"/P:fehlt.prj\": die Projektdatei \"%1\" wurde nicht gefunden."_s.arg(
               m_dir.filePath(u"fehlt.prj"_s));
    // The path cannot exist, because gut.prj is a file, but the missing task is reported first.
    // The next row adds /AUTO, and only then does the missing file come up.
    QTest::newRow("/AUTO in the project path") << QStringList{u"/P:gut.prj/AUTO"_s} << noMode;
    QTest::newRow("/AUTO in the path of a missing project")
        << QStringList{u"/P:gut.prj/AUTO"_s, u"/AUTO"_s}
        << u"\"/P:gut.prj/AUTO\": die Projektdatei \"%1\" wurde nicht gefunden."_s.arg(
               m_dir.filePath(u"gut.prj/AUTO"_s));
    QTest::newRow("project is a directory")
        << QStringList{u"/P:Verzeichnis.prj"_s, u"/AUTO"_s}
        << u"\"/P:Verzeichnis.prj\": \"%1\" ist ein Verzeichnis, keine Projektdatei."_s.arg(
               m_dir.filePath(u"Verzeichnis.prj"_s));
    // Only the folder has to exist beforehand, so the message names the folder and not the report.
    QTest::newRow("report directory missing")
        << QStringList{project, u"/AUTO"_s, u"--report"_s, u"fehlt/bericht.json"_s}
        << u"\"--report\": das Verzeichnis \"%1\" gibt es nicht."_s.arg(m_dir.filePath(u"fehlt"_s));
    // Here the message quotes just "--report" and the name as given, whereas "report without
    // /AUTO" expects the whole argument with its equals sign.
    QTest::newRow("report is a directory")
        << QStringList{project, u"/AUTO"_s, u"--report=Verzeichnis.prj"_s}
        << u"\"--report\": \"Verzeichnis.prj\" ist ein Verzeichnis."_s;
    // Relies on descriptor 87 being open neither in the test process nor in the child. The text in
    // brackets is the system's message for EBADF.
    QTest::newRow("report descriptor not open")
        << QStringList{project, u"/AUTO"_s, u"--report"_s, u"/dev/fd/87"_s}
        << u"\"--report\": \"/dev/fd/87\" ist nicht geöffnet (Bad file descriptor)."_s;
}

// Exit code 2 and one message; nothing loaded, copied, started or created,
// in this process and through the real binary.
void TestCommandLine::refusedCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fault);

    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    RecordingUi ui;
    QCOMPARE(RunConsoleProgram(arguments, out, err), 2);
    QCOMPARE(out.data(), QByteArray());
    QCOMPARE(linesOf(err.data()), (QStringList{fault, callFault}));
    QVERIFY(ui.statusLines.isEmpty());
    // Many rows contain /AUTO, so this shows that the refusal comes before the arguments take
    // effect.
    QVERIFY(!TheRunState().autoMode);

    CliRun cli;
    // A folder that does not exist yet: if the child made a cache, it would appear here.
    const QString cache = m_dir.filePath(u"cache"_s);
    cli.setEnvironment({u"XDG_CACHE_HOME="_s + cache});
    // Starts in the temporary folder so that relative paths mean the same as in the call above.
    QVERIFY(cli.start(arguments, m_dir.path()));
    QCOMPARE(cli.finish(), 2);
    QCOMPARE(cli.out, QByteArray());
    QCOMPARE(linesOf(cli.err), (QStringList{fault, callFault}));
    // Coming last, this covers copying and starting for both runs; the cache path was given to the
    // child alone.
    QVERIFY(nothingDone(cache));
}

// Nothing copied, no program started, no cache made.
bool TestCommandLine::nothingDone(const QString &cache) const
{
    // Holds only while no earlier test has left the destination or the mark behind in the shared
    // folder.
    return !QFileInfo::exists(m_dir.filePath(u"ziel"_s)) && !QFileInfo::exists(cache) &&
           !QFileInfo::exists(m_dir.filePath(u"bin/markiert.sh.lief"_s));
}

void TestCommandLine::unreadableProjectIsRefused()
{
    // Root may read a file whatever its permissions say, so the refusal could not be provoked. The
    // folder is created after this line and so belongs to the user the test goes on with.
    RUN_AS_NOBODY_WHEN_ROOT();
    QTemporaryDir dir;
    const QString project = dir.filePath(u"geheim.prj"_s);
    writeProject(project, dir.filePath(u"ziel"_s), {dir.filePath(u"a.txt;{main}"_s)});
    // Write permission alone keeps the file visible but makes opening it for reading fail, which
    // must give a different message from a missing file.
    QVERIFY(QFile::setPermissions(project, QFileDevice::WriteOwner));
    const CliRun::Result cli = CliRun::run({u"/P:"_s + project, u"/AUTO"_s}, dir.path());
    QCOMPARE(cli.exitCode, 2);
    QCOMPARE(linesOf(cli.err),
             (QStringList{u"\"/P:%1\": die Projektdatei \"%1\" kann nicht gelesen werden "
                          "(Permission denied)."_s.arg(project),
                          callFault}));
    // The project lies in its own folder here, so nothingDone() would look in the wrong place.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"ziel"_s)));
}

// The report's name is taken as it stands, even when it holds /AUTO or /P:.
void TestCommandLine::reportNameIsNotReadAsAnArgument()
{
    // If the name were searched for arguments, "/P:x" would count as a second project and "/AUTO"
    // as the task.
    const QString report = u"Berichte /P:x /AUTO.json"_s;
    const CliRun::Result cli =
        CliRun::run({u"/P:a.prj"_s, u"--report"_s, report, u"--constants"_s}, m_dir.path());
    QCOMPARE(cli.exitCode, 2);
    // Proves that /AUTO in the name was not seen: with it, the complaint would have been that
    // --constants does not go with /AUTO.
    QCOMPARE(linesOf(cli.err).constFirst(), u"\"--report\": nur zusammen mit /AUTO."_s);
}

// Given /AUTO as an argument of its own, a project in such a folder deploys.
void TestCommandLine::projectPathHoldingAutoDeploysOnlyWithAuto()
{
    const CliRun::Result cli =
        CliRun::run({u"/P:"_s + m_dir.filePath(u"automation/gut.prj"_s), u"/AUTO"_s}, m_dir.path());
    // Set up before the first comparison, because a failing QCOMPARE leaves the function at once.
    // The destination and the mark would otherwise make later calls of nothingDone() fail.
    const auto cleanUp = qScopeGuard([&] {
        QDir(m_dir.filePath(u"ziel"_s)).removeRecursively();
        QFile::remove(m_dir.filePath(u"bin/markiert.sh.lief"_s));
    });
    QCOMPARE(cli.exitCode, 0);
    // {main} in the project stands for the destination folder, so the file arrives directly in
    // ziel.
    QCOMPARE(readAll(m_dir.filePath(u"ziel/datei.txt"_s)), QByteArray("Inhalt"));
    QVERIFY(QFileInfo::exists(m_dir.filePath(u"bin/markiert.sh.lief"_s)));
}

void TestCommandLine::reportDescriptorClosedAtStart_data()
{
    QTest::addColumn<QStringList>("report");
    // The message names the path alone, also when it was given as --report=path.
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("outClosed");
    QTest::newRow("/dev/fd/3") << QStringList{u"--report"_s, u"/dev/fd/3"_s} << u"/dev/fd/3"_s
                               << false;
    QTest::newRow("/proc/self/fd/3")
        << QStringList{u"--report=/proc/self/fd/3"_s} << u"/proc/self/fd/3"_s << false;
    QTest::newRow("/dev/stdout, output closed")
        << QStringList{u"--report"_s, u"/dev/stdout"_s} << u"/dev/stdout"_s << true;
}

// A descriptor closed at start is not open for the report, whatever the
// program opens later on its number (its event notifier, /dev/null on a
// standard stream): refused, and nothing done.
void TestCommandLine::reportDescriptorClosedAtStart()
{
    QFETCH(QStringList, report);
    QFETCH(QString, place);
    QFETCH(bool, outClosed);
    CliRun cli;
    const QString cache = m_dir.filePath(u"cache"_s);
    cli.setEnvironment({u"XDG_CACHE_HOME="_s + cache});
    // The system hands out the lowest free number, so with 0 to 2 taken, the first thing the
    // program opens itself gets number 3. A check made after that would wrongly find it open.
    cli.closeDescriptor(3);
    QVERIFY(cli.start(QStringList{u"/P:gut.prj"_s, u"/AUTO"_s} + report, m_dir.path(),
                      outClosed ? CliRun::Streams::OutClosed : CliRun::Streams::Pipes));
    QCOMPARE(cli.finish(), 2);
    QCOMPARE(
        linesOf(cli.err),
        (QStringList{u"\"--report\": \"%1\" ist nicht geöffnet (Bad file descriptor)."_s.arg(place),
                     callFault}));
    QCOMPARE(cli.out, QByteArray());
    QVERIFY(nothingDone(cache));
}

void TestCommandLine::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--help") << QStringList{u"--help"_s};
    QTest::newRow("--version") << QStringList{u"--version"_s};
    QTest::newRow("--constants") << QStringList{u"/P:a.prj"_s, u"--constants"_s};
    QTest::newRow("--version-info")
        << QStringList{u"--version-info"_s, fixturesDirectory() + u"/full32.exe"_s};
}

// A full disk takes nothing: the query says so and fails.
void TestCommandLine::outputThatCannotBeWritten()
{
    QFETCH(QStringList, arguments);
    // Opening /dev/full works, but every write to it fails with "No space left on device".
    // O_CLOEXEC keeps this descriptor itself out of the child, which gets it only as its standard
    // output.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    QVERIFY(full >= 0);
    CliRun cli;
    cli.passDescriptor(full, STDOUT_FILENO);
    // The parent's copy may be closed only after the start, since the child receives its standard
    // output from it.
    QVERIFY(cli.start(arguments, m_dir.path(), CliRun::Streams::OutClosed));
    ::close(full);
    // The command line was correct and only the output failed, hence 1 and not 2, and no callFault
    // line.
    QCOMPARE(cli.finish(), 1);
    QCOMPARE(linesOf(cli.err), QStringList{u"Beim Schreiben auf die Standardausgabe ist ein Fehler "
                                           "aufgetreten (No space left on device)."_s});
}

void TestCommandLine::constantsListDestinationsOfLoadedProject()
{
    const CliRun::Result cli = CliRun::run({u"/P:Müll/b.prj"_s, u"--constants"_s}, m_dir.path());
    QCOMPARE(cli.exitCode, 0);
    QCOMPARE(cli.err, QByteArray());
    const QList<QByteArray> lines = cli.out.split('\n');
    // Each line holds the name, a tab and the value.
    QVERIFY(lines.contains("{%COMSPEC%}\t/bin/sh"));
    // This value comes from the project, so it also shows that the path with the umlaut reached
    // the child intact.
    QVERIFY(lines.contains("{MAIN}\t/from/b"));
}

// What the load refused goes to standard error; the constants alone are on
// standard output, and the exit code says the project is not whole.
void TestCommandLine::constantsOfAProjectWithLoadFault()
{
    const QString project = m_dir.filePath(u"halb.prj"_s);
    // "2 3" stands where a whole number is expected. Only this entry, number 0 counted from zero,
    // is dropped; the destination is still loaded.
    writeProject(project, u"/nach/halb"_s, {}, {u"2 3;/bin/true;;;"_s});
    const CliRun::Result cli = CliRun::run({u"/P:halb.prj"_s, u"--constants"_s}, m_dir.path());
    QCOMPARE(cli.exitCode, 1);
    QCOMPARE(linesOf(cli.err),
             QStringList{u"Projektdatei \"%1\", [PostRuns] 0: \"2 3\" ist keine ganze Zahl, der "
                         "Vorgang wurde nicht übernommen."_s.arg(project)});
    const QStringList lines = linesOf(cli.out);
    QVERIFY(lines.contains(u"{MAIN}\t/nach/halb"_s));
    // A message that strayed into standard output would not have exactly one tab and would be
    // caught here.
    for (const QString &line : lines)
        QVERIFY2(line.count(u'\t') == 1, qPrintable(line));
}

void TestCommandLine::versionInfo_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("exitCode");
    // Stays empty for a single file, which gets no line with its name.
    QTest::addColumn<QStringList>("headers"); // the lines that name the files
    QTest::addColumn<QStringList>("reasons"); // on standard error

    const QString full = fixturesDirectory() + u"/full32.exe"_s;
    const QString text = m_dir.filePath(u"a.prj"_s);
    const QString missing = m_dir.filePath(u"fehlt.exe"_s);
    const QString noBlock = u"Keine Versionsangaben in \"%1\": %2."_s;
    QTest::newRow("one program file") << QStringList{full} << 0 << QStringList() << QStringList();
    QTest::newRow("text file") << QStringList{text} << 1 << QStringList()
                               << QStringList{noBlock.arg(text, u"keine Windows-Programmdatei"_s)};
    QTest::newRow("missing file") << QStringList{missing} << 1 << QStringList()
                                  << QStringList{
                                         noBlock.arg(missing, u"die Datei wurde nicht gefunden"_s)};
    // One good file does not hide the failures: the exit code is 1, and the unreadable files get
    // their name lines too.
    QTest::newRow("several files, each named")
        << QStringList{full, text, missing} << 1
        << QStringList{u'[' + full + u']', u'[' + text + u']', u'[' + missing + u']'}
        << QStringList{noBlock.arg(text, u"keine Windows-Programmdatei"_s),
                       noBlock.arg(missing, u"die Datei wurde nicht gefunden"_s)};
}

void TestCommandLine::versionInfo()
{
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, reasons);
    // After "--" a name that holds /AUTO is a file name too.
    const CliRun::Result cli =
        CliRun::run(QStringList{u"--version-info"_s, u"--"_s} + files, m_dir.path());
    QCOMPARE(cli.exitCode, exitCode);
    QCOMPARE(linesOf(cli.err), reasons);
    const QStringList lines = linesOf(cli.out);
    QStringList named;
    for (const QString &line : lines) {
        // Collects the name lines in the order printed, so the comparison below also checks that
        // the files keep their order.
        if (line.startsWith(u'['))
            named << line;
    }
    QCOMPARE(named, headers);
    // Only full32.exe carries this version, so the line appears once when it is among the files
    // and otherwise not at all.
    QCOMPARE(lines.count(u"FileVersion=2.5.0.17"_s),
             files.contains(fixturesDirectory() + u"/full32.exe"_s) ? 1 : 0);
    // Ten lines per file, also for one without version information, plus the name lines and one
    // line between two files. One file gives 10 + 0 + 0 = 10 lines, three files give 30 + 3 + 2 =
    // 35.
    QCOMPARE(lines.size(), files.size() * 10 + headers.size() + files.size() - 1);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
