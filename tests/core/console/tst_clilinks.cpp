// zielwerk-cli through the real binary against a link planted below a
// destination directory: whether the link is an entry's own directory, one
// the entry has to make directories below, or a step of the target name,
// nothing is written or made through it, for single files and trees, with
// one job and with the default; the dry run foretells the same. Paths that
// do not lie below a destination as their texts read are taken as they stand.
#include "CliRun.h"
#include "ProjectText.h"
#include "TestFiles.h"
#include "TreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Below directory: sources quelle/a.txt and quelle/sub/b.txt, a destination
// ziel/ whose sub is a link to anderswo/, which holds files of its own, and
// the project "projekt.prj" with the one entry (%1: directory).
void writeSituation(const QString &directory, const QString &entry)
{
    writeFile(directory + u"/quelle/a.txt"_s, "neu\n");
    writeFile(directory + u"/quelle/sub/b.txt"_s, "neu b\n");
    writeFile(directory + u"/anderswo/a.txt"_s, "alt\n");
    writeFile(directory + u"/anderswo/b.txt"_s, "alt b\n");
    QVERIFY(QDir().mkpath(directory + u"/ziel"_s));
    QVERIFY(QFile::link(directory + u"/anderswo"_s, directory + u"/ziel/sub"_s));
    writeProject(directory + u"/projekt.prj"_s, directory + u"/ziel"_s, {entry.arg(directory)});
}

CliRun::Result deploy(const QString &directory, const QStringList &options)
{
    CliRun cli;
    CliRun::Result result;
    cli.setEnvironment(
        {u"XDG_CACHE_HOME=%1/cache"_s.arg(directory), u"XDG_STATE_HOME=%1/state"_s.arg(directory)});
    if (cli.start(QStringList{u"/P:projekt.prj"_s, u"/AUTO"_s} + options, directory))
        result.exitCode = cli.finish();
    result.out = cli.out;
    result.err = cli.err;
    return result;
}

QByteArray linkFault(const QString &directory)
{
    return u"Im Ziel ist \"%1/ziel/sub\" ein Verweis und kein Verzeichnis; durch ihn wird nicht "
           "geschrieben."_s.arg(directory)
               .toUtf8();
}

// The report's files[] of a run: one list per report file.
QJsonArray reportedFiles(const QString &reportPath)
{
    return QJsonDocument::fromJson(readAll(reportPath)).object().value(u"files"_s).toArray();
}

// That a report's files[] list failed files as failed, each for the link
// with the text of the link's box as its error.
void checkReportedLinkFaults(const QJsonArray &files, const QString &directory, int failed)
{
    int found = 0;
    for (const QJsonValue &file : files) {
        if (file[u"action"_s].toString() != u"failed"_s)
            continue;
        QCOMPARE(file[u"error"_s].toString().toUtf8(), linkFault(directory));
        ++found;
    }
    QCOMPARE(found, failed);
}

} // namespace

class TestCliLinks : public QObject
{
    Q_OBJECT

private slots:
    void linkBelowDestinationIsNotWrittenThrough_data();
    void linkBelowDestinationIsNotWrittenThrough();
    void dryRunForetellsTheLink_data();
    void dryRunForetellsTheLink();
    void pathsAreReadAsTheirTextsRead_data();
    void pathsAreReadAsTheirTextsRead();
    void destinationThatIsALinkIsFollowed();
    void staleFileOfAPathWithStepsBackIsRemoved();
};

void TestCliLinks::linkBelowDestinationIsNotWrittenThrough_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("failed"); // the files, those whose target lies behind the link
    QTest::newRow("single file: its directory is the link") << u"%1/quelle/a.txt;{main}/sub"_s << 1;
    QTest::newRow("single file: directories to make below the link")
        << u"%1/quelle/a.txt;{main}/sub/made/deeper"_s << 1;
    QTest::newRow("single file: the target name's directory is the link")
        << u"%1/quelle/a.txt;{main};sub/a.txt"_s << 1;
    QTest::newRow("single file: the target name's steps below the link")
        << u"%1/quelle/a.txt;{main}/sub;made/a.txt"_s << 1;
    QTest::newRow("tree: its directory is the link")
        << u"%1/quelle/*.*;{main}/sub;;IncludeSubDirs "_s << 2;
    QTest::newRow("tree: directories to make below the link")
        << u"%1/quelle/*.*;{main}/sub/made/deeper;;IncludeSubDirs "_s << 2;
    QTest::newRow("tree: a directory of the tree is the link")
        << u"%1/quelle/*.*;{main};;IncludeSubDirs "_s << 1;
}

// Each file behind the link fails with the line and box of the link, the
// run with exit code 1; the link and what it points to stay as they were.
// The report gives each of them the box's text, also to those after the
// first, whose box is not shown again. One job and the default jobs tell
// and leave the same.
void TestCliLinks::linkBelowDestinationIsNotWrittenThrough()
{
    QFETCH(QString, entry);
    QFETCH(int, failed);
    QList<CliRun::Result> runs;
    for (const QStringList &jobs : {QStringList{u"--jobs"_s, u"1"_s}, QStringList()}) {
        QTemporaryDir dir;
        const QString d = dir.path();
        writeSituation(d, entry);
        const QStringList elsewhere = treeSnapshot(d + u"/anderswo"_s);

        CliRun::Result run = deploy(d, jobs + QStringList{u"--report"_s, u"bericht.json"_s});

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(linkFault(d) + '\n'), run.out.constData());
        QVERIFY2(run.err.contains(linkFault(d)), run.err.constData());
        QVERIFY(run.out.contains("Deploy mit Fehlern beendet"));
        QCOMPARE(QFile::symLinkTarget(d + u"/ziel/sub"_s), d + u"/anderswo"_s);
        QCOMPARE(treeSnapshot(d + u"/anderswo"_s), elsewhere);
        checkReportedLinkFaults(reportedFiles(d + u"/bericht.json"_s), d, failed);
        runs.append(
            {run.exitCode, run.out.replace(d.toUtf8(), "<d>"), run.err.replace(d.toUtf8(), "<d>")});
    }
    QCOMPARE(runs.at(1).out, runs.at(0).out);
    QCOMPARE(runs.at(1).err, runs.at(0).err);
}

void TestCliLinks::dryRunForetellsTheLink_data()
{
    linkBelowDestinationIsNotWrittenThrough_data();
}

// The dry run fails the same files for the same link, and writes nothing;
// its report lists each file as the deploy's then does, with the link's
// fault as its error.
void TestCliLinks::dryRunForetellsTheLink()
{
    QFETCH(QString, entry);
    QFETCH(int, failed);
    QTemporaryDir dir;
    const QString d = dir.path();
    writeSituation(d, entry);
    const QStringList before = treeSnapshot(d);

    const CliRun::Result run = deploy(d, {u"--dry-run"_s, u"--report"_s, u"probe.json"_s});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(linkFault(d) + '\n'), run.out.constData());
    // Every file whose target lies behind the link gets the copy's verdict.
    const QByteArray behind = "\" nach \"" + d.toUtf8() + "/ziel/sub/";
    int verdicts = 0;
    for (const QByteArray &line : run.out.split('\n')) {
        if (!line.contains(behind))
            continue;
        QVERIFY2(line.endsWith("\": Ziel hinter einem Verweis, das Kopieren würde fehlschlagen."),
                 line.constData());
        ++verdicts;
    }
    QVERIFY2(verdicts > 0, run.out.constData());
    const QJsonArray predicted = reportedFiles(d + u"/probe.json"_s);
    QVERIFY(QFile::remove(d + u"/probe.json"_s));
    QCOMPARE(treeSnapshot(d), before);
    checkReportedLinkFaults(predicted, d, failed);

    QCOMPARE(deploy(d, {u"--report"_s, u"echt.json"_s}).exitCode, 1);
    QCOMPARE(predicted, reportedFiles(d + u"/echt.json"_s));
}

void TestCliLinks::pathsAreReadAsTheirTextsRead_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("written"); // where a.txt lands, below the test's directory
    QTest::newRow("out of the destination by \"..\": as it stands")
        << u"{main}/../anderswo"_s << u"anderswo/a.txt"_s;
    QTest::newRow("a path below no destination: as it stands, links followed")
        << u"%1/verweis"_s << u"anderswo/a.txt"_s;
    QTest::newRow("\"..\" after the link takes back the step, not the link's")
        << u"{main}/sub/../x"_s << u"ziel/x/a.txt"_s;
    QTest::newRow("doubled slashes and \".\" are no steps")
        << u"{main}//./neu/"_s << u"ziel/neu/a.txt"_s;
}

// A destination text that does not lie below a destination directory as
// the texts read is taken as the user wrote it; one that does is walked
// step by step from there.
void TestCliLinks::pathsAreReadAsTheirTextsRead()
{
    QFETCH(QString, destination);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString d = dir.path();
    writeSituation(d, u"%1/quelle/a.txt;"_s + destination);
    QVERIFY(QFile::link(d + u"/anderswo"_s, d + u"/verweis"_s));

    const CliRun::Result run = deploy(d, {});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readAll(d + u'/' + written), QByteArray("neu\n"));
    QCOMPARE(readAll(d + u"/anderswo/b.txt"_s), QByteArray("alt b\n"));
    QVERIFY(!QFileInfo::exists(d + u"/x"_s));
    QCOMPARE(QFile::symLinkTarget(d + u"/ziel/sub"_s), d + u"/anderswo"_s);
}

// A destination directory of the project may itself be a link, also one
// below another destination: the entries into it go where it points.
void TestCliLinks::destinationThatIsALinkIsFollowed()
{
    QTemporaryDir dir;
    const QString d = dir.path();
    writeSituation(d, u"%1/quelle/a.txt;{innen}"_s);
    QByteArray project = readAll(d + u"/projekt.prj"_s);
    project.replace("[Files]", "1=innen;" + QFile::encodeName(d) + "/ziel/sub\r\n[Files]");
    writeFile(d + u"/projekt.prj"_s, project);

    const CliRun::Result run = deploy(d, {});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readAll(d + u"/anderswo/a.txt"_s), QByteArray("neu\n"));
    QCOMPARE(QFile::symLinkTarget(d + u"/ziel/sub"_s), d + u"/anderswo"_s);
}

// A file deployed through "{main}/sub/../x" is kept in the manifest where
// it went, ziel/x/a.txt: once no entry deploys it, it is removed as stale,
// with the directory made for it, and nothing behind the link is touched.
void TestCliLinks::staleFileOfAPathWithStepsBackIsRemoved()
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const auto writeRemovingProject = [&d](const QString &entry) {
        writeProject(d + u"/projekt.prj"_s, d + u"/ziel"_s, {entry.arg(d)});
        QByteArray project = readAll(d + u"/projekt.prj"_s);
        project.replace("[Settings]\r\n", "[Settings]\r\nRemoveStaleFiles=1\r\n");
        writeFile(d + u"/projekt.prj"_s, project);
    };
    const QString stepsBack = u"%1/quelle/a.txt;{main}/sub/../x"_s;
    writeSituation(d, stepsBack);
    const QStringList elsewhere = treeSnapshot(d + u"/anderswo"_s);
    writeRemovingProject(stepsBack);
    QCOMPARE(deploy(d, {}).exitCode, 0);
    QCOMPARE(readAll(d + u"/ziel/x/a.txt"_s), QByteArray("neu\n"));
    writeRemovingProject(u"%1/quelle/sub/b.txt;{main}"_s);

    const CliRun::Result run = deploy(d, {});

    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("Veraltete Dateien entfernt: 1, geändert und behalten: 0; leere "
                              "Verzeichnisse entfernt: 1."),
             run.out.constData());
    QVERIFY(!QFileInfo::exists(d + u"/ziel/x"_s));
    QCOMPARE(readAll(d + u"/ziel/b.txt"_s), QByteArray("neu b\n"));
    QCOMPARE(QFile::symLinkTarget(d + u"/ziel/sub"_s), d + u"/anderswo"_s);
    QCOMPARE(treeSnapshot(d + u"/anderswo"_s), elsewhere);
}

QTEST_GUILESS_MAIN(TestCliLinks)
#include "tst_clilinks.moc"
