// Removing stale files through the real binary: only what a deploy of the
// project wrote goes, and a manifest that is forged, or anything but a
// regular file, removes nothing; the state directory is the user's alone.
#include "CliRun.h"
#include "FileAttributes.h"
#include "InPlaceOfAFile.h"
#include "ManifestBytes.h"
#include "OutputLines.h"
#include "ProjectText.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include "core/deploy/DeployManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Who put a file with the source's bytes into the target first.
enum class FirstBy
{
    // The test copies the file in itself, with the source's mode and time set by hand, before a
    // deploy has run.
    User,
    // A deploy of a.prj writes it, so b.prj later finds an equal file that it did not write.
    OtherProject,
    // An earlier deploy of b.prj writes it; a later run that finds it equal must not lose that
    // knowledge.
    ThisProject
};

// The tests look for this as a whole element of the line list, so the four leading blanks and the
// closing quote must match the program's output exactly.
QString removedLine(const QString &path)
{
    return u"    Veraltete Datei entfernt: \"%1\""_s.arg(path);
}

QString notWrittenLine(const QString &path)
{
    return u"    \"%1\" hat kein Deploy dieses Projekts geschrieben und wird nicht entfernt."_s.arg(
        path);
}

// Forged paths and a manifest that is no regular file are both expected to give this same line.
QString damagedLine(const QString &manifest)
{
    return u"    Die Liste des letzten Deploys (\"%1\") ist beschädigt; es werden keine "
           "veralteten Dateien entfernt."_s.arg(manifest);
}

// The mask 07777 keeps setuid, setgid and sticky along with the permission bits, so a directory
// with mode 02700 fails a comparison with 0700.
uint modeOf(const QString &path)
{
    return lstatOf(path).st_mode & 07777;
}

} // namespace

// The tests share one pattern: write b.prj, bring the target, the manifest or the state directory
// into some condition, deploy, then compare output lines and the files on disk. Dropping an entry
// from the project and deploying again is what makes a file stale. The manifest that ties the runs
// together lies outside the target, at the place ManifestPath computes from the project's path and
// the environment that init() sets.
class TestCliStaleFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not just once per test function, so rows share
    // neither target nor manifests.
    void init();
    void removesOnlyWhatItWrote_data();
    void removesOnlyWhatItWrote();
    void forgedManifestPath_data();
    void forgedManifestPath();
    void manifestThatIsNoFile_data();
    void manifestThatIsNoFile();
    void stateDirectoryIsPrivate_data();
    void stateDirectoryIsPrivate();
    void homeWithoutStateDirectory_data();
    void homeWithoutStateDirectory();

private:
    QString path(const QString &name) const { return m_base + u'/' + name; }
    // Writes project name (removing stale files) with the given entries into
    // the target "ziel".
    void writeStaleProject(const QString &name, const QStringList &files);
    // An element of environment without "=", such as "XDG_STATE_HOME", takes the variable away
    // from the program.
    CliRun::Result deploy(const QString &project, const QStringList &environment = {});

    QTemporaryDir m_dir;
    QString m_base;
    QString m_target;
};

void TestCliStaleFiles::init()
{
    QVERIFY(m_dir.isValid());
    // The counter outlives the rows: the first works in lauf1, the second in lauf2, all below the
    // one temporary directory.
    static int run = 0;
    m_base = m_dir.filePath(u"lauf%1"_s.arg(++run));
    // path() builds on m_base, so this has to come after the assignment above.
    m_target = path(u"ziel"_s);
    // QFile::copy makes no directories, so the target must exist before a test puts a user's file
    // there.
    QVERIFY(QDir().mkpath(m_target));
    // The program and ManifestPath here see the same private directories.
    qputenv("HOME", QFile::encodeName(path(u"heim"_s)));
    // Setting this for every row also undoes the qunsetenv of a row before. None of these
    // directories is made here, since some tests depend on the home being missing or on who
    // creates the state directory.
    qputenv("XDG_STATE_HOME", QFile::encodeName(path(u"zustand"_s)));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(u"cache"_s)));
}

void TestCliStaleFiles::writeStaleProject(const QString &name, const QStringList &files)
{
    QByteArray text = projectText(m_target, files);
    // The setting goes in right after the section header. The replacement relies on projectText
    // ending that line with CR LF; without a match the text would stay as it is and nothing would
    // count as stale.
    text.replace("[Settings]\r\n", "[Settings]\r\nRemoveStaleFiles=1\r\n");
    // A second call with the same name overwrites the project but keeps its path, so the next run
    // finds the manifest of the run before.
    writeFile(path(name), text);
}

CliRun::Result TestCliStaleFiles::deploy(const QString &project, const QStringList &environment)
{
    CliRun cli;
    cli.setEnvironment(environment);
    CliRun::Result result;
    // The project is named relative to m_base, which is therefore the working directory. If the
    // start fails, exitCode keeps the value of a fresh Result.
    if (cli.start({u"/P:"_s + project, u"/AUTO"_s}, m_base))
        result.exitCode = cli.finish(30000);
    result.out = cli.out;
    result.err = cli.err;
    return result;
}

// Only who wrote the file first decides: removed is true in the two ThisProject rows, whether or
// not the time was adjusted.
void TestCliStaleFiles::removesOnlyWhatItWrote_data()
{
    QTest::addColumn<FirstBy>("firstBy");
    QTest::addColumn<bool>("adjusted"); // the project's run only sets the file's time
    QTest::addColumn<bool>("removed");

    QTest::newRow("eigene Datei des Benutzers, gleich") << FirstBy::User << false << false;
    QTest::newRow("eigene Datei des Benutzers, Zeit angepasst") << FirstBy::User << true << false;
    QTest::newRow("Datei eines anderen Projekts, gleich")
        << FirstBy::OtherProject << false << false;
    QTest::newRow("Datei eines anderen Projekts, Zeit angepasst")
        << FirstBy::OtherProject << true << false;
    QTest::newRow("früher von diesem Projekt geschrieben, dann gleich")
        << FirstBy::ThisProject << false << true;
    QTest::newRow("früher von diesem Projekt geschrieben, dann Zeit angepasst")
        << FirstBy::ThisProject << true << true;
}

// Up to four steps: someone puts b.txt into the target, b.prj ships an equal b.txt, b.prj drops
// it, and, where a.prj was first, a.prj drops it too.
void TestCliStaleFiles::removesOnlyWhatItWrote()
{
    QFETCH(FirstBy, firstBy);
    QFETCH(bool, adjusted);
    QFETCH(bool, removed);

    // Both projects ship b.txt with the same bytes, bits and time.
    writeFile(path(u"A/b.txt"_s), "geteilt");
    // Gives a.prj something to ship in the last step, once it no longer names b.txt.
    writeFile(path(u"A/d.txt"_s), "d");
    writeFile(path(u"B/c.txt"_s), "c");
    QVERIFY(QFile::copy(path(u"A/b.txt"_s), path(u"B/b.txt"_s)));
    setTime(path(u"A/b.txt"_s), {1600000000, 0});
    setTime(path(u"B/b.txt"_s), {1600000000, 0});
    writeStaleProject(u"a.prj"_s, {path(u"A/b.txt;{main}"_s)});
    writeStaleProject(u"b.prj"_s, {path(u"B/b.txt;{main}"_s), path(u"B/c.txt;{main}"_s)});
    const QString shipped = m_target + u"/b.txt"_s;

    switch (firstBy) {
    case FirstBy::User:
        QVERIFY(QFile::copy(path(u"A/b.txt"_s), shipped));
        // Mode and time are matched by hand so that the deploy finds the file equal. Masking with
        // 0777 leaves out the file type, which st_mode also holds.
        setMode(shipped, lstatOf(path(u"A/b.txt"_s)).st_mode & 0777);
        setTime(shipped, {1600000000, 0});
        break;
    case FirstBy::OtherProject:
        QCOMPARE(deploy(u"a.prj"_s).exitCode, 0);
        break;
    case FirstBy::ThisProject:
        QCOMPARE(deploy(u"b.prj"_s).exitCode, 0);
        break;
    }
    // Taken before b.prj's run: a file created anew and renamed into place would show another
    // inode.
    const ino_t inode = lstatOf(shipped).st_ino;
    // Bytes stay equal while the source's time moves from 1600000000 to 1700000000, so the run has
    // only the target's time to set.
    if (adjusted)
        setTime(path(u"B/b.txt"_s), {1700000000, 0});
    QCOMPARE(deploy(u"b.prj"_s).exitCode, 0);
    // Found equal: the file is the one that was there, not written anew.
    QCOMPARE(lstatOf(shipped).st_ino, inode);

    // c.txt is still shipped, so b.txt is the one stale candidate and the count below can only be
    // 1 or 0.
    writeStaleProject(u"b.prj"_s, {path(u"B/c.txt;{main}"_s)});
    const CliRun::Result dropped = deploy(u"b.prj"_s);
    QCOMPARE(dropped.exitCode, 0);
    const QStringList lines = linesOf(dropped.out);
    QVERIFY2(lines.contains(removed ? removedLine(shipped) : notWrittenLine(shipped)),
             dropped.out.constData());
    // A file this project did not write counts neither as removed nor as kept: both numbers are 0
    // then.
    QVERIFY(lines.contains(u"Veraltete Dateien entfernt: %1, geändert und behalten: 0; leere "
                           "Verzeichnisse entfernt: 0."_s.arg(removed ? 1 : 0)));
    QCOMPARE(QFileInfo::exists(shipped), !removed);
    if (removed)
        return;
    QCOMPARE(readAll(shipped), "geteilt");
    // The other project wrote it: it is that one's to remove, unless its time
    // moved since.
    if (firstBy == FirstBy::OtherProject) {
        // The list from a.prj's only deploy so far dates from when b.txt had the time 1600000000.
        // If b.prj has since set it to 1700000000, a.prj takes the file for changed and keeps it;
        // otherwise it removes it.
        writeStaleProject(u"a.prj"_s, {path(u"A/d.txt;{main}"_s)});
        const CliRun::Result owner = deploy(u"a.prj"_s);
        const QString kept = u"    Veraltete Datei \"%1\" wurde seit dem letzten Deploy geändert "
                             "und bleibt erhalten."_s.arg(shipped);
        QVERIFY2(linesOf(owner.out).contains(adjusted ? kept : removedLine(shipped)),
                 owner.out.constData());
        QCOMPARE(QFileInfo::exists(shipped), adjusted);
    }
}

void TestCliStaleFiles::forgedManifestPath_data()
{
    QTest::addColumn<quint32>("version");
    QTest::addColumn<QByteArray>("filePath");      // "@" stands for the target directory
    QTest::addColumn<QByteArray>("directoryPath"); // the same
    QTest::addColumn<QString>("victim");           // what the system would reach
    QTest::addColumn<QString>("emptyDirectory");

    struct Forged
    {
        const char *name;
        QByteArray file;
        QByteArray directory;
        QString victim;
        QString emptyDirectory;
    };
    // Paths with a NUL need their length given, since a plain literal would end there:
    // "@/opfer.txt", the NUL and ".neu" make 11 + 1 + 4 = 16 bytes. A system call would stop at
    // the NUL and reach ziel/opfer.txt.
    const QList<Forged> forged{
        {"NUL nach ..", QByteArray("@/..\0/opfer.txt", 15), QByteArray("@/..\0/leer", 10),
         u"opfer.txt"_s, u"leer"_s},
        {"..", "@/../opfer.txt", "@/../leer", u"opfer.txt"_s, u"leer"_s},
        {".", "@/./opfer.txt", "@/./leer", u"ziel/opfer.txt"_s, u"ziel/leer"_s},
        {"leerer Schritt", "@//opfer.txt", "@//leer", u"ziel/opfer.txt"_s, u"ziel/leer"_s},
        {"NUL am Ende", QByteArray("@/opfer.txt\0.neu", 16), QByteArray("@/leer\0/x", 9),
         u"ziel/opfer.txt"_s, u"ziel/leer"_s},
    };
    // Five paths in two manifest versions make ten rows.
    for (quint32 version : {1u, 2u}) {
        for (const Forged &row : forged) {
            QTest::addRow("%s, Version %u", row.name, version)
                << version << row.file << row.directory << row.victim << row.emptyDirectory;
        }
    }
}

// No deploy comes before, so the forged list is the first one the program meets for this project.
void TestCliStaleFiles::forgedManifestPath()
{
    QFETCH(quint32, version);
    QFETCH(QByteArray, filePath);
    QFETCH(QByteArray, directoryPath);
    QFETCH(QString, victim);
    QFETCH(QString, emptyDirectory);

    writeFile(path(u"B/c.txt"_s), "c");
    writeStaleProject(u"b.prj"_s, {path(u"B/c.txt;{main}"_s)});
    writeFile(path(victim), "nicht von Zielwerk");
    // Left empty on purpose: a directory with content would survive an attempted rmdir anyway and
    // prove nothing.
    QVERIFY(QDir().mkpath(path(emptyDirectory)));
    const QByteArray target = QFile::encodeName(m_target);
    const QString manifest = ManifestPath(path(u"b.prj"_s));
    // The entry carries the victim's real lstat data, so the file cannot pass for changed since
    // the last deploy; the path alone has to give the forgery away. The victim must therefore
    // exist before this point.
    writeFile(manifest, ManifestBytes(version, QFile::encodeName(path(u"b.prj"_s)))
                            .file(filePath.replace('@', target), lstatOf(path(victim)))
                            .directory(directoryPath.replace('@', target))
                            .bytes());

    const CliRun::Result cli = deploy(u"b.prj"_s);
    QCOMPARE(cli.exitCode, 0);
    QCOMPARE(readAll(path(victim)), "nicht von Zielwerk");
    QVERIFY(QFileInfo(path(emptyDirectory)).isDir());
    // The filter leaves out the first letter to catch both "Veraltete" and "veralteten". Exactly
    // three lines means that no line about a single file was printed.
    QCOMPARE(linesOf(cli.out).filter(u"eraltete"_s),
             QStringList({u"Veraltete Dateien im Ziel entfernen..."_s, damagedLine(manifest),
                          u"Veraltete Dateien entfernt: 0, geändert und behalten: 0; leere "
                          "Verzeichnisse entfernt: 0."_s}));
}

void TestCliStaleFiles::manifestThatIsNoFile_data()
{
    QTest::addColumn<InPlaceOfAFile>("kind");
    QTest::newRow("FIFO") << InPlaceOfAFile::Fifo;
    QTest::newRow("Verweis auf /dev/zero") << InPlaceOfAFile::LinkToZero;
    // The content behind the link would be accepted as it is, so only the link itself can be the
    // reason to refuse.
    QTest::newRow("Verweis auf eine gültige Liste") << InPlaceOfAFile::LinkToValid;
    QTest::newRow("größer als 256 MiB") << InPlaceOfAFile::Oversized;
}

void TestCliStaleFiles::manifestThatIsNoFile()
{
    QFETCH(InPlaceOfAFile, kind);

    writeFile(path(u"B/b.txt"_s), "b");
    writeFile(path(u"B/c.txt"_s), "c");
    writeStaleProject(u"b.prj"_s, {path(u"B/b.txt;{main}"_s), path(u"B/c.txt;{main}"_s)});
    // This deploy writes b.txt and a genuine manifest, which is then replaced by something else.
    QCOMPARE(deploy(u"b.prj"_s).exitCode, 0);
    const QString manifest = ManifestPath(path(u"b.prj"_s));
    const QByteArray valid = readAll(manifest);
    QVERIFY(!valid.isEmpty());
    const QString elsewhere = path(u"woanders/liste"_s);
    writeFile(elsewhere, valid);
    QVERIFY(QFile::remove(manifest));
    // The size passed is 256 * 2^20 = 268435456 bytes; qint64 keeps the type wide enough for sizes
    // beyond int.
    QVERIFY(putInPlaceOfAFile(kind, manifest, elsewhere, qint64(256) << 20));

    writeStaleProject(u"b.prj"_s, {path(u"B/c.txt;{main}"_s)});
    const CliRun::Result cli = deploy(u"b.prj"_s);
    QCOMPARE(cli.exitCode, 0);
    QCOMPARE(linesOf(cli.out).filter(u"Liste des letzten Deploys"_s),
             QStringList{damagedLine(manifest)});
    // The project no longer names b.txt, so a list that was believed would have had it removed.
    QVERIFY(QFileInfo::exists(m_target + u"/b.txt"_s));
    // The run puts its own list in the place, and nothing through a link.
    const struct stat now = lstatOf(manifest);
    QVERIFY(S_ISREG(now.st_mode));
    QCOMPARE(now.st_mode & 0777, 0600u);
    QVERIFY(QFileInfo(u"/dev/zero"_s).exists());
    // Writing through the link would have changed the copy, as the new list no longer holds the
    // same files.
    if (kind == InPlaceOfAFile::LinkToValid)
        QCOMPARE(readAll(elsewhere), valid);
}

void TestCliStaleFiles::stateDirectoryIsPrivate_data()
{
    QTest::addColumn<bool>("viaHome");
    QTest::addColumn<bool>("madeOpenBefore");
    QTest::newRow("XDG_STATE_HOME") << false << false;
    QTest::newRow("HOME") << true << false;
    QTest::newRow("früher offen angelegt") << false << true;
}

void TestCliStaleFiles::stateDirectoryIsPrivate()
{
    QFETCH(bool, viaHome);
    QFETCH(bool, madeOpenBefore);

    writeFile(path(u"B/c.txt"_s), "c");
    writeStaleProject(u"b.prj"_s, {path(u"B/c.txt;{main}"_s)});
    // The home itself must exist, as the program makes .local below it but does not make a missing
    // home.
    QVERIFY(QDir().mkpath(path(u"heim"_s)));
    QStringList environment;
    QString state = path(u"zustand"_s);
    if (viaHome) {
        environment << u"XDG_STATE_HOME"_s;
        // The program loses the variable through environment, the test process through this call.
        // Both are needed, and before ManifestPath, or the two would look in different places.
        qunsetenv("XDG_STATE_HOME");
        state = path(u"heim/.local/state"_s);
    }
    const QString manifest = ManifestPath(path(u"b.prj"_s));
    QVERIFY(manifest.startsWith(state + u"/zielwerk/manifests/"_s));
    if (madeOpenBefore) {
        // Directories and list readable by others, as the run may find them; it has to tighten
        // them to 0700 and 0600, not just create new ones that way.
        QVERIFY(QDir().mkpath(state + u"/zielwerk/manifests"_s));
        setMode(state + u"/zielwerk"_s, 0755);
        setMode(state + u"/zielwerk/manifests"_s, 0755);
        writeFile(manifest, "alt");
        setMode(manifest, 0644);
    }

    QCOMPARE(deploy(u"b.prj"_s, environment).exitCode, 0);
    QCOMPARE(modeOf(state + u"/zielwerk"_s), 0700u);
    QCOMPARE(modeOf(state + u"/zielwerk/manifests"_s), 0700u);
    QVERIFY(S_ISREG(lstatOf(manifest).st_mode));
    QCOMPARE(modeOf(manifest), 0600u);
    if (viaHome) {
        // Directories the run had to make on the way to its own are private as well.
        QCOMPARE(modeOf(path(u"heim/.local"_s)), 0700u);
        QCOMPARE(modeOf(state), 0700u);
    }
}

void TestCliStaleFiles::homeWithoutStateDirectory_data()
{
    QTest::addColumn<bool>("readOnly"); // else missing
    QTest::newRow("Home schreibgeschützt") << true;
    QTest::newRow("Home fehlt") << false;
}

// The run goes on; its line says why the list could not be kept, not the
// "No such file or directory" of a directory below the one that could not
// be made.
void TestCliStaleFiles::homeWithoutStateDirectory()
{
    QFETCH(bool, readOnly);
    // Root may write despite mode 0555, so the row would not see the failure it is about.
    if (readOnly)
        RUN_AS_NOBODY_WHEN_ROOT();
    writeFile(path(u"B/c.txt"_s), "c");
    writeStaleProject(u"b.prj"_s, {path(u"B/c.txt;{main}"_s)});
    const QString home = path(u"heim"_s);
    if (readOnly) {
        QVERIFY(QDir().mkpath(home));
        setMode(home, 0555);
    }
    qunsetenv("XDG_STATE_HOME");
    const CliRun::Result cli = deploy(u"b.prj"_s, {u"XDG_STATE_HOME"_s});
    // Restored before the first check, because a failing QCOMPARE leaves the function at once.
    if (readOnly)
        setMode(home, 0755);
    QCOMPARE(cli.exitCode, 0);
    const QString reason =
        readOnly
            ? u"das Verzeichnis \"%1/.local\" kann nicht angelegt werden: Permission denied"_s.arg(
                  home)
            : u"kein Verzeichnis für den Zustand: XDG_STATE_HOME ist nicht gesetzt und das "
              "Home-Verzeichnis \"%1\" gibt es nicht"_s.arg(home);
    QCOMPARE(
        linesOf(cli.out).filter(u"konnte nicht gespeichert werden"_s),
        QStringList{u"Die Liste der Dateien dieses Deploys konnte nicht gespeichert werden: "_s +
                    reason});
    // Only the list is lost: the deploy itself has still put its file into the target.
    QVERIFY(QFileInfo::exists(m_target + u"/c.txt"_s));
}

QTEST_GUILESS_MAIN(TestCliStaleFiles)
#include "tst_clistalefiles.moc"
