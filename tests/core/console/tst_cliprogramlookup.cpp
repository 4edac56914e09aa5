// Post-copy programs named without a '/', looked up in PATH by the real
// zielwerk-cli: the path found is what the run starts and shows, what the dry
// run lists and what the report tells; a name found nowhere stays as written.
#include "CliRun.h"
#include "OutputLines.h"
#include "ProjectText.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Writes the directory it runs in to the file its first argument names.
const QByteArray markingScript = "#!/bin/sh\npwd -P > \"$1\"\n";

} // namespace

class TestCliProgramLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bareNameIsLookedUpInPath_data();
    void bareNameIsLookedUpInPath();
    void makensisFromPathBuildsTheInstaller();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Runs the project in the working directory with PATH as given (unset
    // when null): the result, and the report's one post-copy operation.
    CliRun::Result run(const QString &pathVariable, const QStringList &options,
                       QJsonObject *operation);

    QTemporaryDir m_dir;
};

void TestCliProgramLookup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeFile(path(u"Quelle/a.txt"_s), "a");
    // Along PATH: a directory and a file without execute bit of the name,
    // which a shell passes over, then the program itself; and one in the
    // working directory, which only an empty element finds.
    QVERIFY(QDir().mkpath(path(u"verzeichnis/werkzeug"_s)));
    writeFile(path(u"ohne-x/werkzeug"_s), markingScript);
    writeFile(path(u"zweite/werkzeug"_s), markingScript, true);
    writeFile(path(u"Arbeit/werkzeug"_s), markingScript, true);
}

CliRun::Result TestCliProgramLookup::run(const QString &pathVariable, const QStringList &options,
                                         QJsonObject *operation)
{
    const QString reportPath = path(u"bericht.json"_s);
    QFile::remove(reportPath);
    CliRun cli;
    cli.setEnvironment({pathVariable.isNull() ? u"PATH"_s : u"PATH="_s + pathVariable});
    CliRun::Result result;
    if (cli.start(QStringList{u"/P:projekt.prj"_s, u"/AUTO"_s, u"--report"_s, reportPath} + options,
                  path(u"Arbeit"_s)))
        result.exitCode = cli.finish();
    result.out = cli.out;
    result.err = cli.err;
    const QJsonObject report = QJsonDocument::fromJson(readAll(reportPath)).object();
    *operation = report.value(u"postRuns"_s).toArray().at(0).toObject();
    return result;
}

void TestCliProgramLookup::bareNameIsLookedUpInPath_data()
{
    QTest::addColumn<QStringList>("pathElements"); // below the test directory; none: PATH unset
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("parameters"); // %1: the file the program marks
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("found"); // empty: not found
    QTest::addColumn<QString>("ranIn");

    const QString dir = m_dir.path();
    // Quoted, so that blanks in the test directory cannot split it.
    const QString markArgument = u"\"%1\""_s;
    const QString second = dir + u"/zweite/werkzeug"_s;
    QTest::newRow("captured, in the second element, a directory of the name before it")
        << QStringList{u"verzeichnis"_s, u"zweite"_s} << u"werkzeug"_s << markArgument
        << u"CaptureOutput "_s << second << dir + u"/zweite"_s;
    QTest::newRow("launched, in the second element")
        << QStringList{u"verzeichnis"_s, u"zweite"_s} << u"werkzeug"_s << markArgument << QString()
        << second << dir + u"/zweite"_s;
    QTest::newRow("a file without execute bit passed over")
        << QStringList{u"ohne-x"_s, u"zweite"_s} << u"werkzeug"_s << markArgument
        << u"CaptureOutput "_s << second << dir + u"/zweite"_s;
    QTest::newRow("an empty element is the working directory")
        << QStringList{u"verzeichnis"_s, QString(), u"zweite"_s} << u"werkzeug"_s << markArgument
        << QString() << u"./werkzeug"_s << dir + u"/Arbeit"_s;
    QTest::newRow("not in PATH, though in the working directory")
        << QStringList{u"verzeichnis"_s, u"ohne-x"_s} << u"werkzeug"_s << markArgument
        << u"CaptureOutput "_s << QString() << QString();
    // sh reads the marking script.
    QTest::newRow("PATH unset: the system's default path")
        << QStringList() << u"sh"_s << u'"' + second + u"\" "_s + markArgument
        << u"CaptureOutput "_s << u"/bin/sh"_s << QDir(u"/bin"_s).canonicalPath();
}

void TestCliProgramLookup::bareNameIsLookedUpInPath()
{
    QFETCH(QStringList, pathElements);
    QFETCH(QString, program);
    QFETCH(QString, parameters);
    QFETCH(QString, flags);
    QFETCH(QString, found);
    QFETCH(QString, ranIn);

    QStringList directories;
    for (const QString &element : pathElements)
        directories << (element.isEmpty() ? element : path(element));
    const QString pathVariable = directories.isEmpty() ? QString() : directories.join(u':');
    const QString mark = path(u"marke"_s);
    QFile::remove(mark);
    const QString arguments = parameters.arg(mark);
    writeProject(path(u"Arbeit/projekt.prj"_s), path(u"Ziel"_s), {path(u"Quelle/a.txt;{main}"_s)},
                 {u"1;%1;%2;;%3"_s.arg(program, arguments, flags)});
    // The working directory the program gets: its own directory.
    const QString directory = found.left(found.lastIndexOf(u'/') + 1);
    const QString shown = found.isEmpty() ? program : found;

    QJsonObject operation;
    const CliRun::Result dryRun = run(pathVariable, {u"--dry-run"_s}, &operation);
    QString predicted;
    if (found.isEmpty())
        predicted = u"Vorgang (1): Datei \"%1\" wurde nicht gefunden, der Vorgang würde "
                    "fehlschlagen."_s.arg(program);
    else if (flags.isEmpty())
        predicted = u"Vorgang (1) würde gestartet und abgewartet: \"%1 %2\" im Verzeichnis "
                    "\"%3\""_s.arg(found, arguments, directory);
    else
        predicted = u"Vorgang (1) würde ausgeführt, Ausgabe im Statusbericht: \"%1 %2\" im "
                    "Verzeichnis \"%3\""_s.arg(found, arguments, directory);
    QCOMPARE(operationLines(dryRun.out), QStringList{predicted});
    QCOMPARE(dryRun.exitCode, found.isEmpty() ? 1 : 0);
    QCOMPARE(operation.value(u"program"_s).toString(), shown);
    QVERIFY(!QFile::exists(mark));

    const CliRun::Result deploy = run(pathVariable, {}, &operation);
    // Not found: the line and the box (on standard error) name it as written.
    const QString missing = u"Datei \"%1\" aus Vorgang (1) wurde nicht gefunden."_s.arg(program);
    QCOMPARE(
        operationLines(deploy.out),
        (QStringList{u"Verarbeite Vorgang (1): \"%1 %2\""_s.arg(shown, arguments),
                     found.isEmpty() ? missing : u"Vorgang (1) wurde erfolgreich gestartet."_s}));
    QCOMPARE(deploy.err, found.isEmpty() ? (missing + u'\n').toUtf8() : QByteArray());
    QCOMPARE(deploy.exitCode, found.isEmpty() ? 1 : 0);
    QCOMPARE(operation.value(u"program"_s).toString(), shown);
    QCOMPARE(operation.value(u"commandLine"_s).toString(), shown + u' ' + arguments);
    if (found.isEmpty()) {
        QCOMPARE(operation.value(u"mode"_s).toString(), u"missing"_s);
        QVERIFY(!QFile::exists(mark));
        return;
    }
    QCOMPARE(operation.value(u"workingDirectory"_s).toString(), directory);
    QCOMPARE(operation.value(u"mode"_s).toString(),
             flags.isEmpty() ? u"launched"_s : u"captured"_s);
    QCOMPARE(QString::fromUtf8(readAll(mark)).trimmed(), QDir(ranIn).canonicalPath());
}

// The real NSIS compiler, named as build scripts name it, builds an installer
// from the staged files: its version resource carries the version the
// operation's parameters gave, read back by the cli.
void TestCliProgramLookup::makensisFromPathBuildsTheInstaller()
{
    const QString makensis = QStandardPaths::findExecutable(u"makensis"_s);
    QVERIFY2(!makensis.isEmpty(), "makensis (Debian's nsis, installed by tools/setup) is needed");
    const QString source = path(u"nsis/quelle"_s);
    const QString stage = path(u"nsis/stufe"_s);
    writeFile(source + u"/programm.txt"_s, "Programm\n");
    writeFile(source + u"/installer.nsi"_s, "Unicode true\n"
                                            "Name \"Zielwerk-Test\"\n"
                                            "OutFile \"installieren.exe\"\n"
                                            "RequestExecutionLevel user\n"
                                            "InstallDir \"$TEMP\\Zielwerk-Test\"\n"
                                            "VIProductVersion \"${VERSION}\"\n"
                                            "VIAddVersionKey \"ProductName\" \"Zielwerk-Test\"\n"
                                            "VIAddVersionKey \"FileDescription\" \"Test\"\n"
                                            "VIAddVersionKey \"LegalCopyright\" \"-\"\n"
                                            "VIAddVersionKey \"FileVersion\" \"${VERSION}\"\n"
                                            "Section\n"
                                            "SetOutPath $INSTDIR\n"
                                            "File \"programm.txt\"\n"
                                            "SectionEnd\n");
    writeProject(path(u"nsis/projekt.prj"_s), stage, {source + u"/*.*;{main}"_s},
                 {u"1;makensis;-V2 -DVERSION=1.2.3.4 installer.nsi;{main};CaptureOutput"_s});

    const CliRun::Result deploy = CliRun::run({u"/P:projekt.prj"_s, u"/AUTO"_s}, path(u"nsis"_s));
    QCOMPARE(deploy.exitCode, 0);
    QCOMPARE(
        operationLines(deploy.out),
        (QStringList{
            u"Verarbeite Vorgang (1): \"%1 -V2 -DVERSION=1.2.3.4 installer.nsi\""_s.arg(makensis),
            u"Vorgang (1) wurde erfolgreich gestartet."_s}));

    const CliRun::Result version =
        CliRun::run({u"--version-info"_s, stage + u"/installieren.exe"_s});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(linesOf(version.out).contains(u"FileVersion=1.2.3.4"_s));
    QVERIFY(linesOf(version.out).contains(u"ProductName=Zielwerk-Test"_s));
}

QTEST_GUILESS_MAIN(TestCliProgramLookup)
#include "tst_cliprogramlookup.moc"
