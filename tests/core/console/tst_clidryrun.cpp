// zielwerk-cli /AUTO --dry-run through the real binary: what it lists, that
// it writes nothing and starts nothing, and that its checks fail as a
// deploy's do.
#include "CliRun.h"
#include "FileAttributes.h"
#include "OutputLines.h"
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

#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Puts files in a situation before a dry run and a deploy, in directory.
using Situation = std::function<void(const QString &directory)>;
// Makes the std::function a type QVariant can hold, which addColumn<Situation> and
// QFETCH(Situation, ...) rely on. The macro specialises a Qt template and so has to stay outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(Situation)

namespace {

const QString adjustedVerdict =
    u"Ziel mit gleichem Inhalt, nur Rechte oder Zeit würden angepasst"_s;

// Wraps the system's own error text: "Is a directory" gives "Das Kopieren würde fehlschlagen (Is a
// directory)." The closing full stop belongs to the verdict, since verdicts are compared as whole
// strings.
QString failingVerdict(const char *reason)
{
    return u"Das Kopieren würde fehlschlagen (%1)."_s.arg(QString::fromUtf8(reason));
}

// A copy of source at target with the source's bits and time, as a deploy
// leaves it.
void copyAsDeployed(const QString &source, const QString &target)
{
    // QFile::copy neither makes directories nor replaces an existing file, so the target's
    // directory has to be made first and the target must not exist yet.
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    QVERIFY(QFile::copy(source, target));
    const struct stat st = lstatOf(source);
    // The mask drops the file type and keeps the nine permission bits: 0100644 becomes 0644. Bits
    // and time must both match the source, or the target would count as one to be adjusted rather
    // than as equal.
    setMode(target, st.st_mode & 0777);
    setTime(target, st.st_mtim);
}

// Lets QTemporaryDir remove what a case closed.
void openUp(const QString &directory)
{
    QDirIterator it(directory, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    // Removing an entry needs write and search permission on the directory that holds it, not on
    // the entry itself. So only directories are opened, and files left at mode 0 stay as they are.
    setMode(directory, 0700);
    while (it.hasNext())
        setMode(it.next(), 0700);
}

// The verdict of each file line of a dry run: what follows its two paths.
QStringList verdictsOf(const QByteArray &output)
{
    QStringList verdicts;
    for (const QString &line : linesOf(output)) {
        // Four blanks and a quote pick out the file lines; the FileVersion line is indented as
        // well but has no quote there. From the line    "/q/a.txt" nach "/z/a.txt": Ziel neu
        // the last quote, colon and blank are found and those three characters skipped, which
        // leaves "Ziel neu". Searching from the end keeps a path with the same three characters
        // from cutting the line too early.
        if (line.startsWith(u"    \"") && line.contains(u"\" nach \""))
            verdicts << line.mid(line.lastIndexOf(u"\": "_s) + 3);
    }
    return verdicts;
}

// The size of the sparse source of keptTargetIsWhatACopyLeaves: 8 MiB with
// 4 KiB of data at 1 MiB.
constexpr qint64 sparseSize = qint64(8) << 20;

// Bytes of the file that the file system has really allocated.
qint64 allocated(const QString &path)
{
    // st_blocks counts units of 512 bytes whatever the block size of the file system. Holes take
    // no blocks, so a sparse file of 8 MiB can report a few KiB here while its st_size is still
    // 8388608.
    return qint64(lstatOf(path).st_blocks) * 512;
}

// The ids of nobody and nogroup; -1 where this machine has no such names.
uid_t nobodyUser()
{
    const passwd *user = ::getpwnam("nobody");
    // To chown, -1 means "leave the owner as it is". A case that used it would change nothing and
    // still go on, so keptTargetIsWhatACopyLeaves skips when either id is -1.
    return user ? user->pw_uid : uid_t(-1);
}

gid_t nogroupGroup()
{
    const group *found = ::getgrnam("nogroup");
    return found ? found->gr_gid : gid_t(-1);
}

} // namespace

// The tree in m_dir is built once by initTestCase and shared by the listing, the failing checks
// and the stale files, each of which adds files of its own there. The two tests that compare a dry
// run with a deploy case by case work in a fresh temporary directory per row, because their
// deploys change the target.
class TestCliDryRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsWithoutWritingOrStarting();
    void checksFailAsInADeploy_data();
    void checksFailAsInADeploy();
    void dryRunTellsWhatTheDeployDoes_data();
    void dryRunTellsWhatTheDeployDoes();
    void staleFilesInTheReport();
    void keptTargetIsWhatACopyLeaves_data();
    void keptTargetIsWhatACopyLeaves();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// Builds the tree whose names, sizes and states listsWithoutWritingOrStarting spells out. A change
// to a file's content here changes the byte counts expected there, and a file added to Quelle/
// adds a line to the listing and a number to its summary.
void TestCliDryRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeFile(path(u"Quelle/neu.txt"_s), "neu");
    writeFile(path(u"Quelle/anders.txt"_s), "Inhalt der Quelle");
    writeFile(path(u"Quelle/gleich.txt"_s), "gleich");
    writeFile(path(u"Quelle/unter/tief.txt"_s), "tief");
    writeFile(path(u"Quelle/einzeln.dat"_s), "einzeln");
    // In the target: one file with other content, one that a copy already
    // made (content, bits and time as the source's).
    writeFile(path(u"Ziel/baum/anders.txt"_s), "Inhalt vom letzten Mal");
    // QFile::copy makes no directories, so this needs the Ziel/baum that the file before it
    // brought into being. It carries over content and permissions but not the time, which is set
    // below.
    QVERIFY(QFile::copy(path(u"Quelle/gleich.txt"_s), path(u"Ziel/baum/gleich.txt"_s)));
    struct stat original;
    QVERIFY(::stat(QFile::encodeName(path(u"Quelle/gleich.txt"_s)).constData(), &original) == 0);
    // utimensat takes the access time first and the modification time second. Both are passed on
    // with their nanoseconds; a target whose time differs would be listed as one to be adjusted
    // and not as "Ziel bereits gleich".
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path(u"Ziel/baum/gleich.txt"_s)).constData(),
                        times, 0) == 0);

    // Programs that leave a mark when they run: the dry run must start none.
    for (const QString &name : {u"erfasst.sh"_s, u"gestartet.sh"_s, u"aus.sh"_s})
        writeFile(path(u"bin/"_s + name), "#!/bin/sh\ntouch \"$0.lief\"\n", true);
}

void TestCliDryRun::listsWithoutWritingOrStarting()
{
    const QString source = path(u"Quelle"_s);
    const QString target = path(u"Ziel"_s);
    const QString bin = path(u"bin"_s);
    // full32.exe is the project's reference file and sets the expected version, 2.5.0.17.
    // commas64.exe carries 1, 2, 3, 4, so the row with CheckFileVersion is sure to differ.
    const QString fixtures = fixturesDirectory();
    // A load puts the rows in the reverse order of the file.
    writeProject(path(u"probe.prj"_s), target,
                 {fixtures + u"/commas64.exe;{main}/programme;;CheckFileVersion "_s,
                  source + u"/fehlt.txt;{main}"_s, source + u"/einzeln.dat;{main};umbenannt.dat"_s,
                  source + u"/*.*;{main}/baum;;IncludeSubDirs "_s},
                 {u"1;%1/erfasst.sh;-v \"mit Blank\";{main};CaptureOutput "_s.arg(bin),
                  u"2;%1/gestartet.sh;;;"_s.arg(bin), u"3;%1/aus.sh;x;;Deactivated "_s.arg(bin),
                  u"4;%1/fehlt.sh;;;"_s.arg(bin)},
                 fixtures + u"/full32.exe"_s);
    // Taken after the project file is written and before the program runs, so that whatever the
    // run adds, changes or removes shows up in the comparison at the end.
    const QStringList before = treeSnapshot(m_dir.path());

    const QString reportPath = path(u"bericht.json"_s);
    // A missing source, a version that differs and a missing program: a
    // deploy would fail, and the dry run says so in its exit code.
    const CliRun::Result cli = CliRun::run(
        {u"/P:probe.prj"_s, u"/AUTO"_s, u"--dry-run"_s, u"--report"_s, reportPath}, m_dir.path());
    QCOMPARE(cli.exitCode, 1);
    // What a dry run predicts to fail is part of its listing on standard output, so standard error
    // stays empty although the exit code is 1. Checks that fail before the listing do write there,
    // as checksFailAsInADeploy expects.
    QCOMPARE(cli.err, QByteArray());

    // Filled by one arg call with three strings, which replaces all places in a single pass: a
    // "%2" inside a path would not be taken for a place to fill.
    const QString file = u"    \"%1\" nach \"%2\": %3"_s;
    const QString exe = fixtures + u"/commas64.exe"_s;
    // The whole output in order: checks, entries with their files, operations, summary. The
    // missing fehlt.txt passes the checks and fails only at its copy. Five files are new:
    // einzeln.dat, neu.txt and tief.txt in the tree, umbenannt.dat and commas64.exe. One is
    // changed (anders.txt), one equal (gleich.txt), one fails (fehlt.txt). commas64.exe counts
    // both as new and as a differing FileVersion.
    const QStringList expected{
        u"Starte deploy..."_s,
        u"Probelauf: Es wird nichts kopiert und kein Vorgang gestartet."_s,
        u"Prüfe Zielverzeichnisse..."_s,
        u"Prüfe Zielverzeichnis \"main\": OK"_s,
        u"Prüfe Dateien..."_s,
        u"Prüfe Eintrag \"%1/*.*\" : OK"_s.arg(source),
        u"Prüfe Dateiziel \"%1/baum\" : OK"_s.arg(target),
        u"Prüfe Eintrag \"%1/einzeln.dat\" : OK"_s.arg(source),
        u"Prüfe Dateiziel \"%1\" : OK"_s.arg(target),
        u"Prüfe Eintrag \"%1/fehlt.txt\" : OK"_s.arg(source),
        u"Prüfe Dateiziel \"%1\" : OK"_s.arg(target),
        u"Prüfe Eintrag \"%1\" : OK"_s.arg(exe),
        u"Prüfe Dateiziel \"%1/programme\" : OK"_s.arg(target),
        u"Würde kopieren (1/4): von: \"%1/*.*\" nach: \"%2/baum/*.*\""_s.arg(source, target),
        file.arg(source + u"/anders.txt"_s, target + u"/baum/anders.txt"_s,
                 u"Ziel würde geändert"_s),
        file.arg(source + u"/einzeln.dat"_s, target + u"/baum/einzeln.dat"_s, u"Ziel neu"_s),
        file.arg(source + u"/gleich.txt"_s, target + u"/baum/gleich.txt"_s,
                 u"Ziel bereits gleich"_s),
        file.arg(source + u"/neu.txt"_s, target + u"/baum/neu.txt"_s, u"Ziel neu"_s),
        file.arg(source + u"/unter/tief.txt"_s, target + u"/baum/unter/tief.txt"_s, u"Ziel neu"_s),
        u"Würde kopieren (2/4): von: \"%1/einzeln.dat\" nach: \"%2/umbenannt.dat\""_s.arg(source,
                                                                                          target),
        file.arg(source + u"/einzeln.dat"_s, target + u"/umbenannt.dat"_s, u"Ziel neu"_s),
        u"Würde kopieren (3/4): von: \"%1/fehlt.txt\" nach: \"%2/fehlt.txt\""_s.arg(source, target),
        file.arg(source + u"/fehlt.txt"_s, target + u"/fehlt.txt"_s,
                 u"Das Kopieren würde fehlschlagen (No such file or directory)."_s),
        u"Würde kopieren (4/4): von: \"%1\" nach: \"%2/programme/commas64.exe\""_s.arg(exe, target),
        u"    FileVersion (1, 2, 3, 4) von \"%1\" stimmt nicht mit der Soll-FileVersion "
        "(2.5.0.17) überein."_s.arg(exe),
        file.arg(exe, target + u"/programme/commas64.exe"_s, u"Ziel neu"_s),
        u"Vorgänge nach dem Kopieren:"_s,
        u"Vorgang (1) würde ausgeführt, Ausgabe im Statusbericht: \"%1/erfasst.sh -v \"mit "
        "Blank\"\" im Verzeichnis \"%2\""_s.arg(bin, target),
        u"Vorgang (2) würde gestartet und abgewartet: \"%1/gestartet.sh \" im Verzeichnis "
        "\"%1/\""_s.arg(bin),
        u"Vorgang (3) ist deaktiviert und würde übersprungen: \"%1/aus.sh x\""_s.arg(bin),
        u"Vorgang (4): Datei \"%1/fehlt.sh\" wurde nicht gefunden, der Vorgang würde "
        "fehlschlagen."_s.arg(bin),
        u"Probelauf beendet. Dateien neu: 5, zu ändern: 1, anzupassen: 0, bereits gleich: 1, mit "
        "Fehler: 1; abweichende FileVersion: 1; Vorgänge auszuführen: 2, deaktiviert: 1, nicht "
        "gefunden: 1, nicht startbar: 0. Es wurde nichts geschrieben und nichts gestartet."_s};
    QCOMPARE(linesOf(cli.out), expected);

    // The report counts what would be copied (new or changed), what is equal
    // and what would fail; no operation has an exit code.
    const QJsonObject report = QJsonDocument::fromJson(readAll(reportPath)).object();
    QCOMPARE(report.value(u"dryRun"_s).toBool(), true);
    QCOMPARE(report.value(u"result"_s).toString(), u"failure"_s);
    // The default of -1 keeps a missing or non-numeric field apart from a real exit code.
    QCOMPARE(report.value(u"exitCode"_s).toInt(-1), 1);
    const QJsonArray entries = report.value(u"entries"_s).toArray();
    QCOMPARE(entries.size(), 4);
    const auto counts = [&entries](int i) {
        const QJsonObject entry = entries.at(i).toObject();
        return QList<qint64>{
            entry.value(u"copied"_s).toInteger(), entry.value(u"copiedBytes"_s).toInteger(),
            entry.value(u"equal"_s).toInteger(), entry.value(u"equalBytes"_s).toInteger(),
            entry.value(u"failed"_s).toInteger()};
    };
    // Entry 0 is the tree: anders.txt with 17 bytes, einzeln.dat with 7, neu.txt with 3 and
    // tief.txt with 4 make four files to copy, and gleich.txt with its 6 bytes is the equal one.
    // Entry 2 is fehlt.txt, which counts as one failure and no bytes.
    QCOMPARE(counts(0), (QList<qint64>{4, 17 + 7 + 3 + 4, 1, 6, 0}));
    QCOMPARE(counts(2), (QList<qint64>{0, 0, 0, 0, 1}));
    QStringList modes;
    for (const QJsonValue &operation : report.value(u"postRuns"_s).toArray()) {
        modes << operation.toObject().value(u"mode"_s).toString();
        // isNull holds for a JSON null only, not for a missing field, which reads as undefined. So
        // the report has to name the exit code and leave it null.
        QVERIFY(operation.toObject().value(u"exitCode"_s).isNull());
    }
    QCOMPARE(modes, (QStringList{u"captured"_s, u"launched"_s, u"deactivated"_s, u"missing"_s}));
    // Compared as a JSON value because toBool() would turn a missing field into false and let it
    // pass.
    QCOMPARE(report.value(u"versionTests"_s).toArray().at(0).toObject().value(u"passed"_s),
             QJsonValue(false));

    // Nothing written, nothing started: the tree is as it was, but for the
    // report that was asked for.
    QVERIFY(QFile::remove(reportPath));
    QCOMPARE(treeSnapshot(m_dir.path()), before);
}

void TestCliDryRun::checksFailAsInADeploy_data()
{
    // The column holds the contents of a project file. Each row breaks another check: an Nr that
    // is no number, a destination constant that is not defined, and a reference file that does not
    // exist. All three name "nie" as the target, which must not exist afterwards.
    QTest::addColumn<QByteArray>("project");
    const QString target = path(u"nie"_s);
    const QString entry = path(u"Quelle/neu.txt;{main}"_s);
    QTest::newRow("refused Nr row")
        << projectText(target, {entry}, {u"x;%1/erfasst.sh;;;"_s.arg(path(u"bin"_s))});
    QTest::newRow("unresolved destination") << projectText(target, {path(u"a.txt;{nirgends}"_s)});
    QTest::newRow("reference file missing")
        << projectText(target, {entry}, {}, path(u"fehlt.exe"_s));
}

// Same lines (after the dry run's own first line), same boxes, same exit code.
void TestCliDryRun::checksFailAsInADeploy()
{
    QFETCH(QByteArray, project);
    QVERIFY(writeAll(path(u"kaputt.prj"_s), project));

    const CliRun::Result deploy = CliRun::run({u"/P:kaputt.prj"_s, u"/AUTO"_s}, m_dir.path());
    QCOMPARE(deploy.exitCode, 1);
    const CliRun::Result dryRun =
        CliRun::run({u"/P:kaputt.prj"_s, u"/AUTO"_s, u"--dry-run"_s}, m_dir.path());
    QCOMPARE(dryRun.exitCode, 1);

    // The expected lines are not written out but derived from the deploy, so a change of wording
    // in a check needs no change here as long as both modes share it.
    QStringList expected = linesOf(deploy.out);
    const qsizetype start = expected.indexOf(u"Starte deploy..."_s);
    // Without this, a missing start line would give -1 and the insertion below would put the extra
    // line at the very top.
    QVERIFY(start >= 0);
    expected.insert(start + 1, u"Probelauf: Es wird nichts kopiert und kein Vorgang gestartet."_s);
    QCOMPARE(linesOf(dryRun.out), expected);
    // Two empty outputs would be equal too; this makes sure that the comparison after it has
    // something to compare.
    QVERIFY(!deploy.err.isEmpty());
    QCOMPARE(dryRun.err, deploy.err);
    QVERIFY(!QFileInfo::exists(path(u"nie"_s)));
}

void TestCliDryRun::dryRunTellsWhatTheDeployDoes_data()
{
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<QString>("entry");   // the file row; %1 is the case's directory
    QTest::addColumn<QString>("postRun"); // a post-copy row, if any
    // One verdict per file line, in the order of the listing; the tree rows give two.
    QTest::addColumn<QStringList>("verdicts");
    QTest::addColumn<int>("exitCode");

    const QString single = u"%1/quelle/a.txt;{main}"_s;
    const QString tree = u"%1/quelle/baum/*.*;{main}/baum;;IncludeSubDirs "_s;
    const auto nothing = [](const QString &) {};
    const auto target = [](const QString &d) { return d + u"/ziel/a.txt"_s; };
    QTest::newRow("new target") << Situation(nothing) << single << QString()
                                << QStringList{u"Ziel neu"_s} << 0;
    QTest::newRow("other content")
        << Situation([&](const QString &d) { writeFile(target(d), "alt"); }) << single << QString()
        << QStringList{u"Ziel würde geändert"_s} << 0;
    QTest::newRow("equal") << Situation([&](const QString &d) {
        copyAsDeployed(d + u"/quelle/a.txt"_s, target(d));
    }) << single << QString()
                           << QStringList{u"Ziel bereits gleich"_s} << 0;
    QTest::newRow("only the time differs (touch)") << Situation([&](const QString &d) {
        copyAsDeployed(d + u"/quelle/a.txt"_s, target(d));
        // A fixed time in the past, sure to differ from that of a source written moments before.
        // Content and bits stay equal, so the time alone decides the verdict.
        setTime(target(d), {1000000000, 0});
    }) << single << QString() << QStringList{adjustedVerdict}
                                                   << 0;
    QTest::newRow("only the bits differ (chmod)") << Situation([&](const QString &d) {
        copyAsDeployed(d + u"/quelle/a.txt"_s, target(d));
        setMode(target(d), 0600);
    }) << single << QString() << QStringList{adjustedVerdict}
                                                  << 0;
    QTest::newRow("target is a directory")
        << Situation([&](const QString &d) { QVERIFY(QDir().mkpath(target(d))); }) << single
        << QString() << QStringList{failingVerdict("Is a directory")} << 1;
    QTest::newRow("parent of the target is a file")
        << Situation([](const QString &d) { writeFile(d + u"/ziel/unter"_s, "Datei"); })
        << u"%1/quelle/a.txt;{main}/unter"_s << QString()
        << QStringList{failingVerdict("Not a directory")} << 1;
    QTest::newRow("source missing")
        << Situation(nothing) << u"%1/quelle/fehlt.txt;{main}"_s << QString()
        << QStringList{failingVerdict("No such file or directory")} << 1;
    QTest::newRow("source not readable")
        << Situation([](const QString &d) { setMode(d + u"/quelle/a.txt"_s, 0); }) << single
        << QString() << QStringList{failingVerdict("Permission denied")} << 1;
    QTest::newRow("target directory not writable") << Situation([](const QString &d) {
        QVERIFY(QDir().mkpath(d + u"/ziel"_s));
        setMode(d + u"/ziel"_s, 0555);
    }) << single << QString() << QStringList{failingVerdict("Permission denied")}
                                                   << 1;
    // Content, bits and time all match, yet the expected verdict is a failure: a target directory
    // that cannot be written to outweighs an equal file, in the dry run and in the deploy alike.
    QTest::newRow("equal target in a directory not writable") << Situation([&](const QString &d) {
        copyAsDeployed(d + u"/quelle/a.txt"_s, target(d));
        setMode(d + u"/ziel"_s, 0555);
    }) << single << QString() << QStringList{failingVerdict("Permission denied")}
                                                              << 1;
    // The reason is that of a missing path, not "Permission denied": neu/tief cannot be made below
    // a ziel with mode 0555, and the failure reported for the file is that its directory does not
    // exist.
    QTest::newRow("missing directory below one not writable")
        << Situation([](const QString &d) {
               QVERIFY(QDir().mkpath(d + u"/ziel"_s));
               setMode(d + u"/ziel"_s, 0555);
           })
        << u"%1/quelle/a.txt;{main}/neu/tief"_s << QString()
        << QStringList{failingVerdict("No such file or directory")} << 1;
    // eins.txt lies directly in baum/ and is still listed as new; only zwei.txt, whose directory
    // unter/ is blocked by a file, fails. One failing file does not end the tree.
    QTest::newRow("tree: a file where a sub-directory goes")
        << Situation([](const QString &d) { writeFile(d + u"/ziel/baum/unter"_s, "Datei"); })
        << tree << QString() << QStringList{u"Ziel neu"_s, failingVerdict("Not a directory")} << 1;
    // The copy itself succeeds, as the verdict shows, so the exit code of 1 comes from the
    // operation alone. The same goes for the row with the missing working directory.
    QTest::newRow("captured program without execute bit")
        << Situation([](const QString &d) { writeFile(d + u"/bin/ohne-x.sh"_s, "#!/bin/sh\n"); })
        << single << u"1;%1/bin/ohne-x.sh;;;CaptureOutput "_s << QStringList{u"Ziel neu"_s} << 1;
    QTest::newRow("working directory missing") << Situation([](const QString &d) {
        writeFile(d + u"/bin/mit-x.sh"_s, "#!/bin/sh\n", true);
    }) << single << u"1;%1/bin/mit-x.sh;;%1/fehlt;CaptureOutput "_s
                                               << QStringList{u"Ziel neu"_s} << 1;
}

// A dry run, then a deploy: file by file the same action, bytes and error in
// both reports, the same counts, the same exit code.
void TestCliDryRun::dryRunTellsWhatTheDeployDoes()
{
    // Permission bits do not stop root, so the rows with mode 0 or 0555 would copy without an
    // error. It comes before the temporary directory is made, so that the files belong to the user
    // the program then runs as.
    RUN_AS_NOBODY_WHEN_ROOT();
    QFETCH(Situation, situation);
    QFETCH(QString, entry);
    QFETCH(QString, postRun);
    QFETCH(QStringList, verdicts);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    const QString d = dir.path();
    writeFile(d + u"/quelle/a.txt"_s, "Inhalt A");
    writeFile(d + u"/quelle/baum/eins.txt"_s, "eins");
    writeFile(d + u"/quelle/baum/unter/zwei.txt"_s, "zwei");
    // Runs once the sources exist, because several situations copy or close quelle/a.txt, and
    // before either run, so that both start from the same state.
    situation(d);
    // arg fills every %1 of a row; the one with the missing working directory has two, for the
    // program and for the directory.
    writeProject(d + u"/p.prj"_s, d + u"/ziel"_s, {entry.arg(d)},
                 postRun.isEmpty() ? QStringList() : QStringList{postRun.arg(d)});

    // The dry run has to come first: a deploy before it would leave the targets equal and take
    // away what is to be predicted. That the deploy then meets the same situation also depends on
    // the dry run writing nothing to ziel/.
    const CliRun::Result dryRun =
        CliRun::run({u"/P:p.prj"_s, u"/AUTO"_s, u"--dry-run"_s, u"--report"_s, u"probe.json"_s}, d);
    QCOMPARE(verdictsOf(dryRun.out), verdicts);
    QCOMPARE(dryRun.exitCode, exitCode);
    const CliRun::Result deploy =
        CliRun::run({u"/P:p.prj"_s, u"/AUTO"_s, u"--report"_s, u"echt.json"_s}, d);
    QCOMPARE(deploy.exitCode, exitCode);

    const QJsonObject predicted = QJsonDocument::fromJson(readAll(d + u"/probe.json"_s)).object();
    const QJsonObject done = QJsonDocument::fromJson(readAll(d + u"/echt.json"_s)).object();
    // The reports are compared field by field and not as a whole, since they differ by design, for
    // instance in "dryRun".
    QCOMPARE(predicted.value(u"files"_s).toArray(), done.value(u"files"_s).toArray());
    QCOMPARE(predicted.value(u"entries"_s).toArray(), done.value(u"entries"_s).toArray());
    QCOMPARE(predicted.value(u"result"_s), done.value(u"result"_s));
    QCOMPARE(predicted.value(u"exitCode"_s).toInt(-1), exitCode);
    // Only files found equal are left out of the list.
    QCOMPARE(done.value(u"files"_s).toArray().size(),
             verdicts.size() - verdicts.count(u"Ziel bereits gleich"_s));
    openUp(d);
}

// The dry run's report names the stale files the real run then removes, and
// those both keep as changed.
void TestCliDryRun::staleFilesInTheReport()
{
    const QString source = path(u"veraltet/Quelle"_s);
    const QString target = path(u"veraltet/Ziel"_s);
    for (const QString &name : {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s})
        writeFile(source + u'/' + name, name.toUtf8());
    const auto writeProjectWith = [&](const QStringList &names) {
        QStringList rows;
        for (const QString &name : names)
            rows << source + u'/' + name + u";{main}"_s;
        QByteArray text = projectText(target, rows);
        // Switches the removal on by adding a line after the key of the reference file. The
        // pattern includes the line end right after the equals sign, so it matches only while
        // projectText is called without a reference file; otherwise the text would stay unchanged
        // and nothing would be removed.
        text.replace("FileVersionCheckSourceFile=\r\n",
                     "FileVersionCheckSourceFile=\r\nRemoveStaleFiles=1\r\n");
        writeFile(path(u"veraltet/projekt.prj"_s), text);
    };
    const auto run = [&](const QStringList &options) {
        const CliRun::Result cli = CliRun::run(
            QStringList{u"/P:projekt.prj"_s, u"/AUTO"_s} + options, path(u"veraltet"_s));
        QCOMPARE(cli.exitCode, 0);
    };
    const auto list = [&](const QString &report, const QString &field) {
        return QJsonDocument::fromJson(readAll(report))
            .object()
            .value(field)
            .toVariant()
            .toStringList();
    };

    // The first deploy places all three files. Then c.txt is edited in the target and the project
    // is cut down to a.txt, so b.txt and c.txt are both stale: b.txt is as it was placed and may
    // go, c.txt has been changed and must stay.
    writeProjectWith({u"a.txt"_s, u"b.txt"_s, u"c.txt"_s});
    run({});
    writeFile(target + u"/c.txt"_s, "von Hand geändert");
    writeProjectWith({u"a.txt"_s});
    const QString dryReport = path(u"veraltet/probe.json"_s);
    const QString realReport = path(u"veraltet/echt.json"_s);
    run({u"--dry-run"_s, u"--report"_s, dryReport});
    // Has to be checked between the two runs, since the real one removes the file. It shows that
    // the dry run only named it.
    QVERIFY(QFileInfo::exists(target + u"/b.txt"_s));
    run({u"--report"_s, realReport});

    for (const QString &report : {dryReport, realReport}) {
        QCOMPARE(list(report, u"removed"_s), QStringList{target + u"/b.txt"_s});
        QCOMPARE(list(report, u"keptChanged"_s), QStringList{target + u"/c.txt"_s});
    }
    QVERIFY(!QFileInfo::exists(target + u"/b.txt"_s));
    QCOMPARE(readAll(target + u"/c.txt"_s), "von Hand geändert");
    QCOMPARE(readAll(target + u"/a.txt"_s), "a.txt");
}

void TestCliDryRun::keptTargetIsWhatACopyLeaves_data()
{
    QTest::addColumn<Situation>("situation"); // made after a first deploy
    QTest::addColumn<bool>("asRoot");         // the case needs root
    QTest::addColumn<bool>("compareAll");
    QTest::addColumn<uint>("group"); // the target's group after the next deploy

    // Captured by value in the situations below, because they are called only after this method
    // has returned.
    const auto target = [](const QString &d) { return d + u"/ziel/a.bin"_s; };
    const Situation dense = [target](const QString &d) {
        // The same bytes, zeros written where the source has its holes.
        const QByteArray contents = readAll(d + u"/quelle/a.bin"_s);
        // Read before the file is rewritten, so that the old time can be put back. Size, content
        // and time then match the source, and only the allocated blocks tell the two apart.
        const struct stat st = lstatOf(target(d));
        writeFile(target(d), contents);
        setTime(target(d), st.st_mtim);
        QVERIFY(allocated(target(d)) >= sparseSize);
    };
    // Still sparse, but one hole of the source filled with zeros.
    const Situation fewerHoles = [target](const QString &d) {
        const struct stat st = lstatOf(target(d));
        QFile file(target(d));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(qint64(4) << 20));
        // Fills 4 MiB to 5 MiB, which lies in a hole of the source. A hole reads as zeros, so the
        // content stays the same while 1 MiB more is allocated: above the 4 KiB of the source, but
        // well below the full 8 MiB.
        QCOMPARE(file.write(QByteArray(1 << 20, '\0')), qint64(1) << 20);
        // Closing writes out what is still buffered, and that would move the modification time
        // again if it came after setTime.
        file.close();
        setTime(target(d), st.st_mtim);
        QVERIFY(allocated(target(d)) >= qint64(1) << 20);
        QVERIFY(allocated(target(d)) < sparseSize);
    };
    const Situation foreignOwner = [target](const QString &d) {
        QCOMPARE(::chown(QFile::encodeName(target(d)).constData(), nobodyUser(), nogroupGroup()),
                 0);
    };
    // Left as it is, the target is one the copy record vouches for.
    const Situation groupDirectory = [](const QString &d) {
        const QByteArray directory = QFile::encodeName(d + u"/ziel"_s);
        QCOMPARE(::chown(directory.constData(), uid_t(-1), nogroupGroup()), 0);
        // With the set-group-ID bit, files made in the directory take its group. A target written
        // anew would belong to nogroup, while the existing one still has the group of the first
        // deploy; hence nogroup is the group these rows expect.
        QCOMPARE(::chmod(directory.constData(), 02755), 0);
    };
    // Each situation runs twice, without and with --compare-all, so that the outcome is the same
    // whether the target is judged by the copy record or by comparing.
    for (const bool compareAll : {false, true}) {
        const char *how = compareAll ? "compared" : "recorded";
        QTest::addRow("dense target of a sparse source, %s", how)
            << dense << false << compareAll << uint(::getegid());
        QTest::addRow("target with fewer holes than its source, %s", how)
            << fewerHoles << false << compareAll << uint(::getegid());
        QTest::addRow("owned by nobody:nogroup, %s", how)
            << foreignOwner << true << compareAll << uint(::getegid());
        QTest::addRow("group not that of a set-group-ID directory, %s", how)
            << groupDirectory << true << compareAll << uint(nogroupGroup());
    }
}

// A target that holds the source's bytes but not as a copy would leave it
// (without the source's holes, or, for root, not owned as a new file) is
// written anew, and the dry run says so; a copy so made is kept the next time.
void TestCliDryRun::keptTargetIsWhatACopyLeaves()
{
    QFETCH(Situation, situation);
    QFETCH(bool, asRoot);
    QFETCH(bool, compareAll);
    QFETCH(uint, group);
    if (asRoot && ::geteuid() != 0)
        QSKIP("only root can give a file another owner");
    if (asRoot && (nobodyUser() == uid_t(-1) || nogroupGroup() == gid_t(-1)))
        QSKIP("this machine has no user nobody or no group nogroup");

    QTemporaryDir dir;
    const QString d = dir.path();
    const QString source = d + u"/quelle/a.bin"_s;
    const QString target = d + u"/ziel/a.bin"_s;
    {
        QFile file(source);
        QVERIFY(QDir().mkpath(d + u"/quelle"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file first leaves it as one hole; the 4096 bytes written at 1 MiB are then
        // its only data. The block around it closes the file, so that everything is written before
        // the allocation is measured.
        QVERIFY(file.resize(sparseSize));
        QVERIFY(file.seek(qint64(1) << 20));
        QCOMPARE(file.write(QByteArray(4096, 'A')), 4096);
    }
    // 64 KiB leaves room for file systems with blocks larger than the 4 KiB of data, yet is far
    // from the 8 MiB a file without holes would take.
    if (allocated(source) > 64 * 1024)
        QSKIP("the file system here keeps no holes");
    writeProject(d + u"/p.prj"_s, d + u"/ziel"_s, {source + u";{main}"_s});
    const auto run = [&d, compareAll](const QStringList &options) {
        CliRun cli;
        // A cache inside the case's own directory: what one run stores is there for the later runs
        // of the same row, while rows neither see each other's nor the user's.
        cli.setEnvironment({u"XDG_CACHE_HOME=%1/cache"_s.arg(d)});
        CliRun::Result result;
        QStringList arguments{u"/P:p.prj"_s, u"/AUTO"_s, u"--report"_s, u"bericht.json"_s};
        if (compareAll)
            arguments << u"--compare-all"_s;
        if (cli.start(arguments + options, d))
            result.exitCode = cli.finish();
        result.out = cli.out;
        result.err = cli.err;
        return result;
    };
    // Reads the report of the latest run, since every run writes the same bericht.json. A missing
    // field gives -1 and so cannot pass for an expected 0.
    const auto counts = [&d] {
        const QJsonObject entry = QJsonDocument::fromJson(readAll(d + u"/bericht.json"_s))
                                      .object()
                                      .value(u"entries"_s)
                                      .toArray()
                                      .at(0)
                                      .toObject();
        return QList<qint64>{entry.value(u"copied"_s).toInteger(-1),
                             entry.value(u"equal"_s).toInteger(-1)};
    };
    QCOMPARE(run({}).exitCode, 0);
    // Needs the target of the first deploy, which it alters in place. The dry run after it must
    // predict one changed file, and the deploy must then copy one and find none equal.
    situation(d);

    const CliRun::Result dryRun = run({u"--dry-run"_s});
    QCOMPARE(dryRun.exitCode, 0);
    QCOMPARE(verdictsOf(dryRun.out), QStringList{u"Ziel würde geändert"_s});
    QCOMPARE(run({}).exitCode, 0);
    QCOMPARE(counts(), (QList<qint64>{1, 0}));
    const struct stat left = lstatOf(target);
    QVERIFY2(allocated(target) <= 64 * 1024,
             qPrintable(u"%1 bytes allocated"_s.arg(allocated(target))));
    QCOMPARE(readAll(target), readAll(source));
    QCOMPARE(left.st_uid, ::geteuid());
    QCOMPARE(uint(left.st_gid), group);

    // The new copy must count as equal at once. If a fresh copy still differed from what the check
    // expects, for instance in its holes or its group, the file would be written again on every
    // deploy.
    QCOMPARE(verdictsOf(run({u"--dry-run"_s}).out), QStringList{u"Ziel bereits gleich"_s});
    QCOMPARE(run({}).exitCode, 0);
    QCOMPARE(counts(), (QList<qint64>{0, 1}));
}

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliDryRun)
#include "tst_clidryrun.moc"
