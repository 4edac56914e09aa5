/*
 * Runs RunDeploy on projects put together in memory and judges each run by its return value, the
 * files it leaves, and the status lines, boxes and progress that RecordingUi has noted. Small
 * helpers build the expected log lines, so that the log is compared as a whole or in long
 * stretches and the order of the steps is checked with it. The tests share one temporary
 * directory, but each test function or row works in a numbered source and destination of its own.
 * The cancel tests hang a function on ui.onEvents, which is called while RunDeploy is working, and
 * set cancelRequested in the shared run state when a chosen line is the last in the log.
 */
#include "core/deploy/Deploy.h"
#include "core/project/Project.h"
#include "core/ui/UserInterface.h"

#include "RecordingUi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString fixtures = QStringLiteral(ZIELWERK_FIXTURES);
const QString startLine = u"Starte deploy..."_s;
const QString successLine = u"Deploy erfolgreich beendet"_s;
const QString failureLine = u"Deploy mit Fehlern beendet oder vorzeitig abgebrochen."_s;
const QString checkFilesFault = u"Nicht allen Dateien wurde ein Ziel zugewiesen oder ein "
                                "Zielverzeichnis konnte nicht aufgelöst werden."_s;

using Rows = QList<QStringList>;

// Rows are inserted before the current row, so the last goes in first.
void fillTable(ProjectTable &table, const Rows &rows)
{
    // The index is signed so that it can reach -1 and end the loop; an empty list adds nothing. A
    // failed QVERIFY leaves only this helper: the test counts as failed, but its caller goes on.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        QVERIFY(table.InsertRow(rows.at(i)));
}

// Adds the interpreter line and the closing newline, so the tests give only the commands in
// between.
void writeScript(const QString &path, const QByteArray &body)
{
    QVERIFY(writeFixture(path, "#!/bin/sh\n" + body + '\n', true));
}

QString copyLine(int n, int count, const QString &source, const QString &target)
{
    return u"Dateien kopieren (%1/%2): von: \"%3\" nach: \"%4\""_s.arg(
        QString::number(n), QString::number(count), source, target);
}

// Quotes the source as it was entered, with constants such as {quelle} unexpanded.
QString entryOk(const QString &source)
{
    return u"Prüfe Eintrag \"%1\" : OK"_s.arg(source);
}

// Unlike the line for the entry, this one shows the destination after its constants have been
// replaced.
QString targetOk(const QString &expanded)
{
    return u"Prüfe Dateiziel \"%1\" : OK"_s.arg(expanded);
}

// The lines of a run up to the end of the checks for one destination "main".
QStringList checkedMain(const QStringList &entryLines)
{
    // The caller may append copy lines and the closing line as well, and then has the log of a
    // complete run.
    return QStringList{startLine, u"Prüfe Zielverzeichnisse..."_s,
                       u"Prüfe Zielverzeichnis \"main\": OK"_s, u"Prüfe Dateien..."_s} +
           entryLines;
}

// The lines from "Verarbeite Vorgänge...." up to, not including, the closing line.
QStringList postRunLines(const QStringList &lines)
{
    // The last line is left out because it tells the result of the run. With ten lines and the
    // heading at index 6, mid(6, 3) returns those at 6, 7 and 8. Without the heading the list is
    // empty.
    const qsizetype first = lines.indexOf(u"Verarbeite Vorgänge...."_s);
    return first < 0 ? QStringList() : lines.mid(first, lines.size() - 1 - first);
}

} // namespace

// Files of earlier tests stay in m_dir until the object is destroyed. Tests keep apart by writing
// below m_src and m_dst only, or by a name that no other test uses.
class TestDeploy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void successfulRun();
    void earlyFailure_data();
    void earlyFailure();
    void versionTest_data();
    void versionTest();
    void failedCopyGoesOn();
    void patternWithoutDirectory();
    void realTree();
    void emptyDestinationFailsTheEntry();
    void cancelInCopyLoop();
    void cancelInCheckFiles();
    void cancelInTreeCopy_data();
    void cancelInTreeCopy();
    void postRuns_data();
    void postRuns();
    void cancelDuringOperation_data();
    void cancelDuringOperation();

private:
    std::optional<ScopedRunState> m_runState; // fresh for every test function
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // init sets only the names of source and destination. The directories come into being when a
    // test writes a file or the run copies one.
    QString m_src;
    QString m_dst;
};

void TestDeploy::init()
{
    QVERIFY(m_dir.isValid());
    // A fresh source and destination for every test function and data row.
    static int run = 0;
    // The first call gives run1/Quelle and run1/Zielö, the next run2. The umlaut sends the copies
    // of these tests through a path that is not plain ASCII.
    ++run;
    m_src = path(u"run%1/Quelle"_s.arg(run));
    m_dst = path(u"run%1/Zielö"_s.arg(run));
    m_runState.emplace();
}

// Covers the kinds of entry in one project: a constant in the source, a new name in a
// subdirectory, a pattern for one directory, a whole tree, and a pattern that matches nothing,
// which is no fault.
void TestDeploy::successfulRun()
{
    writeFile(m_src + u"/a.txt"_s, "inhalt");
    writeFile(m_src + u"/b.txt"_s, "bbb");
    writeFile(m_src + u"/baum/x.txt"_s, "inhalt");
    writeFile(m_src + u"/baum/y.dat"_s, "inhalt");
    writeFile(m_src + u"/baum/unter/z.txt"_s, "inhalt");
    // A directory whose name starts with a dot is left out of the tree copy, as the last check
    // shows. Files with such names are copied, see realTree.
    writeFile(m_src + u"/baum/.versteckt/h.txt"_s, "inhalt");

    RecordingUi ui;
    Project project;
    fillTable(project.tblDirs, {{u"quelle"_s, m_src}, {u"main"_s, m_dst}});
    // The columns are source, destination, name in the destination, and flags. The third may
    // contain directories of its own, which are created. {MAIN} finds "main" because the case of a
    // destination's name does not matter.
    fillTable(project.tblFiles,
              {{u"{quelle}/a.txt"_s, u"{main}"_s},
               {m_src + u"/b.txt"_s, u"{main}"_s, u"tief/b-kopie.txt"_s},
               {m_src + u"/baum/*.txt"_s, u"{main}/flach"_s},
               {m_src + u"/baum/*.*"_s, u"{MAIN}/voll"_s, QString(), IncludeSubDirs + u' '},
               {m_src + u"/baum/*.keine"_s, u"{main}"_s}});

    QVERIFY(RunDeploy(project));

    // Only the first entry has a "Prüfe Datei" line, because only its source contains a constant
    // that has to be resolved.
    const QStringList expected{startLine,
                               u"Prüfe Zielverzeichnisse..."_s,
                               u"Prüfe Zielverzeichnis \"quelle\": OK"_s,
                               u"Prüfe Zielverzeichnis \"main\": OK"_s,
                               u"Prüfe Dateien..."_s,
                               entryOk(u"{quelle}/a.txt"_s),
                               u"Prüfe Datei \"%1/a.txt\" : OK"_s.arg(m_src),
                               targetOk(m_dst),
                               entryOk(m_src + u"/b.txt"_s),
                               targetOk(m_dst),
                               entryOk(m_src + u"/baum/*.txt"_s),
                               targetOk(m_dst + u"/flach"_s),
                               entryOk(m_src + u"/baum/*.*"_s),
                               targetOk(m_dst + u"/voll"_s),
                               entryOk(m_src + u"/baum/*.keine"_s),
                               targetOk(m_dst),
                               copyLine(1, 5, m_src + u"/a.txt"_s, m_dst + u"/a.txt"_s),
                               copyLine(2, 5, m_src + u"/b.txt"_s, m_dst + u"/tief/b-kopie.txt"_s),
                               copyLine(3, 5, m_src + u"/baum/*.txt"_s, m_dst + u"/flach/*.txt"_s),
                               copyLine(4, 5, m_src + u"/baum/*.*"_s, m_dst + u"/voll/*.*"_s),
                               copyLine(5, 5, m_src + u"/baum/*.keine"_s, m_dst + u"/*.keine"_s),
                               successLine};
    QCOMPARE(ui.statusLines, expected);
    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(ui.pages, QList<Page>{Page::Status});
    // A run that gets as far as the copy loop switches the busy state off itself, unlike the early
    // failures further down.
    QCOMPARE(ui.busyChanges, (QList<bool>{true, false}));
    // CheckFiles, then the copy loop from 0 through every row and back to 0.
    QCOMPARE(ui.progressMax, (QList<int>{5, 5}));
    QCOMPARE(ui.progressPositions, (QList<int>{1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0}));

    QDir dst(m_dst);
    QVERIFY(dst.exists(u"a.txt"_s));
    QFile copied(dst.filePath(u"tief/b-kopie.txt"_s));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("bbb"));
    // The complete listing also shows what must be missing: y.dat does not fit the pattern, and
    // without IncludeSubDirs the directory "unter" is not entered.
    QCOMPARE(QDir(dst.filePath(u"flach"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"x.txt"_s});
    QVERIFY(dst.exists(u"voll/y.dat"_s));
    QVERIFY(dst.exists(u"voll/unter/z.txt"_s));
    QVERIFY(!dst.exists(u"voll/.versteckt"_s));
}

// Rows for runs that end before the first copy. Together they fix the order of the checks:
// destinations, file entries, faults from loading, and the reference file last.
void TestDeploy::earlyFailure_data()
{
    QTest::addColumn<Rows>("dirs");
    QTest::addColumn<Rows>("files");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("loadFaults");
    QTest::addColumn<QStringList>("lines"); // after "Starte deploy..."

    const QString a = u"/irgendwo/a.txt"_s;
    const QString dirsFault = u"Die Zielverzeichnisse sind nicht OK."_s;
    // Blanks count as empty, in the directory as well as in the name. The check goes on through
    // all the destinations before it gives up, so both faults are listed.
    QTest::newRow("destination without directory")
        << Rows{{u"main"_s, u"/ziel"_s}, {u"leer"_s, u"   "_s}, {u"  "_s, u"/ohne/name"_s}}
        << Rows{{a, u"{main}"_s}} << QString() << QStringList()
        << QStringList{u"Prüfe Zielverzeichnisse..."_s, u"Prüfe Zielverzeichnis \"main\": OK"_s,
                       u"Prüfe Zielverzeichnis \"leer\": Fehler"_s,
                       u"Prüfe Zielverzeichnis \"\": Fehler"_s, dirsFault};
    const QStringList dirsOk{u"Prüfe Zielverzeichnisse..."_s,
                             u"Prüfe Zielverzeichnis \"main\": OK"_s, u"Prüfe Dateien..."_s};
    const Rows main{{u"main"_s, u"/ziel"_s}};
    // A project without file entries does not pass: the run ends with the fault for unassigned
    // files although no single entry was wrong.
    QTest::newRow("no file entries")
        << main << Rows{} << QString() << QStringList() << dirsOk + QStringList{checkFilesFault};
    // Here the first faulty entry ends the check, so /c.txt has no line, in contrast to the
    // destinations above.
    QTest::newRow("entry without destination, later entries unchecked")
        << main << Rows{{a, u"{main}"_s}, {u"/b.txt"_s, QString()}, {u"/c.txt"_s, u"{main}"_s}}
        << QString() << QStringList()
        << dirsOk +
               QStringList{entryOk(a), targetOk(u"/ziel"_s),
                           u"Prüfe Eintrag \"/b.txt\" : Fehler beim Eintrag \"/b.txt\" => \"\"."_s,
                           checkFilesFault};
    // Within one entry the check does go on: the unresolved source does not stop the destination
    // from being looked at, and both faults are listed.
    QTest::newRow("unknown destination and unresolved source")
        << main << Rows{{u"{%NICHTS%}/a.txt"_s, u"{nirgends}"_s}} << QString() << QStringList()
        << dirsOk +
               QStringList{
                   u"Prüfe Eintrag \"{%NICHTS%}/a.txt\" : OK"_s,
                   u"Prüfe Datei \"{%NICHTS%}/a.txt\" : Fehler beim Eintrag \"{%NICHTS%}/a.txt\" "
                   "=> \"{nirgends}\": Der Dateiname konnte nicht aufgelöst werden."_s,
                   u"Prüfe Dateiziel \"{nirgends}\" : Fehler beim Eintrag \"{%NICHTS%}/a.txt\" => "
                   "\"{nirgends}\": Das Zielverzeichnis konnte nicht aufgelöst werden."_s,
                   checkFilesFault};
    // /irgendwo/a.txt passes although no test creates it. The checks resolve names and do not look
    // for the source file; a missing one only shows when it is copied.
    const QStringList checked = dirsOk + QStringList{entryOk(a), targetOk(u"/ziel"_s)};
    // The fault shows the text with its blanks and its constant, just as it stands in the project,
    // and not the path that was looked for.
    QTest::newRow("reference file missing, quoted as entered")
        << main << Rows{{a, u"{main}"_s}} << u" {main}/fehlt.exe "_s << QStringList()
        << checked + QStringList{u"Die Solldatei für den FileVersionCheck (\" {main}/fehlt.exe \") "
                                 "konnte nicht gefunden werden."_s};
    // This file exists but has no version, so the message differs from the one for a missing file
    // and shows the plain path.
    const QString noBlock = fixtures + u"/noresource.exe"_s;
    QTest::newRow("reference file without version")
        << main << Rows{{a, u"{main}"_s}} << noBlock << QStringList()
        << checked + QStringList{u"Die FileVersion der Solldatei \"%1\" konnte nicht ermittelt "
                                 "werden."_s.arg(noBlock)};
    // The faults are carried into the log word for word and in their order, followed by one line
    // that says what has to be done.
    const QStringList refused{
        u"Projektdatei \"/p.prj\", [PostRuns] 0: \"x\" ist keine ganze Zahl, der Vorgang wurde "
        "nicht übernommen."_s,
        u"Projektdatei \"/p.prj\", [PostRuns] 3: \"1.5\" ist keine ganze Zahl, der Vorgang "
        "wurde nicht übernommen."_s};
    // Before the reference file is even looked at.
    QTest::newRow("project not loaded whole")
        << main << Rows{{a, u"{main}"_s}} << u"/fehlt.exe"_s << refused
        << checked + refused +
               QStringList{u"Das Projekt wurde nicht vollständig geladen. Vor dem Kopieren muss "
                           "die Projektdatei korrigiert und neu geladen oder das Projekt "
                           "gespeichert werden."_s};
}

void TestDeploy::earlyFailure()
{
    QFETCH(Rows, dirs);
    QFETCH(Rows, files);
    QFETCH(QString, reference);
    QFETCH(QStringList, loadFaults);
    QFETCH(QStringList, lines);

    RecordingUi ui;
    Project project;
    fillTable(project.tblDirs, dirs);
    fillTable(project.tblFiles, files);
    project.ReferenceFile = reference;
    // The faults are set by hand, so the test needs no damaged project file to get them.
    project.LoadFaults = loadFaults;
    QVERIFY(!RunDeploy(project));

    QCOMPARE(ui.statusLines, QStringList{startLine} + lines);
    // Only the closing fault opens a box; the lines that lead up to it stay in the log.
    QCOMPARE(ui.okBoxes, QStringList{lines.last()});
    // The caller switches the busy state off after an early failure.
    QCOMPARE(ui.busyChanges, QList<bool>{true});
    // The copy loop begins by setting the bar to 0, so a missing 0 shows that it was never
    // entered.
    QVERIFY(!ui.progressPositions.contains(0));
}

void TestDeploy::versionTest_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("result");

    const QString same = fixtures + u"/full32.exe"_s;
    QTest::newRow("same version")
        << same
        << QStringList{u"    Überprüfung der FileVersion (2.5.0.17) von \"%1\" mit der "
                       "Soll-FileVersion (2.5.0.17) erfolgreich."_s.arg(same)}
        << true;
    // The version is quoted as the file writes it, with commas and blanks, and not brought into
    // the form of the reference.
    const QString other = fixtures + u"/commas64.exe"_s;
    QTest::newRow("other version")
        << other
        << QStringList{u"Die FileVersion (1, 2, 3, 4) von \"%1\" stimmt nicht mit der "
                       "Soll-FileVersion (2.5.0.17) überein."_s.arg(other)}
        << false;
    // A file without a version gives two lines: first that none was found, then the comparison
    // with an empty one, shown as "()".
    const QString none = fixtures + u"/noresource.exe"_s;
    QTest::newRow("no version block")
        << none
        << QStringList{u"Die FileVersion von \"%1\" konnte nicht ermittelt werden."_s.arg(none),
                       u"Die FileVersion () von \"%1\" stimmt nicht mit der Soll-FileVersion "
                       "(2.5.0.17) überein."_s.arg(none)}
        << false;
}

void TestDeploy::versionTest()
{
    QFETCH(QString, source);
    QFETCH(QStringList, faults);
    QFETCH(bool, result);

    RecordingUi ui;
    Project project;
    fillTable(project.tblDirs, {{u"main"_s, m_dst}});
    // The pattern entry is never version-tested, whatever its flags say.
    fillTable(project.tblFiles,
              {{source, u"{main}"_s, QString(), CheckFileVersion + u' '},
               {fixtures + u"/no*.exe"_s, u"{main}/alle"_s, QString(), CheckFileVersion + u' '}});
    project.ReferenceFile = fixtures + u"/full32.exe "_s; // used trimmed
    QCOMPARE(RunDeploy(project), result);

    const QString target = m_dst + u'/' + QFileInfo(source).fileName();
    // The pattern fits noresource.exe, which would fail a version test; that no line complains
    // about it shows that the entry was not tested.
    const QString pattern = fixtures + u"/no*.exe"_s;
    // The lines of the version test stand between the two copy lines, because an entry is tested
    // within its own turn of the copy loop and not in a pass before it.
    const QStringList expected =
        checkedMain({entryOk(source), targetOk(m_dst), entryOk(pattern),
                     targetOk(m_dst + u"/alle"_s), copyLine(1, 2, source, target)}) +
        faults +
        QStringList{copyLine(2, 2, pattern, m_dst + u"/alle/no*.exe"_s),
                    result ? successLine : failureLine};
    QCOMPARE(ui.statusLines, expected);
    // Success goes to the log only, while each fault also has a box of its own.
    QCOMPARE(ui.okBoxes, result ? QStringList() : faults);
    // A failed version test does not keep the file from being copied.
    QVERIFY(QFileInfo::exists(target));
    QVERIFY(QFileInfo::exists(m_dst + u"/alle/noresource.exe"_s));
}

void TestDeploy::failedCopyGoesOn()
{
    writeFile(m_src + u"/da.txt"_s, "inhalt");
    // This file is never written. The entry still passes the checks, so the failure falls into the
    // copy loop, where the entry after it must have its turn.
    const QString missing = m_src + u"/fehlt.txt"_s;

    RecordingUi ui;
    Project project;
    fillTable(project.tblDirs, {{u"main"_s, m_dst}});
    fillTable(project.tblFiles, {{missing, u"{main}"_s}, {m_src + u"/da.txt"_s, u"{main}"_s}});
    QVERIFY(!RunDeploy(project));

    const QStringList expected =
        checkedMain({entryOk(missing), targetOk(m_dst), entryOk(m_src + u"/da.txt"_s),
                     targetOk(m_dst), copyLine(1, 2, missing, m_dst + u"/fehlt.txt"_s),
                     u"Fehler beim Kopieren von \"%1\" nach \"%2/fehlt.txt\""_s.arg(missing, m_dst),
                     copyLine(2, 2, m_src + u"/da.txt"_s, m_dst + u"/da.txt"_s), failureLine});
    QCOMPARE(ui.statusLines, expected);
    // The copy shows its own box with the system's reason; the run adds none.
    QCOMPARE(ui.okBoxes.size(), 1);
    // Only the path is looked for, as the rest of the text depends on the system's reason.
    QVERIFY(ui.okBoxes.first().contains(missing));
    QVERIFY(QFileInfo::exists(m_dst + u"/da.txt"_s));
    QVERIFY(!QFileInfo::exists(m_dst + u"/fehlt.txt"_s));
}

// An entry "*.txt" without a directory part searches the working directory.
void TestDeploy::patternWithoutDirectory()
{
    writeFile(m_src + u"/a.txt"_s, "a");
    writeFile(m_src + u"/b.dat"_s, "b");
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_src));
    // The checks below leave the function as soon as one fails, so the way back is tied to the
    // scope. Otherwise the tests that follow would run in this directory.
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    RecordingUi ui;
    Project project;
    fillTable(project.tblDirs, {{u"main"_s, m_dst}});
    // The second entry is a plain name without a directory, so both kinds of entry are looked up
    // from the working directory.
    fillTable(project.tblFiles, {{u"*.txt"_s, u"{main}"_s}, {u"b.dat"_s, u"{main}"_s}});

    QVERIFY(RunDeploy(project));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(readAll(m_dst + u"/a.txt"_s), QByteArray("a"));
    QCOMPARE(readAll(m_dst + u"/b.dat"_s), QByteArray("b"));
    QVERIFY(!QFileInfo::exists(m_dst + u"/b.txt"_s));
}

namespace {

// Writes a file or a link of the test tree by the bytes of its name.
void make(const QByteArray &path, const QByteArray &contents, mode_t mode = 0644)
{
    // Directories by their bytes too: QDir would lose those that are not UTF-8.
    for (qsizetype slash = path.indexOf('/', 1); slash >= 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0755);
    // The results of mkdir are not examined: a directory that already exists is normal, and one
    // that could not be made shows here, because the file cannot be opened.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, contents.constData(), size_t(contents.size())), ssize_t(contents.size()));
    // open takes the bits of the umask away from the mode, so they are set again afterwards;
    // realTree compares modes such as 0755 and 0600 exactly.
    QCOMPARE(::fchmod(fd, mode), 0);
    ::close(fd);
}

// The first argument is stored as it is and resolved from the directory of the link, so "tcl8.6"
// means the neighbour of that name.
void makeLink(const QByteArray &pointsTo, const QByteArray &path)
{
    QVERIFY2(::symlink(pointsTo.constData(), path.constData()) == 0, path.constData());
}

// The regular files below directory as "path mode mtime inode", by the bytes
// of their names, links followed as the copy follows them.
QByteArrayList filesOf(const QString &directory, bool withInode)
{
    // %P is the path below the starting directory, so lists from source and destination can be
    // compared directly. %m is the mode and %T@ the modification time with its fraction. With
    // inodes the change time %C@ is added, which moves on even when a file is rewritten with the
    // same contents and given its old modification time.
    QProcess find;
    find.start(u"find"_s, {u"-L"_s, directory, u"-type"_s, u"f"_s, u"-printf"_s,
                           withInode ? u"%P %m %T@ %i %C@\n"_s : u"%P %m %T@\n"_s});
    find.waitForFinished();
    // Stays in bytes, because a detour through QString would damage names that are not UTF-8. The
    // newline at the end leaves an empty last piece, which is removed.
    QByteArrayList lines = find.readAllStandardOutput().split('\n');
    lines.removeAll(QByteArray());
    // find reports names in the order of the directory, which may differ between source and copy.
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// A tree like /usr/include: several names for one directory, a link back to an
// ancestor, dot-names, long names and names that are not UTF-8. Deployed into
// an empty target, it differs from its source (diff -r) only by the link back;
// deployed again, nothing is written and the lines are the same.
void TestDeploy::realTree()
{
    const QByteArray src = QFile::encodeName(m_src);
    // Removes both trees by the bytes of their names when the function ends, also after a failed
    // check; names that are not UTF-8 are beyond what QDir can handle.
    const auto cleanUp = qScopeGuard([&] {
        removeTree(src);
        removeTree(QFile::encodeName(m_dst));
    });
    make(src + "/stdio.h", "int printf(const char *, ...);\n");
    make(src + "/.versteckt.h", "versteckt\n");
    make(src + "/..zwei-punkte.h", "zwei\n");
    make(src + "/mit Leerzeichen.h", "leer\n");
    make(src + "/leer.h", "");
    // The name is 251 + 2 = 253 bytes long, and Linux file systems commonly allow 255. A copy that
    // first wrote under a name more than two bytes longer would fail here.
    make(src + '/' + QByteArray(251, 'l') + ".h", "lang\n");
    make(src + "/bad\xff\xfe.h", "nicht UTF-8\n");
    make(src + "/verzeichnis-\xe9/x.h", "latin-1\n");
    // Modes other than the default 0644, here 0755 and below 0600, show whether the copy carries
    // the permission bits over.
    make(src + "/skript.sh", "#!/bin/sh\n", 0755);
    make(src + "/tcl8.6/tcl.h", "tcl\n");
    make(src + "/tcl8.6/generic/tclInt.h", "intern\n", 0600);
    // With the next link there are three names for one directory. The copy has to deliver the
    // files under each of them, which is why the expected difference is listed three times.
    makeLink("tcl8.6", src + "/tcl");
    makeLink("tcl8.6", src + "/tk");
    // Resolved from tcl8.6/generic, the first ".." is tcl8.6 and the second the source itself, so
    // following the link would begin the whole tree again without end.
    makeLink("../..", src + "/tcl8.6/generic/oben"); // back to an ancestor
    make(src + "/libpng16/png.h", "png\n");
    makeLink("libpng16", src + "/libpng");
    // A link to a file, which has to arrive with the contents of its target.
    makeLink("libpng16/png.h", src + "/png.h");
    make(src + "/x86_64-linux-gnu/sys/types.h", "types\n");
    makeLink("x86_64-linux-gnu/sys", src + "/sys");
    make(src + "/a/b/c/d/e/f/g/h.h", "tief\n");
    // The access time is left alone. The modification time gets a fraction down to single
    // nanoseconds, so a copy that rounds it is noticed.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'600'000'000, 987'654'321}};
    QCOMPARE(::utimensat(AT_FDCWD, (src + "/stdio.h").constData(), times, 0), 0);
    RecordingUi ui;
    Project project;
    fillTable(project.tblDirs, {{u"main"_s, m_dst}});
    fillTable(project.tblFiles, {{m_src + u"/*.*"_s, u"{main}"_s, QString(), IncludeSubDirs}});

    QVERIFY(RunDeploy(project));

    QCOMPARE(ui.okBoxes, QStringList());
    QProcess diff;
    // diff ends with code 1 when it finds differences, and some are expected here, so only the end
    // of the process is checked and its output decides.
    diff.start(u"diff"_s, {u"-r"_s, m_src, m_dst});
    QVERIFY(diff.waitForFinished());
    QByteArrayList differences = diff.readAllStandardOutput().split('\n');
    differences.removeAll(QByteArray());
    const QByteArray only = "Only in " + src;
    QCOMPARE(differences,
             (QByteArrayList{only + "/tcl/generic: oben", only + "/tcl8.6/generic: oben",
                             only + "/tk/generic: oben"}));
    // Bits and times as well; the link back is not walked, so find does not loop.
    QByteArrayList sourceFiles = filesOf(m_src, false);
    sourceFiles.removeIf([](const QByteArray &line) { return line.contains("/oben/"); });
    QCOMPARE(filesOf(m_dst, false), sourceFiles);

    // Has to be a copy: the list starts afresh with the second run, and its new contents are
    // compared with these.
    const QStringList firstLines = ui.statusLines;
    // Taken with inode and change time, so a file that was replaced or written again with equal
    // contents would show.
    const QByteArrayList written = filesOf(m_dst, true);
    QVERIFY(RunDeploy(project));
    QCOMPARE(ui.statusLines, firstLines);
    QCOMPARE(filesOf(m_dst, true), written); // same files, not changed
}

void TestDeploy::emptyDestinationFailsTheEntry()
{
    writeFile(m_src + u"/a.txt"_s, "inhalt");
    // An empty directory of its own. Were the empty destination joined with "sub/b.txt", the
    // result would be a relative path, and the file would land here.
    const QString work = path(u"arbeitsverzeichnis"_s);
    QVERIFY(QDir().mkpath(work));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work));

    RecordingUi ui;
    Project project;
    // There is no Inno Setup registration here, so this destination is empty.
    fillTable(project.tblDirs, {{u"leer"_s, u"{%INNOSETUPPATH%}"_s}, {u"main"_s, m_dst}});
    fillTable(project.tblFiles, {{m_src + u"/a.txt"_s, u"{leer}"_s, u"sub/b.txt"_s},
                                 {m_src + u"/a.txt"_s, u"{main}"_s}});
    // The result is kept until the working directory has been restored, because a failed check
    // would leave the function at once.
    const bool result = RunDeploy(project);
    QDir::setCurrent(previous);
    QVERIFY(!result);

    const QString fault = u"Das Zielverzeichnis von \"%1/a.txt\" ist leer; der Eintrag wird nicht "
                          "kopiert."_s.arg(m_src);
    // The empty destination passes the checks with an empty "Prüfe Dateiziel". It is only stopped
    // after its copy line, and the second entry is still copied.
    const QStringList expected{startLine,
                               u"Prüfe Zielverzeichnisse..."_s,
                               u"Prüfe Zielverzeichnis \"leer\": OK"_s,
                               u"Prüfe Zielverzeichnis \"main\": OK"_s,
                               u"Prüfe Dateien..."_s,
                               entryOk(m_src + u"/a.txt"_s),
                               targetOk(QString()),
                               entryOk(m_src + u"/a.txt"_s),
                               targetOk(m_dst),
                               copyLine(1, 2, m_src + u"/a.txt"_s, u"sub/b.txt"_s),
                               fault,
                               copyLine(2, 2, m_src + u"/a.txt"_s, m_dst + u"/a.txt"_s),
                               failureLine};
    QCOMPARE(ui.statusLines, expected);
    QCOMPARE(ui.okBoxes, QStringList{fault});
    // Shows that not even the directory "sub" was made before the entry was given up.
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(QFileInfo::exists(m_dst + u"/a.txt"_s));
}

void TestDeploy::cancelInCopyLoop()
{
    Rows files;
    for (int i = 1; i <= 10; ++i) {
        writeFile(m_src + u"/%1.txt"_s.arg(i), "inhalt");
        // The destination is the path itself and not {main}, which is allowed too.
        files << QStringList{m_src + u"/%1.txt"_s.arg(i), m_dst};
    }
    const QString marker = m_dst + u"/vorgang-lief"_s;
    // The script creates the file named by its first argument, so the marker appears only if the
    // operation was really started.
    writeScript(m_src + u"/vorgang.sh"_s, "touch \"$1\"");

    RecordingUi ui;
    // Asks for a cancel as soon as the third copy line is the last in the log, that is, before or
    // during that copy. The function must be set before RunDeploy, and what it captures by
    // reference has to live as long as the run.
    ui.onEvents = [&] {
        if (ui.statusLines.last().startsWith(u"Dateien kopieren (3/10)"_s))
            TheRunState().cancelRequested = true;
    };
    Project project;
    fillTable(project.tblDirs, {{u"main"_s, m_dst}});
    fillTable(project.tblFiles, files);
    fillTable(project.tblPostRuns, {{u"1"_s, m_src + u"/vorgang.sh"_s, marker}});
    QVERIFY(!RunDeploy(project));

    // Entry 3 is finished; nothing after it runs, post-copy operations included.
    const QStringList &lines = ui.statusLines;
    QCOMPARE(lines.mid(lines.size() - 2),
             (QStringList{copyLine(3, 10, m_src + u"/3.txt"_s, m_dst + u"/3.txt"_s), failureLine}));
    QVERIFY(QFileInfo::exists(m_dst + u"/3.txt"_s));
    QVERIFY(!QFileInfo::exists(m_dst + u"/4.txt"_s));
    QVERIFY(!QFileInfo::exists(marker));
    QCOMPARE(ui.okBoxes, QStringList());
    // A cancelled run still tidies up: the bar goes back to 0 and the busy state is switched off.
    QCOMPARE(ui.progressPositions.last(), 0);
    QCOMPARE(ui.busyChanges.last(), false);
}

void TestDeploy::cancelInCheckFiles()
{
    Rows files;
    for (int i = 1; i <= 3; ++i) {
        writeFile(m_src + u"/%1.txt"_s.arg(i), "inhalt");
        files << QStringList{m_src + u"/%1.txt"_s.arg(i), u"{main}"_s};
    }

    RecordingUi ui;
    // Cancel while the first entry's destination is expanded.
    ui.onEvents = [&] {
        if (ui.statusLines.last() == entryOk(m_src + u"/1.txt"_s))
            TheRunState().cancelRequested = true;
    };
    Project project;
    fillTable(project.tblDirs, {{u"main"_s, m_dst}});
    fillTable(project.tblFiles, files);
    // Nothing has gone wrong in this run, yet a cancel counts as a failure, for the return value
    // and for the closing line.
    QVERIFY(!RunDeploy(project));

    // The checks stop after that entry and pass; the first entry is still copied.
    QCOMPARE(ui.statusLines,
             checkedMain({entryOk(m_src + u"/1.txt"_s), targetOk(m_dst),
                          copyLine(1, 3, m_src + u"/1.txt"_s, m_dst + u"/1.txt"_s), failureLine}));
    QVERIFY(QFileInfo::exists(m_dst + u"/1.txt"_s));
    QVERIFY(!QFileInfo::exists(m_dst + u"/2.txt"_s));
}

// The same cancel with one file at a time and with eight at once, since a tree may be copied by
// several jobs and has to be finished in both cases.
void TestDeploy::cancelInTreeCopy_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("eine Datei nach der anderen") << 1;
    QTest::newRow("acht zugleich") << 8;
}

// The window stays responsive while a tree is copied: a cancel from within
// the tree finishes the tree and starts no entry after it.
void TestDeploy::cancelInTreeCopy()
{
    QFETCH(int, jobs);
    const QString tree = m_src + u"/baum"_s;
    // Three directories with two files each, so six files are under way when the cancel comes.
    for (const QString &sub : {u"a"_s, u"b"_s, u"c"_s}) {
        for (int i = 1; i <= 2; ++i)
            writeFile(u"%1/%2/%3.txt"_s.arg(tree, sub).arg(i), "inhalt");
    }
    // The entry after the tree; its file must not arrive.
    writeFile(m_src + u"/danach.txt"_s, "danach");
    const Rows files{{tree + u"/*.*"_s, u"{main}/baum"_s, QString(), IncludeSubDirs},
                     {m_src + u"/danach.txt"_s, u"{main}"_s}};

    // Must be set after init, which has just replaced the run state; the next row starts from a
    // new one.
    TheRunState().jobs = jobs;
    RecordingUi ui;
    const QString treeLine = copyLine(1, 2, tree + u"/*.*"_s, m_dst + u"/baum/*.*"_s);
    int pollsInTree = 0;
    ui.onEvents = [&] {
        // The counter rises only while the tree's line is the last one. The first call may come
        // with the line itself, before anything is copied; the cancel waits for the second, so
        // that it falls into the work on the tree.
        if (ui.statusLines.last() == treeLine && ++pollsInTree == 2)
            TheRunState().cancelRequested = true;
    };
    Project project;
    fillTable(project.tblDirs, {{u"main"_s, m_dst}});
    fillTable(project.tblFiles, files);
    QVERIFY(!RunDeploy(project));

    // Fewer than two calls would mean that events were not handled during the copy, and then no
    // cancel would have been made.
    QVERIFY(pollsInTree >= 2);
    QCOMPARE(ui.statusLines.mid(ui.statusLines.size() - 2), (QStringList{treeLine, failureLine}));
    // Looks at the second file in each directory, since a tree given up halfway would lack some of
    // them.
    for (const QString &sub : {u"a"_s, u"b"_s, u"c"_s})
        QVERIFY(QFileInfo::exists(u"%1/baum/%2/2.txt"_s.arg(m_dst, sub)));
    QVERIFY(!QFileInfo::exists(m_dst + u"/danach.txt"_s));
}

// Qt Test calls this before init, when m_src and m_dst do not yet have the values of the row. The
// lines therefore carry %S and %D, which postRuns replaces with source and destination.
void TestDeploy::postRuns_data()
{
    QTest::addColumn<Rows>(
        "operations"); // Nr, cmdline (in the run's source dir), params, workdir, flags
    QTest::addColumn<QStringList>("lines"); // %S stands for the source dir
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("result");

    const QString capture = CaptureOutput + u' ';
    // One text for a program that could not be started and for one that ended with a code other
    // than 0; the second place takes the code, here 3, 5 or -1.
    const QString notRun = u"Vorgang (%1) konnte nicht gestartet werden oder endete mit "
                           "Rückgabewert: %2"_s;
    // The program is not started and does not even exist, yet the run succeeds. The constants in
    // the command and its parameters are still replaced in the log line.
    QTest::newRow("deactivated, expanded all the same")
        << Rows{{u"1"_s, u"{quelle}/nie.sh"_s, u"a {main}"_s, QString(), Deactivated + u' '}}
        << QStringList{u" "_s, u"Überspringe Vorgang (1): \"%S/nie.sh a %D\""_s} << QStringList()
        << true;
    // A program that is not found costs one box and the success of the run, but the loop goes on
    // to number 4. An unknown constant stays in the text as it is, and the blank between program
    // and parameters is there even without parameters.
    QTest::newRow("missing, unresolved and empty program; the next still runs")
        << Rows{{u"1"_s, u"{quelle}/fehlt.sh"_s},
                {u"2"_s, u"{nirgends}/x.sh"_s, u"p"_s},
                {u"3"_s, QString()},
                {u"4"_s, u"{quelle}/gut.sh"_s}}
        << QStringList{u" "_s,
                       u"Verarbeite Vorgang (1): \"%S/fehlt.sh \""_s,
                       u"Datei \"%S/fehlt.sh\" aus Vorgang (1) wurde nicht gefunden."_s,
                       u" "_s,
                       u"Verarbeite Vorgang (2): \"{nirgends}/x.sh p\""_s,
                       u"Datei \"{nirgends}/x.sh\" aus Vorgang (2) wurde nicht gefunden."_s,
                       u" "_s,
                       u"Verarbeite Vorgang (3): \" \""_s,
                       u"Datei \"\" aus Vorgang (3) wurde nicht gefunden."_s,
                       u" "_s,
                       u"Verarbeite Vorgang (4): \"%S/gut.sh \""_s,
                       u"Vorgang (4) wurde erfolgreich gestartet."_s}
        << QStringList{u"Datei \"%S/fehlt.sh\" aus Vorgang (1) wurde nicht gefunden."_s,
                       u"Datei \"{nirgends}/x.sh\" aus Vorgang (2) wurde nicht gefunden."_s,
                       u"Datei \"\" aus Vorgang (3) wurde nicht gefunden."_s}
        << false;
    // The quotes hold "mit Blank" together as one argument. The empty line that the script prints
    // does not reach the log, while its last line does, although no newline ends it.
    QTest::newRow("captured, lines of both streams in order, in the program's directory")
        << Rows{{u"7"_s, u"{quelle}/zeilen.sh"_s, u"\"mit Blank\" zwei"_s, QString(), capture}}
        << QStringList{u" "_s,
                       u"Verarbeite Vorgang (7): \"%S/zeilen.sh \"mit Blank\" zwei\""_s,
                       u"Argument: mit Blank"_s,
                       u"Fehlerkanal"_s,
                       u"Verzeichnis: %S"_s,
                       u"Vorgang (7) wurde erfolgreich gestartet."_s}
        << QStringList() << true;
    // Here a working directory is given, so the script reports the destination and not its own
    // place. What it printed comes before the message about its code.
    QTest::newRow("captured, exit code 3")
        << Rows{{u"1"_s, u"{quelle}/ende.sh"_s, u"3"_s, u"{main}"_s, capture}}
        << QStringList{u" "_s, u"Verarbeite Vorgang (1): \"%S/ende.sh 3\""_s, u"Verzeichnis: %D"_s,
                       notRun.arg(u"1"_s, u"3"_s)}
        << QStringList{notRun.arg(u"1"_s, u"3"_s)} << false;
    // The file exists, so it is not reported as not found; starting it fails, and -1 stands in
    // place of an exit code.
    QTest::newRow("captured, not executable")
        << Rows{{u"1"_s, u"{quelle}/text.txt"_s, QString(), QString(), capture}}
        << QStringList{u" "_s, u"Verarbeite Vorgang (1): \"%S/text.txt \""_s,
                       notRun.arg(u"1"_s, u"-1"_s)}
        << QStringList{notRun.arg(u"1"_s, u"-1"_s)} << false;
    // Without CaptureOutput the line that ende.sh prints is not in the log, but its exit code is
    // still noticed. The 5 fails the run and does not keep the second operation from starting.
    QTest::newRow("launched, exit code 0 and 5, both run")
        << Rows{{u"1"_s, u"{quelle}/ende.sh"_s, u"5"_s}, {u"2"_s, u"{quelle}/ende.sh"_s, u"0"_s}}
        << QStringList{u" "_s,
                       u"Verarbeite Vorgang (1): \"%S/ende.sh 5\""_s,
                       notRun.arg(u"1"_s, u"5"_s),
                       u" "_s,
                       u"Verarbeite Vorgang (2): \"%S/ende.sh 0\""_s,
                       u"Vorgang (2) wurde erfolgreich gestartet."_s}
        << QStringList{notRun.arg(u"1"_s, u"5"_s)} << false;
}

void TestDeploy::postRuns()
{
    QFETCH(Rows, operations);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, boxes);
    QFETCH(bool, result);

    // Needed even though the operations are the subject: a project without file entries fails the
    // checks and would never reach them.
    writeFile(m_src + u"/a.txt"_s, "inhalt");
    writeFile(m_src + u"/text.txt"_s, "inhalt");
    writeScript(m_src + u"/gut.sh"_s, "exit 0");
    writeScript(m_src + u"/ende.sh"_s, "echo \"Verzeichnis: $PWD\"\nexit \"$1\"");
    // Writes one line with the argument, an empty one, one to the error channel, and a last one
    // without a newline, so a single script covers the splitting and the order of both streams.
    writeScript(m_src + u"/zeilen.sh"_s, "echo \"Argument: $1\"\necho\necho Fehlerkanal >&2\n"
                                         "printf 'Verzeichnis: %s' \"$PWD\"");
    // Takes the texts by value and returns the changed copy, so it can be applied to the lines and
    // to the boxes alike.
    const auto place = [&](QStringList texts) {
        for (QString &text : texts)
            text.replace(u"%S"_s, m_src).replace(u"%D"_s, m_dst);
        return texts;
    };

    RecordingUi ui;
    Project project;
    fillTable(project.tblDirs, {{u"quelle"_s, m_src}, {u"main"_s, m_dst}});
    fillTable(project.tblFiles, {{m_src + u"/a.txt"_s, u"{main}"_s}});
    fillTable(project.tblPostRuns, operations);
    QCOMPARE(RunDeploy(project), result);

    QCOMPARE(postRunLines(ui.statusLines),
             QStringList{u"Verarbeite Vorgänge...."_s} + place(lines));
    QCOMPARE(ui.statusLines.last(), result ? successLine : failureLine);
    QCOMPARE(ui.okBoxes, place(boxes));
    // Post-copy processing restarts the bar and counts its rows; the run ends at 0.
    const int count = int(operations.size());
    QCOMPARE(ui.progressMax.last(), count);
    // Two operations give 0, 1, 2, 0. Only the end of the list is compared, because the positions
    // before it come from the checks and the copy loop.
    QList<int> tail{0};
    for (int row = 1; row <= count; ++row)
        tail << row;
    tail << 0;
    QCOMPARE(ui.progressPositions.mid(ui.progressPositions.size() - tail.size()), tail);
}

void TestDeploy::cancelDuringOperation_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QByteArray>("script");
    // The scripts print "bereit" only after they have set their trap, so the cancel cannot arrive
    // while the interrupt would still end them. The launched program has no captured output, so
    // there the line about its start has to serve.
    QTest::addColumn<QString>("cancelAfter"); // the status line after which cancel is confirmed
    QTest::addColumn<QStringList>("lines");   // after the "Verarbeite Vorgang (1)" line
    QTest::addColumn<QStringList>("boxes");
    // In that row a shell in a session of its own writes its process number to "$0.enkel" and then
    // becomes sleep through exec, which keeps the number, so the file names the sleeping process
    // itself. The main script waits until the file has contents before it prints "bereit"; the
    // number is therefore known when the cancel comes.
    QTest::addColumn<bool>("grandchild"); // the program leaves one in a session of its own

    // Expected for a captured program that was stopped by the cancel. The -3 takes the place of an
    // exit code, and "echo nie" must not have been reached.
    const QString killed = u"Vorgang (1) konnte nicht gestartet werden oder endete mit "
                           "Rückgabewert: -3"_s;
    // Ignores the interrupt and waits for a line that never comes.
    QTest::newRow("captured program waiting for input is stopped")
        << CaptureOutput + u' ' << QByteArray("trap '' INT\necho bereit\nread zeile\necho nie")
        << u"bereit"_s << QStringList{u"bereit"_s, killed} << QStringList{killed} << false;
    // What it started in a session of its own is out of its process group,
    // but no less stopped.
    QTest::newRow("captured program's grandchild in its own session is stopped")
        << CaptureOutput + u' '
        << QByteArray("setsid sh -c 'echo $$ > \"$1\"; exec sleep 300' sh \"$0.enkel\" &\n"
                      "while [ ! -s \"$0.enkel\" ]; do sleep 0.01; done\n"
                      "trap '' INT\necho bereit\nread zeile\necho nie")
        << u"bereit"_s << QStringList{u"bereit"_s, killed} << QStringList{killed} << true;
    // The wait goes on until the program ends by itself; then the loop ends.
    QTest::newRow("launched program is waited for")
        << QString() << QByteArray("sleep 0.2\ntouch \"$0.lief\"")
        << u"Verarbeite Vorgang (1): \"%S/vorgang.sh \""_s
        << QStringList{u"Vorgang (1) wurde erfolgreich gestartet."_s} << QStringList() << false;
}

void TestDeploy::cancelDuringOperation()
{
    QFETCH(QString, flags);
    QFETCH(QByteArray, script);
    QFETCH(QString, cancelAfter);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, boxes);
    QFETCH(bool, grandchild);

    writeFile(m_src + u"/a.txt"_s, "inhalt");
    writeScript(m_src + u"/vorgang.sh"_s, script);
    // Belongs to the second operation. It must stay absent, as a cancel during the first ends the
    // loop, whether that program was stopped or waited for.
    const QString marker = m_dst + u"/zweiter-lief"_s;
    writeScript(m_src + u"/zweiter.sh"_s, "touch \"$1\"");
    const QString started = u"Verarbeite Vorgang (1): \"%1/vorgang.sh \""_s.arg(m_src);
    // Only the row for the launched program contains %S; for the others nothing is replaced.
    cancelAfter.replace(u"%S"_s, m_src);

    RecordingUi ui;
    ui.onEvents = [&] {
        if (ui.statusLines.last() == cancelAfter)
            TheRunState().cancelRequested = true;
    };
    Project project;
    fillTable(project.tblDirs, {{u"main"_s, m_dst}});
    fillTable(project.tblFiles, {{m_src + u"/a.txt"_s, u"{main}"_s}});
    fillTable(project.tblPostRuns, {{u"1"_s, m_src + u"/vorgang.sh"_s, QString(), QString(), flags},
                                    {u"2"_s, m_src + u"/zweiter.sh"_s, marker}});
    // Fails in each row, also where the launched program itself ended well and left no box,
    // because the cancel alone decides.
    QVERIFY(!RunDeploy(project));

    QCOMPARE(postRunLines(ui.statusLines),
             QStringList({u"Verarbeite Vorgänge...."_s, u" "_s, started}) + lines);
    QCOMPARE(ui.statusLines.last(), failureLine);
    QCOMPARE(ui.okBoxes, boxes);
    QVERIFY(!QFileInfo::exists(marker));
    // Empty flags mean that the program was launched without capturing. The file it creates as its
    // last step shows that it was left to finish and not stopped.
    if (flags.isEmpty())
        QVERIFY(QFileInfo::exists(m_src + u"/vorgang.sh.lief"_s));
    if (grandchild) {
        bool ok = false;
        const pid_t pid = readAll(m_src + u"/vorgang.sh.enkel"_s).trimmed().toInt(&ok);
        // An empty or unreadable file gives no number. The check for a value above 0 matters too,
        // since kill with 0 would address the process group of the test itself.
        QVERIFY(ok && pid > 0);
        // Signal 0 is not delivered and only tells whether the process exists. One that has ended
        // but has not been collected by its parent still counts as existing.
        const bool alive = ::kill(pid, 0) == 0;
        // A survivor would sleep on for up to 300 seconds after the test, so it is ended before
        // the check below can leave the function.
        if (alive)
            ::kill(pid, SIGKILL);
        QVERIFY2(!alive, "the grandchild outlived the cancel");
    }
}

// A core application is enough, because RecordingUi takes the place of the window.
QTEST_GUILESS_MAIN(TestDeploy)
#include "tst_deploy.moc"
