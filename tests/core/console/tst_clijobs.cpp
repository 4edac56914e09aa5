// zielwerk-cli --jobs through the real binary: a deploy with several files in
// flight tells, writes and leaves exactly what one at a time does, also with
// faults in the middle.
#include "core/console/ConsoleCommand.h"
#include "core/deploy/DeployManifest.h"

#include "DeployRuns.h"
#include "FileAttributes.h"
#include "ProjectText.h"
#include "TestFiles.h"
#include "TreeSnapshot.h"
#include "Unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Puts sources and the project file "projekt.prj" (destination ziel/) into
// directory.
using Situation = std::function<void(const QString &directory)>;
Q_DECLARE_METATYPE(Situation)

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Gives the file path, or every file below it, the modification time seconds
// (after the epoch), so that the trees of two runs read alike.
void setModificationTimes(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
    QStringList files{path};
    if (QFileInfo(path).isDir()) {
        files.clear();
        QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    for (const QString &file : std::as_const(files))
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

// The paths of the files and directories the manifest of project below
// stateHome lists, in its order (their states differ from run to run).
QStringList manifestPaths(const QString &stateHome, const QString &project)
{
    const QByteArray previous = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome));
    DeployManifest manifest;
    QStringList paths;
    if (ReadManifest(project, &manifest) == ManifestLoad::Loaded) {
        for (const FileState &file : std::as_const(manifest.files))
            paths << QString::fromUtf8(file.path);
        for (const QByteArray &directory : std::as_const(manifest.directories))
            paths << u"Verzeichnis "_s + QString::fromUtf8(directory);
    }
    qputenv("XDG_STATE_HOME", previous);
    return paths;
}

} // namespace

class TestCliJobs : public QObject
{
    Q_OBJECT

private slots:
    void jobsRead_data();
    void jobsRead();
    void refusedJobsDoNothing();
    void sameAsOneAtATime_data();
    void sameAsOneAtATime();
    void cancelFinishesWhatStarted_data();
    void cancelFinishesWhatStarted();
    void fullDiskAsOneAtATime_data();
    void fullDiskAsOneAtATime();
    void staleFilesAsOneAtATime();
    void redeployAsOneAtATime();
    void leftoverNamedSourcesDeploy_data();
    void leftoverNamedSourcesDeploy();
};

void TestCliJobs::jobsRead_data()
{
    QTest::addColumn<QStringList>("options"); // after /P:a.prj /AUTO
    QTest::addColumn<int>("jobs");            // 0: refused
    QTest::addColumn<QString>("fault");

    const QString range = u"erwartet eine ganze Zahl von 1 bis 64, nicht \"%1\"."_s;
    QTest::newRow("ohne Angabe") << QStringList() << 8 << QString();
    QTest::newRow("eins") << QStringList{u"--jobs"_s, u"1"_s} << 1 << QString();
    QTest::newRow("mit Gleichheitszeichen") << QStringList{u"--jobs=16"_s} << 16 << QString();
    QTest::newRow("höchste") << QStringList{u"--jobs=64"_s} << 64 << QString();
    QTest::newRow("null") << QStringList{u"--jobs"_s, u"0"_s} << 0
                          << u"\"--jobs\": "_s + range.arg(u"0"_s);
    QTest::newRow("zu viele") << QStringList{u"--jobs=65"_s} << 0
                              << u"\"--jobs=65\": "_s + range.arg(u"65"_s);
    QTest::newRow("Vorzeichen") << QStringList{u"--jobs=+4"_s} << 0
                                << u"\"--jobs=+4\": "_s + range.arg(u"+4"_s);
    QTest::newRow("negativ") << QStringList{u"--jobs"_s, u"-1"_s} << 0
                             << u"\"--jobs\": "_s + range.arg(u"-1"_s);
    QTest::newRow("Wort") << QStringList{u"--jobs"_s, u"alle"_s} << 0
                          << u"\"--jobs\": "_s + range.arg(u"alle"_s);
    QTest::newRow("Leerzeichen") << QStringList{u"--jobs= 4"_s} << 0
                                 << u"\"--jobs= 4\": "_s + range.arg(u" 4"_s);
    QTest::newRow("führende Nullen, zu lang")
        << QStringList{u"--jobs=00004"_s} << 0 << u"\"--jobs=00004\": "_s + range.arg(u"00004"_s);
    QTest::newRow("Anzahl fehlt") << QStringList{u"--jobs"_s} << 0
                                  << u"\"--jobs\": die Anzahl fehlt."_s;
    QTest::newRow("leer nach Gleichheitszeichen")
        << QStringList{u"--jobs="_s} << 0 << u"\"--jobs=\": die Anzahl fehlt."_s;
    QTest::newRow("zweimal") << QStringList{u"--jobs=2"_s, u"--jobs=2"_s} << 0
                             << u"\"--jobs=2\": --jobs ist mehrfach angegeben."_s;
}

// --jobs is read as strictly as the other options.
void TestCliJobs::jobsRead()
{
    QFETCH(QStringList, options);
    QFETCH(int, jobs);
    QFETCH(QString, fault);
    QString given;
    const std::optional<ConsoleCommand> command =
        ConsoleCommand::parse(QStringList{u"/P:a.prj"_s, u"/AUTO"_s} + options, &given);
    QCOMPARE(command.has_value(), jobs != 0);
    QCOMPARE(given, fault);
    if (command)
        QCOMPARE(command->jobs, jobs);
}

// A refused count ends the program before anything is done; --jobs needs
// /AUTO.
void TestCliJobs::refusedJobsDoNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(u"quelle/a.txt"_s), "a");
    writeProject(dir.filePath(u"projekt.prj"_s), dir.filePath(u"ziel"_s),
                 {dir.filePath(u"quelle/a.txt;{main}"_s)});
    for (const QStringList &arguments :
         {QStringList{u"/P:projekt.prj"_s, u"/AUTO"_s, u"--jobs=0"_s},
          QStringList{u"/P:projekt.prj"_s, u"--constants"_s, u"--jobs=2"_s}}) {
        const CliRun::Result cli = CliRun::run(arguments, dir.path());
        QCOMPARE(cli.exitCode, 2);
        QCOMPARE(cli.out, QByteArray());
        QVERIFY2(cli.err.startsWith("\"--jobs="), cli.err.constData());
    }
    QVERIFY(!QFileInfo::exists(dir.filePath(u"ziel"_s)));
    const CliRun::Result help = CliRun::run({u"--help"_s});
    QVERIFY(help.out.contains("\n  --jobs <Anzahl>    mit /AUTO: "));
    QVERIFY(help.out.contains("zielwerk-cli /P:app.prj /AUTO --jobs 1\n"));
}

void TestCliJobs::sameAsOneAtATime_data()
{
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("Baum mit Fehlern") << Situation([](const QString &dir) {
        const QString tree = dir + u"/quelle/baum"_s;
        writeTree(tree, 6, 12);
        writeTree(tree + u"/tief/tiefer"_s, 3, 20);
        writeFile(tree + u"/v002/gesperrt.txt"_s, "gesperrt");
        setMode(tree + u"/v002/gesperrt.txt"_s, 0);
        writeTree(tree + u"/zu"_s, 2, 5);
        setMode(tree + u"/zu"_s, 0);
        writeFile(tree + u"/v004/gesperrt.txt"_s, "auch gesperrt");
        setMode(tree + u"/v004/gesperrt.txt"_s, 0);
        writeFile(dir + u"/quelle/einzeln.txt"_s, "einzeln");
        writeProject(dir + u"/projekt.prj"_s, dir + u"/ziel"_s,
                     {dir + u"/quelle/baum/*.*;{main}/baum;;IncludeSubDirs "_s,
                      dir + u"/quelle/einzeln.txt;{main}"_s,
                      dir + u"/quelle/baum/v001/*.txt;{main}/flach"_s});
    }) << 1;
    QTest::newRow("Einzeldateien mit Fehlern") << Situation([](const QString &dir) {
        const QString fixtures = fixturesDirectory();
        QStringList rows;
        for (int i = 0; i < 60; ++i) {
            const QString source = dir + u"/quelle/e%1.txt"_s.arg(i, 2, 10, QLatin1Char('0'));
            const QString subDirectory = i % 3 == 0 ? u"/unter"_s : QString();
            rows << source + u";{main}"_s + subDirectory;
            switch (i % 10) {
            case 3: // never written: missing
                break;
            case 5:
                writeFile(source, "gesperrt");
                setMode(source, 0);
                break;
            case 7: // copied once, then used as a directory, which fails
                writeFile(source, "als Verzeichnis");
                rows << source + u";{main}"_s + subDirectory + u'/' + QFileInfo(source).fileName();
                break;
            default:
                writeFile(source, source.toUtf8());
            }
            if (i % 20 == 9)
                rows << fixtures + u"/full32.exe;{main}/programme;;CheckFileVersion "_s
                     << fixtures + u"/commas64.exe;{main}/programme;;CheckFileVersion "_s
                     << source + u";{main}/programme;;CheckFileVersion "_s;
        }
        writeProject(dir + u"/projekt.prj"_s, dir + u"/ziel"_s, rows, {},
                     fixtures + u"/full32.exe"_s);
    }) << 1;
    // Entries that read or write what an earlier one writes or reads: each
    // destination directory is made by a first entry, so that the later
    // ones could be written ahead.
    QTest::newRow("Einträge bauen aufeinander auf") << Situation([](const QString &dir) {
        const auto source = [&dir](const QString &name, const QByteArray &contents) {
            writeFile(dir + u"/quelle/"_s + name, contents);
            return dir + u"/quelle/"_s + name;
        };
        const QString main = u"{main}"_s;
        writeTree(dir + u"/quelle/baum"_s, 1, 3);
        QStringList rows;
        for (const QString &directory :
             {u"stufe"_s, u"ende"_s, u"frueh"_s, u"spaeter"_s, u"doppelt"_s, u"mix/v000"_s})
            rows << source(u"erst.txt"_s, "erst") + u";{main}/"_s + directory;
        rows << source(u"alt/x.txt"_s, "alt") + u";{main}/stufe"_s;
        // Enough entries between for the next ones to be written ahead
        // after the one before was copied.
        for (int i = 0; i < 40; ++i)
            rows << source(u"f%1.txt"_s.arg(i), "f") + u";{main}/frueh"_s;
        rows << source(u"neu/x.txt"_s, "neu") + u";{main}/stufe"_s
             // reads the x.txt the entry before wrote
             << main + u"/stufe/x.txt;{main}/ende"_s
             // reads y.txt before the entry after it writes it: missing
             << main + u"/spaeter/y.txt;{main}/frueh;y-kopie.txt"_s
             << source(u"y-quelle.txt"_s, "y") + u";{main}/spaeter;y.txt"_s
             << source(u"z1.txt"_s, "z1") + u";{main}/doppelt;z.txt"_s
             << source(u"z2.txt"_s, "z2") + u";{main}/doppelt;z.txt"_s
             << dir + u"/quelle/baum/*.*;{main}/mix;;IncludeSubDirs "_s
             << source(u"w/d0.txt"_s, "nach dem Baum") + u";{main}/mix/v000"_s
             // a file where a later entry's directory would be: that entry fails
             << source(u"als-datei.txt"_s, "Datei") + u";{main}/frueh;neu"_s
             << source(u"in-neu.txt"_s, "neu") + u";{main}/frueh/neu"_s;
        // A load puts the rows in the reverse order of the file.
        std::reverse(rows.begin(), rows.end());
        writeProject(dir + u"/projekt.prj"_s, dir + u"/ziel"_s, rows);
    }) << 1;
    QTest::newRow("viele kleine Dateien") << Situation([](const QString &dir) {
        writeTree(dir + u"/quelle/baum"_s, 40, 50);
        QStringList rows{dir + u"/quelle/baum/*.*;{main}/baum;;IncludeSubDirs "_s};
        for (int i = 0; i < 300; ++i) {
            const QString source = dir + u"/quelle/e%1.txt"_s.arg(i);
            writeFile(source, QByteArray::number(i));
            rows << source + u";{main}/einzeln"_s;
        }
        writeProject(dir + u"/projekt.prj"_s, dir + u"/ziel"_s, rows);
    }) << 0;
}

// Output, errors, report and target tree of --jobs 8 are byte for byte those
// of --jobs 1 (the faults need a user whom permissions stop).
void TestCliJobs::sameAsOneAtATime()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    QFETCH(Situation, situation);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    situation(dir.path());
    if (QTest::currentTestFailed())
        return;

    const DeployRun one = deploy(dir.path(), u"1"_s);
    const DeployRun many = deploy(dir.path(), u"8"_s);
    openUp(dir.path());

    QCOMPARE(one.exitCode, exitCode);
    QVERIFY(one.out.contains("Dateien kopieren (1/"));
    QVERIFY(!one.target.isEmpty());
    QCOMPARE(many.exitCode, one.exitCode);
    QCOMPARE(many.out, one.out);
    QCOMPARE(many.err, one.err);
    QCOMPARE(many.report, one.report);
    QCOMPARE(many.target, one.target);
    if (exitCode != 0)
        QVERIFY(!one.err.isEmpty());
}

void TestCliJobs::cancelFinishesWhatStarted_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<int>("cancelAt"); // the entry whose line brings Ctrl+C

    for (const QString &jobs : {u"1"_s, u"8"_s}) {
        const QByteArray tag = "--jobs " + jobs.toLatin1();
        QTest::newRow(tag + ", erster Eintrag") << jobs << 1;
        QTest::newRow(tag + ", beim Baum") << jobs << 2;
        QTest::newRow(tag + ", nach dem Baum") << jobs << 3;
        QTest::newRow(tag + ", mitten drin") << jobs << 700;
    }
}

// A cancel finishes every entry whose line is shown and starts none after
// it: output and target are those of a run of the entries shown, however
// many were in flight.
void TestCliJobs::cancelFinishesWhatStarted()
{
    QFETCH(QString, jobs);
    QFETCH(int, cancelAt);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Enough output after every cancel point to fill the pipe.
    constexpr int entries = 2000;
    writeTree(dir.filePath(u"quelle/baum"_s), 10, 20);
    QStringList rows;
    for (int i = 0; i < entries; ++i) {
        const QString source = dir.filePath(u"quelle/e%1.txt"_s.arg(i));
        writeFile(source, QByteArray::number(i));
        rows << source + u";{main}/d"_s + QString::number(i % 7);
    }
    rows[1] = dir.filePath(u"quelle/baum/*.*;{main}/baum;;IncludeSubDirs "_s);
    // A load puts the rows in the reverse order of the file.
    const auto writeEntries = [&](const QString &name, QStringList tableRows) {
        std::reverse(tableRows.begin(), tableRows.end());
        writeProject(dir.filePath(name), dir.filePath(u"ziel"_s), tableRows);
    };
    writeEntries(u"projekt.prj"_s, rows);

    const DeployRun whole = deploy(dir.path(), u"1"_s);
    const DeployRun cancelled = deploy(dir.path(), jobs, u"projekt.prj"_s,
                                       u"Dateien kopieren (%1/"_s.arg(cancelAt).toUtf8());
    QCOMPARE(whole.exitCode, 0);

    int shown = 0;
    checkEntriesShown(cancelled, whole, cancelAt, entries, &shown);
    if (QTest::currentTestFailed())
        return;

    writeEntries(u"teil.prj"_s, rows.mid(0, shown));
    const DeployRun part = deploy(dir.path(), u"1"_s, u"teil.prj"_s);
    QCOMPARE(part.exitCode, 0);
    QCOMPARE(cancelled.target, part.target);
}

void TestCliJobs::fullDiskAsOneAtATime_data()
{
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<QString>("diskSize");

    // Single files of 6,000 bytes and empty ones (which still fit) for rows
    // from, into einzeln/.
    const auto singles = [](const QString &dir, int from, int to, QStringList *rows) {
        for (int i = from; i < to; ++i) {
            const QString source = dir + u"/quelle/e%1.txt"_s.arg(i);
            writeFile(source, i % 4 == 3 ? QByteArray() : QByteArray(6000, char('a' + i % 26)));
            *rows << source + u";{main}/einzeln"_s;
        }
    };
    QTest::newRow("ein Baum füllt sie") << Situation([singles](const QString &dir) {
        QStringList rows;
        singles(dir, 0, 12, &rows);
        for (int d = 0; d < 4; ++d) {
            for (int f = 0; f < 16; ++f)
                writeFile(dir + u"/quelle/baum/v%1/d%2.txt"_s.arg(d).arg(f),
                          f % 5 == 4 ? QByteArray() : QByteArray(6000 + f, char('A' + d)));
        }
        rows << dir + u"/quelle/baum/*.*;{main}/baum;;IncludeSubDirs "_s;
        singles(dir, 12, 30, &rows);
        writeProject(dir + u"/projekt.prj"_s, dir + u"/ziel"_s, rows);
    }) << u"256k"_s;
    QTest::newRow("Einzeldateien füllen sie") << Situation([singles](const QString &dir) {
        QStringList rows;
        singles(dir, 0, 60, &rows);
        writeProject(dir + u"/projekt.prj"_s, dir + u"/ziel"_s, rows);
    }) << u"256k"_s;
    // Big files among small ones, in directories of 100: the disk fills
    // where the workers copy whole runs of a directory's files, and a run
    // goes on after its own copy found it full.
    QTest::newRow("ein großer Baum füllt sie mitten in einem Lauf")
        << Situation([](const QString &dir) {
               const int sizes[] = {0, 100, 6000, 13000, 100};
               for (int d = 0; d < 6; ++d) {
                   for (int f = 0; f < 100; ++f)
                       writeFile(dir + u"/quelle/baum/v%1/d%2.txt"_s.arg(d).arg(f),
                                 QByteArray(sizes[(d * 7 + f) % 5], char('a' + f % 26)));
               }
               writeProject(dir + u"/projekt.prj"_s, dir + u"/ziel"_s,
                            {dir + u"/quelle/baum/*.*;{main}/baum;;IncludeSubDirs "_s});
           })
        << u"2m"_s;
}

// A full disk fails the same files with the same words as one at a time,
// however many were in flight or written ahead when it filled.
void TestCliJobs::fullDiskAsOneAtATime()
{
    QFETCH(Situation, situation);
    QFETCH(QString, diskSize);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    situation(dir.path());

    const std::optional<DeployRun> one = deployOnSmallDisk(dir.path(), u"1"_s, diskSize);
    if (!one)
        QSKIP("this machine allows no tmpfs to be mounted in a namespace of its own");
    QCOMPARE(one->exitCode, 1);
    QVERIFY(one->err.contains("No space left on device"));
    QVERIFY(one->out.contains("Deploy mit Fehlern"));
    // Where the disk fills varies with the timing of the copies in flight:
    // a few runs, each the same as one at a time. From the second on, the
    // copy record of the one before knows the tree's files, which the new
    // mount no longer holds: they go in the runs a worker settles.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<DeployRun> many = deployOnSmallDisk(dir.path(), u"8"_s, diskSize);
        QVERIFY(many);
        QCOMPARE(many->exitCode, one->exitCode);
        QCOMPARE(many->out, one->out);
        QCOMPARE(many->err, one->err);
        QCOMPARE(many->report, one->report);
        QCOMPARE(many->target, one->target);
    }
}

// With RemoveStaleFiles, the list of what a run placed and of the
// directories it made (which the workers make ahead of their entries' turn)
// is that of one at a time; so is what the next run, with fewer entries,
// removes.
void TestCliJobs::staleFilesAsOneAtATime()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList rows;
    // d/f/g/ comes before d/f/: its turn makes d/f/ as well.
    for (const QString &directory :
         {u"a"_s, u"b"_s, u"b/unter"_s, u"c"_s, u"d"_s, u"d/f/g"_s, u"d/f"_s})
        for (int i = 0; i < 40; ++i) {
            const QString source = dir.filePath(u"quelle/%1/e%2.txt"_s.arg(directory).arg(i));
            writeFile(source, source.toUtf8());
            rows << source + u";{main}/"_s + directory;
        }
    const auto writeEntries = [&](QStringList tableRows) {
        std::reverse(tableRows.begin(), tableRows.end());
        QByteArray text = projectText(dir.filePath(u"ziel"_s), tableRows);
        text.replace("[Settings]\r\n", "[Settings]\r\nRemoveStaleFiles=1\r\n");
        writeFile(dir.filePath(u"projekt.prj"_s), text);
    };
    struct Runs
    {
        int exitCode[2] = {-1, -1};
        QByteArray out[2];
        QStringList target[2];
        QStringList state[2];
    };
    const auto runBoth = [&](const QString &jobs) {
        Runs runs;
        QDir(dir.filePath(u"ziel"_s)).removeRecursively();
        QDir(dir.filePath(u"state"_s)).removeRecursively();
        for (int run = 0; run < 2; ++run) {
            writeEntries(run == 0 ? rows : rows.mid(0, 40) + rows.mid(120));
            CliRun cli;
            cli.setEnvironment({u"XDG_CACHE_HOME=%1/cache-%2"_s.arg(dir.path(), jobs),
                                u"XDG_STATE_HOME=%1/state"_s.arg(dir.path())});
            if (cli.start({u"/P:projekt.prj"_s, u"/AUTO"_s, u"--jobs"_s, jobs}, dir.path()))
                runs.exitCode[run] = cli.finish(120000);
            runs.out[run] = cli.out;
            runs.target[run] = treeSnapshot(dir.filePath(u"ziel"_s), DirectoryTimes::Left);
            runs.state[run] =
                manifestPaths(dir.filePath(u"state"_s), dir.filePath(u"projekt.prj"_s));
        }
        return runs;
    };
    const Runs one = runBoth(u"1"_s);
    const Runs many = runBoth(u"8"_s);
    QVERIFY(!one.state[0].isEmpty());
    // The second run took away what the entries of b/ and b/unter/ had placed.
    QVERIFY(one.target[0].contains(u"/b/unter 40755"_s));
    QVERIFY(!one.target[1].contains(u"/b/unter 40755"_s));
    for (int run = 0; run < 2; ++run) {
        QCOMPARE(one.exitCode[run], 0);
        QCOMPARE(many.exitCode[run], 0);
        QCOMPARE(many.out[run], one.out[run]);
        QCOMPARE(many.target[run], one.target[run]);
        QCOMPARE(many.state[run], one.state[run]);
    }
}

// A deploy over a target whose copy record knows its files (they are settled
// in runs of a directory by the workers) with changes in the middle: changed,
// grown and unreadable sources, targets gone or made directories, new files
// in known directories. It tells and leaves what one at a time does.
void TestCliJobs::redeployAsOneAtATime()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(u"quelle/baum"_s);
    const QString target = dir.filePath(u"ziel/baum"_s);
    QStringList rows{root + u"/*.*;{main}/baum;;IncludeSubDirs "_s};
    for (int i = 0; i < 100; ++i)
        rows << dir.filePath(u"quelle/e%1.txt;{main}/einzeln"_s.arg(i));
    writeProject(dir.filePath(u"projekt.prj"_s), dir.filePath(u"ziel"_s), rows);

    DeployRun runs[2];
    for (const QString &jobs : {u"1"_s, u"8"_s}) {
        openUp(dir.path());
        QDir(dir.filePath(u"quelle"_s)).removeRecursively();
        writeTree(root, 5, 150);
        for (int i = 0; i < 100; ++i)
            writeFile(dir.filePath(u"quelle/e%1.txt"_s.arg(i)), QByteArray::number(i));
        setModificationTimes(dir.filePath(u"quelle"_s), 1700000000);
        QCOMPARE(deploy(dir.path(), jobs).exitCode, 0);
        // Changed later than the record's clock tick, so that it vouches.
        QTest::qWait(50);
        for (int f = 10; f < 15; ++f)
            writeFile(root + u"/v001/d%1.txt"_s.arg(f), "anders!");
        writeFile(root + u"/v001/d100.txt"_s, "gewachsen und länger");
        setMode(root + u"/v002/d7.txt"_s, 0);
        setMode(root + u"/v002/d70.txt"_s, 0);
        for (int f = 70; f < 73; ++f)
            QVERIFY(QFile::remove(target + u"/v003/d%1.txt"_s.arg(f)));
        QVERIFY(QFile::remove(target + u"/v003/d140.txt"_s));
        QVERIFY(QDir().mkpath(target + u"/v003/d140.txt/drin"_s));
        for (int f = 0; f < 90; ++f)
            writeFile(root + u"/v004/neu%1.txt"_s.arg(f), "neu");
        writeFile(dir.filePath(u"quelle/e50.txt"_s), "geändert");
        for (const QString &changed : {u"v001"_s, u"v004"_s})
            setModificationTimes(root + u'/' + changed, 1710000000);
        setModificationTimes(dir.filePath(u"quelle/e50.txt"_s), 1710000000);
        runs[jobs == u"8"_s] = deployOver(dir.path(), jobs);
    }
    openUp(dir.path());

    QCOMPARE(runs[0].exitCode, 1);
    QVERIFY(runs[0].err.contains("v002/d7.txt"));
    QVERIFY(runs[0].err.contains("v003/d140.txt"));
    QVERIFY(runs[0].target.size() > 900);
    QCOMPARE(runs[1].exitCode, runs[0].exitCode);
    QCOMPARE(runs[1].out, runs[0].out);
    QCOMPARE(runs[1].err, runs[0].err);
    QCOMPARE(runs[1].report, runs[0].report);
    QCOMPARE(runs[1].target, runs[0].target);
}

void TestCliJobs::leftoverNamedSourcesDeploy_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<bool>("tree"); // one tree entry, else an entry per file
    // The entries of the leftover-named files spell their directory "{main}/."
    QTest::addColumn<bool>("otherSpelling");
    for (const QString &jobs : {u"1"_s, u"8"_s}) {
        QTest::addRow("files, --jobs %s", qPrintable(jobs)) << jobs << false << false;
        QTest::addRow("files, a directory spelled two ways, --jobs %s", qPrintable(jobs))
            << jobs << false << true;
        QTest::addRow("tree, --jobs %s", qPrintable(jobs)) << jobs << true << false;
    }
}

// Sources named as the program names its temporary files deploy like any
// other, run after run, while a leftover of a killed run still goes: the
// first file written into a directory comes before the later ones are placed.
void TestCliJobs::leftoverNamedSourcesDeploy()
{
    QFETCH(QString, jobs);
    QFETCH(bool, tree);
    QFETCH(bool, otherSpelling);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(u"quelle"_s);
    const QStringList names{u"a.txt"_s, u".zielwerk-abc"_s, u"unter/b.txt"_s,
                            u"unter/.zielwerk-3f9zq0k1x8a2"_s};
    QStringList rows;
    if (tree)
        rows << source + u"/*.*;{main};;IncludeSubDirs "_s;
    for (const QString &name : names) {
        writeFile(source + u'/' + name, name.toUtf8());
        // A load puts the rows in the reverse order of the file.
        const QString subDirectory = name.section(u'/', 0, -2);
        const bool spelledOtherwise = otherSpelling && name.contains(u".zielwerk-"_s);
        if (!tree)
            rows.prepend(source + u'/' + name + u";{main}"_s +
                         (spelledOtherwise ? u"/."_s : QString()) +
                         (subDirectory.isEmpty() ? QString() : u'/' + subDirectory));
    }
    writeProject(dir.filePath(u"projekt.prj"_s), dir.filePath(u"ziel"_s), rows);
    const QString leftover = dir.filePath(u"ziel/unter/.zielwerk-k1l2l3"_s);

    for (int run = 0; run < 3; ++run) {
        // Each run writes into both directories, so each looks for leftovers.
        for (const QString &name : {u"a.txt"_s, u"unter/b.txt"_s})
            writeFile(source + u'/' + name, name.toUtf8() + QByteArray::number(run));
        if (run == 1)
            writeFile(leftover, "halbe Kopie");
        const DeployRun deployed =
            run == 0 ? deploy(dir.path(), jobs) : deployOver(dir.path(), jobs);
        QCOMPARE(deployed.exitCode, 0);
        QCOMPARE(deployed.target, treeSnapshot(source, DirectoryTimes::Left));
        QStringList written;
        const QJsonArray files =
            QJsonDocument::fromJson(deployed.report).object().value(u"files"_s).toArray();
        for (const QJsonValue &file : files)
            written << QDir::cleanPath(file.toObject().value(u"target"_s).toString())
                           .mid(dir.path().size() + 6);
        written.sort();
        // Unchanged, the leftover-named sources count as equal: written once.
        const QStringList expected = run == 0 ? names : QStringList{u"a.txt"_s, u"unter/b.txt"_s};
        QCOMPARE(written, sorted(expected));
    }
}

QTEST_GUILESS_MAIN(TestCliJobs)
#include "tst_clijobs.moc"
