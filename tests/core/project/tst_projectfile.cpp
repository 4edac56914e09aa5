/*
 * Saves and loads Project objects as real files and compares the bytes, the table rows and the
 * calls made to the user interface. Expected files are spelled out byte for byte, while loaded
 * tables are flattened to one text by dump. Each test declares a RecordingUi before it saves or
 * loads; it is not passed on, yet collects what is reported. The tests share m_dir and keep apart
 * by file name, except failedSaveKeepsOldFile, which needs a directory of its own to look for
 * leftovers.
 */
#include "core/project/ProjectFile.h"

#include "RecordingUi.h"
#include "TableRows.h"
#include "TestFiles.h"
#include "core/text/TextRules.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Cells are parted by a bar and rows by a spaced slash, so two post-copy rows read 1|a||| /
// 2|b|||. Empty cells stay visible as adjacent bars, which lets the expectations below check
// padding.
QString dump(const ProjectTable &table)
{
    return rows(table).join(u" / ");
}

// InsertRow puts the new row before the current one, so tblFiles ends up with *.txt first and
// b.dll second, although b.dll is inserted first. The options end in a space that
// newFileHasExactLayout expects to be gone from the file.
void fillSample(Project &project)
{
    project.ReferenceFile = u"{main}/app.exe"_s;
    project.tblDirs.InsertRow({u"main"_s, u"/srv/out"_s});
    project.tblFiles.InsertRow({u"/src/b.dll"_s, u"{main}"_s, QString(), u"CheckFileVersion "_s});
    project.tblFiles.InsertRow({u"/src/*.txt"_s, u"{main}"_s, u"doc"_s, u"IncludeSubDirs "_s});
    project.tblPostRuns.InsertRow(
        {u"1"_s, u"/usr/bin/iscc"_s, u"setup.iss"_s, u"{main}"_s, u"CaptureOutput "_s});
}

// Files left beside a target by an interrupted or failed save.
QStringList strayFiles(const QDir &dir, const QStringList &expected)
{
    // Hidden is needed to see names with a leading dot, which entryList would otherwise leave out.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

// Gives 0 to 39 characters, as the upper bound is exclusive. The alphabet mixes the characters
// that mean something in the file (semicolon, hash, equals sign, line breaks) with umlauts and the
// euro sign, so random cells run into both quoting and encoding.
QString randomText(QRandomGenerator &random)
{
    static const QString alphabet = u"ab Zü;#%{}/\\.-ÄÖß€\r\n="_s;
    QString text;
    const int length = random.bounded(0, 40);
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(alphabet.size()));
    return text;
}

} // namespace

class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void newFileHasExactLayout();
    void emptyProjectWritesSettingsOnly();
    void existingFileIsUpdatedInPlace();
    void loadReadsRowsAsWritten_data();
    void loadReadsRowsAsWritten();
    void loadReversesDestinationsAndFiles();
    void loadSkipsRowWithBadNr();
    void loadSkipsDestinationWithTakenName();
    void loadTellsTheUserInterface();
    void loadOfMissingFileChangesNothing();
    void roundTripKeepsEveryText();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void windows1252ProjectKeepsUmlauts();

private:
    QTemporaryDir m_dir;
};

void TestProjectFile::newFileHasExactLayout()
{
    RecordingUi ui;
    Project project;
    fillSample(project);
    project.ProjectModified = true;
    const QString path = m_dir.filePath(u"layout.prj"_s);
    QVERIFY(SaveProject(project, path));
    QCOMPARE(readAll(path), QByteArray("[Settings]\r\n"
                                       "FileVersionCheckSourceFile={main}/app.exe\r\n"
                                       "[PostRuns]\r\n"
                                       "0=1;/usr/bin/iscc;setup.iss;{main};CaptureOutput\r\n"
                                       "[DestDirs]\r\n"
                                       "0=main;/srv/out\r\n"
                                       // Last row first: the reader inserts each row
                                       // before the one it read last.
                                       "[Files]\r\n"
                                       "0=/src/b.dll;{main};;CheckFileVersion\r\n"
                                       "1=/src/*.txt;{main};doc;IncludeSubDirs\r\n"));
    QVERIFY(!project.ProjectModified);
    QCOMPARE(project.ProjectPath, path);
    QCOMPARE(ui.busyChanges, QList<bool>({true, false}));
    QCOMPARE(ui.captions.constLast(), MainCaption(path));
    // Saving walks the files table and leaves its cursor behind the last row; with two rows
    // RowNumber is then 2.
    QVERIFY(project.tblFiles.AtEnd());
    QCOMPARE(project.tblFiles.RowNumber(), 2);
}

// A table without rows gets no section at all, while the setting is written even when its value is
// empty.
void TestProjectFile::emptyProjectWritesSettingsOnly()
{
    RecordingUi ui;
    Project project;
    const QString path = m_dir.filePath(u"empty.prj"_s);
    QVERIFY(SaveProject(project, path));
    QCOMPARE(readAll(path), QByteArray("[Settings]\r\nFileVersionCheckSourceFile=\r\n"));
}

// Sections that belong to tables are taken out and, if the table has rows, written anew at the
// end: [PostRuns] vanishes, and [Files] moves behind [Tail] without its old key 9. The settings
// section is found in spite of its lower-case name and changed where it stands, so Other and the
// foreign sections keep their text.
void TestProjectFile::existingFileIsUpdatedInPlace()
{
    RecordingUi ui;
    const QString path = m_dir.filePath(u"inplace.prj"_s);
    QVERIFY(writeAll(path, "[Own]\r\nx=1\r\n"
                           "[PostRuns]\r\n0=5;old\r\n"
                           "[settings]\r\nFileVersionCheckSourceFile=old\r\nOther=kept\r\n"
                           "[Files]\r\n0=old;{a}\r\n9=older;{a}\r\n"
                           "[Tail]\r\ny=2\r\n"));
    // QFile::permissions reports the rights of the owner and those of the current user separately,
    // so both pairs must be named for the comparison at the end to hold. Saving must not widen the
    // mode of a private file.
    const auto privateMode =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(QFile::setPermissions(path, privateMode));
    Project project;
    // Two cells are given but four fields are written, hence the two semicolons at the end of the
    // expected line.
    project.tblFiles.InsertRow({u"/new"_s, u"{b}"_s});
    QVERIFY(SaveProject(project, path));
    QCOMPARE(readAll(path), QByteArray("[Own]\r\nx=1\r\n"
                                       "[settings]\r\nFileVersionCheckSourceFile=\r\nOther=kept\r\n"
                                       "[Tail]\r\ny=2\r\n"
                                       "[Files]\r\n0=/new;{b};;\r\n"));
    QCOMPARE(QFile::permissions(path), privateMode);
}

// A dumped destination has two cells, a post-copy operation five and a file entry four, so a
// complete row shows one, four or three bars.
void TestProjectFile::loadReadsRowsAsWritten_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("dirs");
    QTest::addColumn<QString>("postRuns");
    QTest::addColumn<QString>("files");
    // Without a separator the whole value is the directory and the name stays empty.
    QTest::newRow("destination without separator")
        << QByteArray("[DestDirs]\r\n0=/only/dir\r\n") << u"|/only/dir"_s << QString() << QString();
    // Splitting stops at the first separator, and the spaces around both parts are dropped.
    QTest::newRow("further separators stay in the directory")
        << QByteArray("[DestDirs]\r\n0= x ; C:\\a;b \r\n") << u"x|C:\\a;b"_s << QString()
        << QString();
    QTest::newRow("two fields pad the file entry")
        << QByteArray("[Files]\r\n0=/a;{m}\r\n") << QString() << QString() << u"/a|{m}||"_s;
    QTest::newRow("seven fields keep the first five")
        << QByteArray("[PostRuns]\r\n0=1;p;q;w;f;x;y\r\n") << QString() << u"1|p|q|w|f"_s
        << QString();
    QTest::newRow("empty value gives an unset row")
        << QByteArray("[PostRuns]\r\n0=\r\n") << QString() << u"||||"_s << QString();
    QTest::newRow("post-copy operations sorted by Nr")
        << QByteArray("[PostRuns]\r\n0=3;c\r\n1=1;a\r\n2=2;b\r\n") << QString()
        << u"1|a||| / 2|b||| / 3|c|||"_s << QString();
    // File entries come out in reverse order of their lines, so the first line, key 7, ends up
    // last; sorting by key would give /seven first. The replace shortens the four bars after
    // /three to three, making the expected text /three||| / /seven|||.
    QTest::newRow("key names play no part")
        << QByteArray("[Files]\r\n7=/seven\r\n3=/three\r\n") << QString() << QString()
        << u"/three|||| / /seven|||"_s.replace(u"||||"_s, u"|||"_s);
    // The separator between two hashes does not split, and the text keeps the hashes: a#;#b stays
    // one cell and c is the second.
    QTest::newRow("hash quotes a separator as an older writer left it")
        << QByteArray("[Files]\r\n0=a#;#b;c\r\n") << QString() << QString() << u"a#;#b|c||"_s;
    // The hash after a is never closed, so the separators behind it no longer split and the whole
    // value lands in the first cell.
    QTest::newRow("single hash joins the later fields")
        << QByteArray("[Files]\r\n0=a#b;c;d\r\n") << QString() << QString() << u"a#b;c;d|||"_s;
    // There is no separator between the hashes, so they are part of the text and stay. In the next
    // row the hashes enclose a;b and are removed as quotes.
    QTest::newRow("plain field that only looks quoted")
        << QByteArray("[Files]\r\n0=#x#;{m}\r\n") << QString() << QString() << u"#x#|{m}||"_s;
    QTest::newRow("quoted destination name")
        << QByteArray("[DestDirs]\r\n0=#a;b#;/d;e\r\n") << u"a;b|/d;e"_s << QString() << QString();
    QTest::newRow("no sections at all")
        << QByteArray("just text\r\n") << QString() << QString() << QString();
}

void TestProjectFile::loadReadsRowsAsWritten()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, dirs);
    QFETCH(QString, postRuns);
    QFETCH(QString, files);
    RecordingUi ui;
    const QString path = m_dir.filePath(u"rows.prj"_s);
    QVERIFY(writeAll(path, content));
    Project project;
    QVERIFY(LoadProject(project, path));
    QCOMPARE(dump(project.tblDirs), dirs);
    QCOMPARE(dump(project.tblPostRuns), postRuns);
    QCOMPARE(dump(project.tblFiles), files);
    // Padding, dropping surplus fields and missing sections pass without a message, unlike a bad
    // Nr or a taken name.
    QVERIFY(ui.statusLines.isEmpty());
}

void TestProjectFile::loadReversesDestinationsAndFiles()
{
    RecordingUi ui;
    const QString path = m_dir.filePath(u"order.prj"_s);
    QVERIFY(writeAll(path, "[DestDirs]\r\n0=A;/a\r\n1=B;/b\r\n2=C;/c\r\n"));
    Project project;
    QVERIFY(LoadProject(project, path));
    // A goes in first, B before it and C before B. Saving writes from the last row to the first,
    // which turns C, B, A back into A, B, C.
    QCOMPARE(dump(project.tblDirs), u"C|/c / B|/b / A|/a"_s);
    // Saved, the file stays as it was, so that loading it again gives the
    // same order.
    QVERIFY(SaveProject(project, path));
    QCOMPARE(readAll(path), QByteArray("[Settings]\r\nFileVersionCheckSourceFile=\r\n"
                                       "[DestDirs]\r\n0=A;/a\r\n1=B;/b\r\n2=C;/c\r\n"));
    QVERIFY(LoadProject(project, path));
    QCOMPARE(dump(project.tblDirs), u"C|/c / B|/b / A|/a"_s);
}

void TestProjectFile::loadSkipsRowWithBadNr()
{
    RecordingUi ui;
    const QString path = m_dir.filePath(u"badnr.prj"_s);
    QVERIFY(
        writeAll(path, "[PostRuns]\r\n0=2;two\r\nx=zwei;bad\r\n1=1;one\r\n[Files]\r\n0=/f\r\n"));
    Project project;
    // A bad row does not fail the load: it is left out, and the rows and sections after it are
    // still read.
    QVERIFY(LoadProject(project, path));
    QCOMPARE(dump(project.tblPostRuns), u"1|one||| / 2|two|||"_s);
    QCOMPARE(project.tblFiles.RowCount(), 1);
    QCOMPARE(ui.statusLines.size(), 1);
    QVERIFY(ui.statusLines.constFirst().contains(u"[PostRuns] x"_s));
    QVERIFY(ui.statusLines.constFirst().contains(u"\"zwei\""_s));
    // Leaving out a row does not count as a change by the user, so the project is not marked as
    // modified.
    QVERIFY(!project.ProjectModified);
    QCOMPARE(ui.busyChanges.constLast(), false);

    // The fault stays with the project until it is loaded again or saved.
    QCOMPARE(project.LoadFaults, ui.statusLines);
    QVERIFY(LoadProject(project, path));
    // Still one fault, not two: loading starts a new list instead of adding to the old one.
    QCOMPARE(project.LoadFaults.size(), 1);
    // The copy gets the two good rows only, while the file at path keeps its bad one. The loads
    // below rely on this: the first brings the fault back, the second must clear it without a save
    // in between.
    QVERIFY(SaveProject(project, m_dir.filePath(u"badnr-saved.prj"_s)));
    QVERIFY(project.LoadFaults.isEmpty());
    QVERIFY(LoadProject(project, path));
    QCOMPARE(project.LoadFaults.size(), 1);
    QVERIFY(LoadProject(project, m_dir.filePath(u"badnr-saved.prj"_s)));
    QVERIFY(project.LoadFaults.isEmpty());
}

// Letter case aside, as references name destinations; rows without a name
// may be several.
void TestProjectFile::loadSkipsDestinationWithTakenName()
{
    RecordingUi ui;
    const QString path = m_dir.filePath(u"dupname.prj"_s);
    QVERIFY(writeAll(path, "[DestDirs]\r\n0=app;/a\r\n1=;/leer1\r\n2=APP;/b\r\n3=;/leer2\r\n"
                           "4=x;/x\r\n5=app;/c\r\n"));
    Project project;
    QVERIFY(LoadProject(project, path));
    // The first line with a name wins, so APP under key 2 and app under key 5 are dropped. The two
    // nameless rows both stay, and the rest appears in reverse order of the file.
    QCOMPARE(dump(project.tblDirs), u"x|/x / |/leer2 / |/leer1 / app|/a"_s);
    // The fault names the key and the name as spelled in the file. Passing the three texts to arg
    // in one call fills the places together, so a percent sign in the path would not be taken for
    // a place.
    const QString fault = u"Projektdatei \"%1\", [DestDirs] %2: der Name \"%3\" ist bereits "
                          "vergeben, das Ziel wurde nicht übernommen."_s;
    QCOMPARE(project.LoadFaults,
             QStringList({fault.arg(path, u"2"_s, u"APP"_s), fault.arg(path, u"5"_s, u"app"_s)}));
    QCOMPARE(ui.statusLines, project.LoadFaults);
    QVERIFY(!project.ProjectModified);
}

// The project starts out filled and modified, and the user interface already holds a status line,
// so the checks can tell what loading resets. The file has settings only; the three tables must
// therefore end up empty rather than keep the sample rows.
void TestProjectFile::loadTellsTheUserInterface()
{
    RecordingUi ui;
    ui.addStatusLine(u"left from before"_s);
    const QString path = m_dir.filePath(u"ui.prj"_s);
    QVERIFY(writeAll(path, "[Settings]\r\nFileVersionCheckSourceFile=/ref.exe\r\n"));
    Project project;
    fillSample(project);
    project.ProjectModified = true;
    QVERIFY(LoadProject(project, path));
    QCOMPARE(project.ReferenceFile, u"/ref.exe"_s);
    QCOMPARE(project.tblDirs.RowCount() + project.tblFiles.RowCount() +
                 project.tblPostRuns.RowCount(),
             0);
    QVERIFY(!project.ProjectModified);
    QCOMPARE(project.ProjectPath, path);
    QCOMPARE(ui.statusClears, 1);
    QVERIFY(ui.statusLines.isEmpty());
    QCOMPARE(ui.busyChanges, QList<bool>({true, false}));
    QCOMPARE(ui.fileListRefills, 1);
    QCOMPARE(ui.constantsRefills, 1);
    QCOMPARE(ui.pages, QList<Page>({Page::DirsFiles}));
    QCOMPARE(ui.captions, QStringList({MainCaption(path)}));
}

void TestProjectFile::loadOfMissingFileChangesNothing()
{
    RecordingUi ui;
    Project project;
    fillSample(project);
    QVERIFY(!LoadProject(project, m_dir.filePath(u"missing.prj"_s)));
    // A directory exists but cannot be read as a project. Both failures must come before the
    // tables are emptied, the status lines cleared or the busy state set.
    QVERIFY(!LoadProject(project, m_dir.path()));
    QCOMPARE(project.tblFiles.RowCount(), 2);
    QVERIFY(ui.busyChanges.isEmpty());
    QCOMPARE(ui.statusClears, 0);
}

void TestProjectFile::roundTripKeepsEveryText()
{
    RecordingUi ui;
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    QRandomGenerator random(20261215);
    const QString path = m_dir.filePath(u"random.prj"_s);
    for (int round = 0; round < 30; ++round) {
        Project saved;
        // Found by fuzzing: a name with a leading "#" and a directory with
        // "#" and ";" further on.
        saved.tblDirs.InsertRow({u"#y"_s, u"=x%25#;{main};;Check"_s});
        // Written without quotes, the row above would read #y;=x%25#;{main};;Check. The hashes
        // then enclose a separator and would pass for quotes, giving the name y;=x%25 and the
        // directory {main};;Check.
        saved.tblDirs.InsertRow({u"#"_s, u"#;#"_s});
        // The reference file is trimmed before it is saved, so the comparison below does not ask
        // for control characters at its ends to survive.
        saved.ReferenceFile = TrimControls(randomText(random));
        for (int i = 0; i < 5; ++i) {
            saved.tblDirs.InsertRow({randomText(random), randomText(random)});
            saved.tblFiles.InsertRow(
                {randomText(random), randomText(random), randomText(random), randomText(random)});
            // Nr lies between -5 and 4. Five rows drawn from ten values share a number in about 70
            // of 100 rounds, which exercises the order of equal ones.
            saved.tblPostRuns.InsertRow({QString::number(random.bounded(-5, 5)), randomText(random),
                                         randomText(random), randomText(random),
                                         randomText(random)});
        }
        QVERIFY(SaveProject(saved, path));
        Project loaded;
        QVERIFY(LoadProject(loaded, path));
        QCOMPARE(loaded.ReferenceFile, saved.ReferenceFile);
        QCOMPARE(rows(loaded.tblDirs), rows(saved.tblDirs));
        QCOMPARE(rows(loaded.tblFiles), rows(saved.tblFiles));
        // Also rows of equal Nr keep their order.
        QCOMPARE(rows(loaded.tblPostRuns), rows(saved.tblPostRuns));
    }
}

void TestProjectFile::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("directory missing") << u"missing-dir"_s;
    QTest::newRow("target is a directory") << u"directory"_s;
    QTest::newRow("disk full") << u"disk-full"_s;
}

// Whatever the cause, a failed save must leave the old file, the modified mark, the project path
// and the window title as they were, and report the failure once in a message box and in the same
// words as a status line.
void TestProjectFile::failedSaveKeepsOldFile()
{
    QFETCH(QString, fault);
    RecordingUi ui;
    // Not m_dir, where the files of other tests would be reported as strays.
    QTemporaryDir dir;
    QString path = dir.filePath(u"old.prj"_s);
    const QByteArray old = "[Settings]\r\nFileVersionCheckSourceFile=/old\r\n";
    QVERIFY(writeAll(path, old));

    Project project;
    fillSample(project);
    // The 2000 rows take at least 27 bytes each, over 54000 in all, so the file cannot fit under
    // the limit of 4096 bytes set below.
    for (int i = 0; i < 2000; ++i)
        project.tblFiles.InsertRow({u"/src/file%1.dat"_s.arg(i), u"{main}"_s});
    project.ProjectModified = true;
    project.ProjectPath = u"/before.prj"_s;

    rlimit previousLimit{};
    if (fault == u"missing-dir") {
        path = dir.filePath(u"nowhere/new.prj"_s);
    } else if (fault == u"directory") {
        path = dir.path();
    } else {
        // A file size limit makes writes fail like a full disk does.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previousLimit);
        // Only the soft limit is lowered. The hard one stays, because a process without privileges
        // could not raise it again. Ignoring SIGXFSZ beforehand matters as well, since its default
        // action ends the process.
        const rlimit small{4096, previousLimit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const bool saved = SaveProject(project, path);
    // Lifted before the first check: a failing QVERIFY returns at once and would leave the limit
    // on for the rest of the run.
    if (fault == u"disk-full")
        setrlimit(RLIMIT_FSIZE, &previousLimit);

    QVERIFY(!saved);
    QCOMPARE(readAll(dir.filePath(u"old.prj"_s)), old);
    QCOMPARE(strayFiles(QDir(dir.path()), {u"old.prj"_s}), QStringList());
    QVERIFY(project.ProjectModified);
    QCOMPARE(project.ProjectPath, u"/before.prj"_s);
    QCOMPARE(ui.okBoxes.size(), 1);
    QVERIFY(ui.okBoxes.constFirst().contains(path));
    QCOMPARE(ui.statusLines, ui.okBoxes);
    QCOMPARE(ui.busyChanges.constLast(), false);
    QVERIFY(ui.captions.isEmpty());
}

void TestProjectFile::windows1252ProjectKeepsUmlauts()
{
    RecordingUi ui;
    const QString path = m_dir.filePath(u"win.prj"_s);
    // The literal is split after \xdf because a hex escape takes in each hex digit that follows,
    // and the e of the file name is one. The bytes f6, df and fc are not valid UTF-8 here, so the
    // text has to be read as Windows-1252.
    QVERIFY(writeAll(path, "[Settings]\r\nFileVersionCheckSourceFile=C:\\Gr\xf6\xdf"
                           "e.exe\r\n"
                           "[DestDirs]\r\n0=Ausgabe;C:\\M\xfcll\r\n"));
    Project project;
    QVERIFY(LoadProject(project, path));
    QCOMPARE(project.ReferenceFile, u"C:\\Größe.exe"_s);
    QCOMPARE(dump(project.tblDirs), u"Ausgabe|C:\\Müll"_s);
}

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
