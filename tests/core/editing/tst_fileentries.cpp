// The file entries behind the page of destinations and files: the file list
// in the order of the entries with its fill and store, the rows that drops add and where they go,
// the duplicate test and the values of the file settings dialog, on real
// files in a temporary directory.
#include "EditingFixtures.h"
#include "RecordingUi.h"
#include "core/editing/FileEntries.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads lines(), which follows the sort of the view. The tests set it against tableColumn(), which
// reads the table, to tell a sorted view from a changed table.
QStringList sources(const FileListModel &list)
{
    QStringList texts;
    for (const FileLine &line : list.lines())
        texts << line[FilesCol::datei];
    return texts;
}

// The column Nr as the list shows it, top to bottom.
QStringList positions(const FileListModel &list)
{
    QStringList texts;
    // Goes through index() and data() as a view would, so the numbers come in view order and not
    // counted by row: a list sorted descending gives 4, 3, 2, 1.
    for (int row = 0; row < list.rowCount(); ++row)
        texts << list.index(row, FileListModel::Nr).data().toString();
    return texts;
}

// Rows in the given order (each inserted before the one inserted last).
void fillFiles(ProjectTable &files, const QList<QStringList> &rows)
{
    // InsertRow puts the new row above the current one and makes it current, so the rows go in
    // from last to first. For A, B, C the table grows as C, then B C, then A B C, and the first
    // row is current at the end.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        files.InsertRow(*row);
}

// Plays the user in the directory question. Each call notes the name it was asked about and hands
// out the next prepared decision, then a default one when none are left. The callback writes
// through asked, so the list must outlive it; a null pointer will do only where no directory is
// dropped.
DecideDirectory answers(QList<DirectoryDecision> decisions, QStringList *asked)
{
    // The lambda owns a copy of the decisions and shortens it with each call, which is why it must
    // be mutable.
    return [decisions, asked](const QString &name) mutable {
        asked->append(name);
        return decisions.isEmpty() ? DirectoryDecision{} : decisions.takeFirst();
    };
}

} // namespace

// QtTest calls a slot ending in _data first and then runs the slot of the same name once for each
// row. No state is kept in the class: every test builds its own lists, projects and directories,
// so the tests do not depend on their order.
class TestFileEntries : public QObject
{
    Q_OBJECT

private slots:
    void fillAndStoreKeepTheTableOrder();
    void titleClicksCycleAndNumbersComeFirst_data();
    void titleClicksCycleAndNumbersComeFirst();
    void copyTextHasTitleLine();
    void removeKeepsTheOtherLines();
    void duplicateTestIgnoresOnlyAsciiCase_data();
    void duplicateTestIgnoresOnlyAsciiCase();
    void droppedFilesLandBeforeTheLastRow_data();
    void droppedFilesLandBeforeTheLastRow();
    void droppedDirectoryEachFile();
    void droppedDirectoryAsPattern_data();
    void droppedDirectoryAsPattern();
    void duplicateQuestion_data();
    void duplicateQuestion();
    void droppedDestinationsStandAboveCurrentRow();
    void settingsForOneLine_data();
    void settingsForOneLine();
    void settingsForSeveralLines_data();
    void settingsForSeveralLines();
};

// The list shows the entries in the order a deploy takes them, numbered; a
// title click sorts the view only, not the table.
void TestFileEntries::fillAndStoreKeepTheTableOrder()
{
    // Collects the busy changes that are compared after the fill.
    RecordingUi ui;
    Project project; // the tables report their changes to it
    ProjectTable &files = project.tblFiles;
    // The second row carries blanks around its source and behind its flag to show that the fill
    // trims them. Rows may be shorter than the table; the cells left out read as empty.
    fillFiles(files, {{QStringLiteral("/q/b.txt"), QStringLiteral("{main}")},
                      {QStringLiteral("  /q/a.txt "), QStringLiteral("{x}"), QStringLiteral("n"),
                       QStringLiteral("CheckFileVersion ")},
                      {QStringLiteral("/q/C.txt"), QStringLiteral("{main}")},
                      {QStringLiteral("/q/Ä.txt"), QStringLiteral("{main}")}});
    FileListModel list;
    // Checks the model's signals and indexes on each change from here on and reports a breach as a
    // failure of this test, so it must be attached before the list is filled.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The fill walks the table with the table's own cursor and leaves it at the end, as checked
    // below. Code that needs a certain current row must set it again afterwards.
    FillFileList(files, list);
    const QStringList tableOrder = {QStringLiteral("/q/b.txt"), QStringLiteral("/q/a.txt"),
                                    QStringLiteral("/q/C.txt"), QStringLiteral("/q/Ä.txt")};
    QCOMPARE(sources(list), tableOrder);
    QCOMPARE(positions(list), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QCOMPARE(list.headerData(FileListModel::Nr, Qt::Horizontal).toString(), u"Nr"_s);
    QCOMPARE(list.lines().at(1)[FilesCol::flags], QStringLiteral("CheckFileVersion"));
    QVERIFY(files.AtEnd());
    QCOMPARE(files.RowNumber(), 4);
    // The busy state goes on once and off once for the whole fill, not for each row.
    QCOMPARE(ui.busyChanges, QList<bool>({true, false}));

    list.titleClicked(FileListModel::Quelldatei);
    // The order goes by character code, not by language: C (0x43) stands before a (0x61) and b
    // (0x62), and Ä (0xC4) comes last.
    QCOMPARE(sources(list), QStringList({QStringLiteral("/q/C.txt"), QStringLiteral("/q/a.txt"),
                                         QStringLiteral("/q/b.txt"), QStringLiteral("/q/Ä.txt")}));
    // The numbers travel with their lines: C was entry 3, a entry 2, b entry 1 and Ä entry 4.
    QCOMPARE(positions(list), QStringList({u"3"_s, u"2"_s, u"1"_s, u"4"_s}));
    // Stored while the view is still sorted by source. The table must nevertheless get the order
    // of the entries, since a deploy takes them in that order.
    StoreFileList(files, list);
    QCOMPARE(tableColumn(files, FilesCol::datei), tableOrder);
    // The target name n still belongs to the second entry, so whole lines are put back in order
    // and not just their sources.
    QCOMPARE(tableColumn(files, FilesCol::zieldateiname),
             QStringList({QString(), QStringLiteral("n"), QString(), QString()}));
    // Storing reads the list without emptying it.
    QCOMPARE(sources(list).size(), 4);

    // The first click on another column starts ascending, whatever the column before had, and the
    // second turns it round.
    list.titleClicked(FileListModel::Nr);
    list.titleClicked(FileListModel::Nr);
    QCOMPARE(positions(list), QStringList({u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
}

void TestFileEntries::titleClicksCycleAndNumbersComeFirst_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("expected");
    // Leading numbers compare by value, so 2 stands before 10, where plain text would put "10 a"
    // first. Texts without a number follow by character code, B (66) before a (97).
    QTest::newRow("Ziel aufsteigend") << int(FileListModel::Ziel) << 1
                                      << QStringList{QStringLiteral("2 b"), QStringLiteral("10 a"),
                                                     QStringLiteral("B"), QStringLiteral("a")};
    // Exactly the ascending order reversed, so the numbers now come last.
    QTest::newRow("Ziel absteigend") << int(FileListModel::Ziel) << 2
                                     << QStringList{QStringLiteral("a"), QStringLiteral("B"),
                                                    QStringLiteral("10 a"), QStringLiteral("2 b")};
    // The third click sorts ascending again; clicking does not lead back to the unsorted list.
    QTest::newRow("Ziel wieder aufsteigend")
        << int(FileListModel::Ziel) << 3
        << QStringList{QStringLiteral("2 b"), QStringLiteral("10 a"), QStringLiteral("B"),
                       QStringLiteral("a")};
}

void TestFileEntries::titleClicksCycleAndNumbersComeFirst()
{
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, expected);
    FileListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The sources /1 to /4 name the place of each entry, so the order of the entries can be
    // recognised after the sort.
    list.setLines({{QStringLiteral("/1"), QStringLiteral("a")},
                   {QStringLiteral("/2"), QStringLiteral("10 a")},
                   {QStringLiteral("/3"), QStringLiteral("B")},
                   {QStringLiteral("/4"), QStringLiteral("2 b")}});
    for (int click = 0; click < clicks; ++click)
        list.titleClicked(column);
    QStringList shown;
    // The model's column number also serves as the index into the line. That holds for Ziel, the
    // column all the data rows use.
    for (const FileLine &line : list.lines())
        shown << line[column];
    QCOMPARE(shown, expected);
    // An odd number of clicks ends ascending, an even one descending.
    QCOMPARE(list.sortOrder(), clicks % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);

    // The next change of a source returns to the order of the entries.
    list.changeLines(
        {int(sources(list).indexOf(QStringLiteral("/4")))},
        [](FileLine &line) { line[FilesCol::datei] = QStringLiteral("/5"); }, true);
    // -1 stands for no sort column. The row handed to changeLines was one of the view: /4 holds "2
    // b" and so stood in row 0 after one click and in row 3 after two. Its new source /5 takes the
    // fourth place, that of its entry.
    QCOMPARE(list.sortColumn(), -1);
    QCOMPARE(sources(list), QStringList({QStringLiteral("/1"), QStringLiteral("/2"),
                                         QStringLiteral("/3"), QStringLiteral("/5")}));
}

void TestFileEntries::copyTextHasTitleLine()
{
    FileListModel list;
    list.setLines({{QStringLiteral("/b"), QStringLiteral("{main}"), QString(),
                    QStringLiteral("IncludeSubDirs")},
                   {QStringLiteral("/a"), QStringLiteral("{x}"), QStringLiteral("n"), QString()}});
    // Fields are parted by tabs and every line, the last too, ends with a newline. The column Nr
    // is left out, and the empty target name still keeps its place, hence the two tabs before the
    // flags.
    QCOMPARE(
        list.copyText({0}),
        QStringLiteral("Quelldatei\tZiel\tZieldateiname\tFlags\n/b\t{main}\t\tIncludeSubDirs\n"));
    // An empty selection copies the whole list: the title line and two entries make three
    // newlines.
    QCOMPARE(list.copyText({}).count(u'\n'), 3);
}

void TestFileEntries::removeKeepsTheOtherLines()
{
    FileListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<FileLine> lines;
    for (const char *name : {"a", "b", "c", "d", "e"})
        lines << FileLine{QLatin1String(name)};
    list.setLines(lines);
    list.titleClicked(FileListModel::Nr);
    list.titleClicked(FileListModel::Nr); // e d c b a
    // The rows are those of the view, so 0, 3 and 4 mean e, b and a. They are all meant as they
    // stood before the call; a removal must not shift the ones still to come.
    list.removeLines({0, 3, 4});
    QCOMPARE(sources(list), QStringList({QStringLiteral("d"), QStringLiteral("c")}));
    // The entries left are numbered anew, c as 1 and d as 2, and the view stays sorted descending.
    QCOMPARE(positions(list), QStringList({u"2"_s, u"1"_s}));
}

void TestFileEntries::duplicateTestIgnoresOnlyAsciiCase_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<bool>("listed");
    // Both the directory and the file name may differ in the case of the letters A to Z.
    QTest::newRow("a bis z") << QStringLiteral("/Quellen/App.EXE")
                             << QStringLiteral("/quellen/app.exe") << true;
    // Ä and ä count as different letters here, so the second path is a new entry.
    QTest::newRow("Umlaut") << QStringLiteral("/q/Ärger.txt") << QStringLiteral("/q/ärger.txt")
                            << false;
    // The stored source is trimmed before the comparison.
    QTest::newRow("gespeichert mit Leerzeichen")
        << QStringLiteral("  /q/a ") << QStringLiteral("/q/a") << true;
    // The dropped path is compared as it is: its trailing blank makes it another path. Trimming
    // therefore applies to one side only.
    QTest::newRow("fallengelassen mit Leerzeichen")
        << QStringLiteral("/q/a") << QStringLiteral("/q/a ") << false;
}

void TestFileEntries::duplicateTestIgnoresOnlyAsciiCase()
{
    QFETCH(QString, stored);
    QFETCH(QString, dropped);
    QFETCH(bool, listed);
    Project project;
    // The entry to be found stands between two others, so a hit is neither the first nor the last
    // row.
    fillFiles(project.tblFiles, {{QStringLiteral("/x")}, {stored}, {QStringLiteral("/y")}});
    project.tblFiles.MoveFirst();
    QCOMPARE(IsFileInList(project.tblFiles, dropped), listed);
    // The cursor ends behind the last row whether or not the path was found. A caller cannot take
    // the current row for the hit.
    QVERIFY(project.tblFiles.AtEnd());
    QCOMPARE(project.tblFiles.RowNumber(), 3);
}

void TestFileEntries::droppedFilesLandBeforeTheLastRow_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // X goes into the empty list and is then the last row. Y is put before it, giving Y X, and Z
    // again before X, giving Y Z X.
    QTest::newRow("leere Liste") << QStringList{}
                                 << QStringList{QStringLiteral("Y"), QStringLiteral("Z"),
                                                QStringLiteral("X")};
    // C stays last throughout: A B X C, then A B X Y C, then A B X Y Z C. The dropped files thus
    // keep their order among themselves.
    QTest::newRow("Liste mit Zeilen")
        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X"),
                       QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("C")};
}

void TestFileEntries::droppedFilesLandBeforeTheLastRow()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    RecordingUi ui;
    QTemporaryDir dir;
    Project project;
    QList<QStringList> rows;
    for (const QString &name : before)
        rows << QStringList{dir.filePath(name), QStringLiteral("{main}")};
    fillFiles(project.tblFiles, rows);
    // The first row is made current to show that the place of the new rows depends on the last row
    // and not on the current one.
    project.tblFiles.MoveFirst();
    QStringList dropped;
    for (const QString &name : {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}) {
        // The dropped files really exist on disk, while the rows from before are only text in the
        // table.
        writeFile(dir.filePath(name));
        dropped << dir.filePath(name);
    }
    QStringList asked;
    AddDroppedPaths(project, dropped, answers({}, &asked));
    QStringList expected;
    for (const QString &name : after)
        expected << dir.filePath(name);
    QCOMPARE(tableColumn(project.tblFiles, FilesCol::datei), expected);
    // The rows from before were given {main} already, so a full count means that each dropped file
    // got it as its destination too.
    QCOMPARE(tableColumn(project.tblFiles, FilesCol::ziel).count(QStringLiteral("{main}")),
             after.size());
    QVERIFY(project.ProjectModified);
    // Plain files are added without the question about directories.
    QVERIFY(asked.isEmpty());
}

void TestFileEntries::droppedDirectoryEachFile()
{
    RecordingUi ui;
    QTemporaryDir dir;
    // The tree has a plain file, a hidden one, one in a subdirectory and one below .svn, so each
    // of these cases shows in the entries.
    const QString app = dir.filePath(QStringLiteral("App"));
    writeFile(app + QStringLiteral("/liesmich.txt"));
    writeFile(app + QStringLiteral("/.versteckt"));
    writeFile(app + QStringLiteral("/bin/x.dll"));
    writeFile(app + QStringLiteral("/.svn/entries"));
    QDir().mkpath(dir.filePath(QStringLiteral("Leer")));
    Project project;
    QStringList asked;
    // The decision holds, in this order, whether the user confirmed, whether each file gets its
    // own entry instead of one pattern, and whether a pattern includes subdirectories. With an
    // entry for each file the last value has no say: bin/x.dll is added although it is false.
    AddDroppedPaths(project, {app, dir.filePath(QStringLiteral("Leer"))},
                    answers({{true, true, false}, {true, true, false}}, &asked));
    // The question names only the last part of the path, and it is asked for the empty directory
    // as well.
    QCOMPARE(asked, QStringList({QStringLiteral("App"), QStringLiteral("Leer")}));
    QStringList entries;
    // Table rows count from 1. The path of the temporary directory is cut off, since it differs
    // from run to run.
    for (int row = 1; row <= project.tblFiles.RowCount(); ++row)
        entries << project.tblFiles.CellText(row, FilesCol::datei).mid(dir.path().size()) + u'>' +
                       project.tblFiles.CellText(row, FilesCol::ziel);
    // Sorted because the order in the table depends on how the tree is read and on the rule of
    // inserting before the last row; only the set of entries matters here.
    entries.sort();
    // The destination repeats the path below the dropped directory, starting with its own name.
    // The hidden file is taken, the contents of .svn are not.
    QCOMPARE(entries, QStringList({QStringLiteral("/App/.versteckt>{main}/App"),
                                   QStringLiteral("/App/bin/x.dll>{main}/App/bin"),
                                   QStringLiteral("/App/liesmich.txt>{main}/App")}));

    // A confirmed empty directory adds nothing and still marks the project.
    Project empty;
    AddDroppedPaths(empty, {dir.filePath(QStringLiteral("Leer"))},
                    answers({{true, true, false}}, &asked));
    QCOMPARE(empty.tblFiles.RowCount(), 0);
    QVERIFY(empty.ProjectModified);
    // A cancelled one neither.
    Project cancelled;
    // Only the first value differs from the confirmed case; the other two count for nothing then.
    AddDroppedPaths(cancelled, {app}, answers({{false, true, false}}, &asked));
    QCOMPARE(cancelled.tblFiles.RowCount(), 0);
    QVERIFY(!cancelled.ProjectModified);
}

void TestFileEntries::droppedDirectoryAsPattern_data()
{
    QTest::addColumn<bool>("firstTicked");
    QTest::addColumn<QStringList>("flags");
    // The tick belongs to the first directory only. The second must stay without the flag, so a
    // decision is not carried over to the next directory.
    QTest::newRow("erstes mit Haken")
        << true << QStringList{QStringLiteral("IncludeSubDirs"), QString()};
    QTest::newRow("ohne Haken") << false << QStringList{QString(), QString()};
}

void TestFileEntries::droppedDirectoryAsPattern()
{
    QFETCH(bool, firstTicked);
    QFETCH(QStringList, flags);
    RecordingUi ui;
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("Eins"));
    const QString two = dir.filePath(QStringLiteral("Zwei"));
    // One directory has a file and the other is empty; as a pattern both get exactly one entry.
    writeFile(one + QStringLiteral("/a.txt"));
    QDir().mkpath(two);
    Project project;
    QStringList asked;
    // The drop delivers a trailing separator on neither; both are taken whole.
    AddDroppedPaths(project, {one, two},
                    answers({{true, false, firstTicked}, {true, false, false}}, &asked));
    // The second entry stands before the first, the last row at that moment.
    QCOMPARE(tableColumn(project.tblFiles, FilesCol::datei),
             QStringList({two + QStringLiteral("/*.*"), one + QStringLiteral("/*.*")}));
    // The name of the directory is added to {main}, so the two patterns do not end up in the same
    // destination.
    QCOMPARE(tableColumn(project.tblFiles, FilesCol::ziel),
             QStringList({QStringLiteral("{main}/Zwei"), QStringLiteral("{main}/Eins")}));
    // The expected flags are listed in the order of the drop, while the table holds the two
    // entries the other way round.
    QCOMPARE(tableColumn(project.tblFiles, FilesCol::flags),
             QStringList({flags.at(1), flags.at(0)}));
}

void TestFileEntries::duplicateQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Ja") << true;
    QTest::newRow("Nein") << false;
}

void TestFileEntries::duplicateQuestion()
{
    QFETCH(bool, answer);
    RecordingUi ui;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    writeFile(file);
    Project project;
    // Dropped twice in one drop: the second meets the row the first added.
    ui.answerNext({answer});
    // The list is still empty, so nothing is asked and the prepared answer waits for the second
    // call. No directory is dropped, so the callback is not called and the null pointer does no
    // harm.
    AddDroppedPaths(project, {file}, answers({}, nullptr));
    // Reset so that the flag shows the effect of the second call alone.
    project.ProjectModified = false;
    AddDroppedPaths(project, {file}, answers({}, nullptr));
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.constFirst().text,
             QStringLiteral("Datei \"%1\" existiert bereits in der Liste. Trotzdem aufnehmen?")
                 .arg(file));
    QCOMPARE(ui.questions.constFirst().caption, QStringLiteral("Abfrage"));
    QCOMPARE(project.tblFiles.RowCount(), answer ? 2 : 1);
    // A refused file leaves the project unmarked, just as it leaves the table unchanged.
    QCOMPARE(project.ProjectModified, answer);

    // A tree already listed, first choice, every question answered No.
    Project tree;
    const QString sub = dir.filePath(QStringLiteral("T"));
    writeFile(sub + QStringLiteral("/1"));
    writeFile(sub + QStringLiteral("/2"));
    QStringList asked;
    AddDroppedPaths(tree, {sub}, answers({{true, true, false}}, &asked));
    tree.ProjectModified = false;
    // One answer for each of the two files that are already listed.
    ui.answerNext({false, false});
    AddDroppedPaths(tree, {sub}, answers({{true, true, false}}, &asked));
    QCOMPARE(tree.tblFiles.RowCount(), 2);
    // Unlike a single refused file, a confirmed directory marks the project even when no row was
    // added, the same as for the empty directory above.
    QVERIFY(tree.ProjectModified);
}

void TestFileEntries::droppedDestinationsStandAboveCurrentRow()
{
    QTemporaryDir dir;
    Project project;
    // This one row is the current row when the drop begins.
    project.tblDirs.InsertRow({QStringLiteral("R"), QStringLiteral("/r")});
    QStringList dropped;
    for (const QString &name : {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")}) {
        QDir().mkpath(dir.filePath(name));
        dropped << dir.filePath(name);
    }
    writeFile(dir.filePath(QStringLiteral("datei")));
    // The drop is now D1, datei, D2, D3, and D1 once more at the end: a plain file in between and
    // a directory given twice.
    dropped.insert(1, dir.filePath(QStringLiteral("datei")));
    dropped << dir.filePath(QStringLiteral("D1"));
    AddDroppedDestinations(project, dropped);
    // Each directory goes above the current row and becomes current itself, so the order turns
    // round: D1, then D2 D1, then D3 D2 D1, then D1 D3 D2 D1, all above /r. The file is passed
    // over and the repeated directory is kept.
    QCOMPARE(tableColumn(project.tblDirs, DirsCol::verzeichnis),
             QStringList({dir.filePath(QStringLiteral("D1")), dir.filePath(QStringLiteral("D3")),
                          dir.filePath(QStringLiteral("D2")), dir.filePath(QStringLiteral("D1")),
                          QStringLiteral("/r")}));
    // The four new rows have no name yet; only R has one.
    QCOMPARE(tableColumn(project.tblDirs, DirsCol::name).count(QString()), 4);
    // The row inserted last is current, and it stands at the top.
    QCOMPARE(project.tblDirs.RowNumber(), 1);
    QVERIFY(project.ProjectModified);
}

void TestFileEntries::settingsForOneLine_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("flags");
    // Both boxes are ticked in each case, and the source decides which flag is stored: the version
    // check for a single file, the subdirectories for a pattern.
    QTest::newRow("Einzeldatei") << QStringLiteral("/q/a.dll")
                                 << QStringLiteral("CheckFileVersion ");
    QTest::newRow("Muster") << QStringLiteral("/q/*.dll") << QStringLiteral("IncludeSubDirs ");
    // Only a wildcard in the file name makes a pattern. The star in the directory part leaves this
    // a single file.
    QTest::newRow("Muster nur im Verzeichnis")
        << QStringLiteral("/Daten*/a.txt") << QStringLiteral("CheckFileVersion ");
}

void TestFileEntries::settingsForOneLine()
{
    QFETCH(QString, source);
    QFETCH(QString, flags);
    FileListModel list;
    list.setLines({{QStringLiteral("/m"), QStringLiteral("{main}"), QStringLiteral("n"),
                    QStringLiteral("Other ")},
                   {QStringLiteral("/z"), QStringLiteral("{main}")}});
    // The values are source, destination, target name, subdirectories and version check. Blanks
    // around the texts are trimmed, and for a single line an empty target name clears the old one.
    ApplyFileSettings(list, {0},
                      {QStringLiteral(" ") + source, QStringLiteral("{x} "), QString(), Qt::Checked,
                       Qt::Checked});
    // The row is looked up by its new source and not taken to be 0, as a changed source may affect
    // the order.
    const int row = sources(list).indexOf(source);
    QVERIFY(row >= 0);
    const FileLine line = list.lines().at(row);
    QCOMPARE(line[FilesCol::ziel], QStringLiteral("{x}"));
    QCOMPARE(line[FilesCol::zieldateiname], QString());
    // The flags are written anew from the boxes, so the earlier "Other " is gone.
    QCOMPARE(line[FilesCol::flags], flags);
    // With two lines, 1 - row is the other one, which must be untouched.
    QCOMPARE(list.lines().at(1 - row)[FilesCol::datei], QStringLiteral("/z"));
}

void TestFileEntries::settingsForSeveralLines_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<int>("include");
    QTest::addColumn<QStringList>("expected"); // ziel, zieldateiname, flags of both lines
    // Empty texts keep what each line has. The flags are not kept: with both boxes undecided, both
    // lines end up without any.
    QTest::newRow("alles leer, unbestimmt")
        << QString() << QString() << int(Qt::PartiallyChecked)
        << QStringList{QStringLiteral("{a}"), QStringLiteral("n1"), QString(),
                       QStringLiteral("{b}"), QStringLiteral("n2"), QString()};
    // The chosen destination goes to both lines while the empty name keeps n1 and n2. The first
    // line loses its version check, since the flags are rebuilt.
    QTest::newRow("Ziel gewählt, Haken")
        << QStringLiteral("{neu}") << QString() << int(Qt::Checked)
        << QStringList{
               QStringLiteral("{neu}"), QStringLiteral("n1"), QStringLiteral("IncludeSubDirs "),
               QStringLiteral("{neu}"), QStringLiteral("n2"), QStringLiteral("IncludeSubDirs ")};
    // A name of blanks only is not taken as empty: it clears the names, which an empty text would
    // keep.
    QTest::newRow("Leerzeichen leeren") << QString() << QStringLiteral("  ") << int(Qt::Unchecked)
                                        << QStringList{QStringLiteral("{a}"), QString(), QString(),
                                                       QStringLiteral("{b}"), QString(), QString()};
}

void TestFileEntries::settingsForSeveralLines()
{
    QFETCH(QString, destination);
    QFETCH(QString, targetName);
    QFETCH(int, include);
    QFETCH(QStringList, expected);
    FileListModel list;
    list.setLines({{QStringLiteral("/a"), QStringLiteral("{a}"), QStringLiteral("n1"),
                    QStringLiteral("CheckFileVersion ")},
                   {QStringLiteral("/b"), QStringLiteral("{b}"), QStringLiteral("n2"),
                    QStringLiteral("IncludeSubDirs ")},
                   {QStringLiteral("/c"), QStringLiteral("{c}"), QString(), QStringLiteral("X")}});
    ApplyFileSettings(
        list, {0, 1},
        {QString(), destination, targetName, Qt::CheckState(include), Qt::PartiallyChecked});
    QStringList shown;
    // Row by row, three values each, in the order of the expected list.
    for (int row : {0, 1})
        for (int column : {FilesCol::ziel, FilesCol::zieldateiname, FilesCol::flags})
            shown << list.lines().at(row)[column];
    QCOMPARE(shown, expected);
    // With several lines the source is not applied, so the empty one in the values erases nothing.
    QCOMPARE(sources(list),
             QStringList({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}));
    // A line outside the selection keeps even a flag that the dialog does not set.
    QCOMPARE(list.lines().at(2)[FilesCol::flags], QStringLiteral("X"));
}

QTEST_GUILESS_MAIN(TestFileEntries)
#include "tst_fileentries.moc"
