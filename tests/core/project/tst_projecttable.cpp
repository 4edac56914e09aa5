/*
 * Drives the tables of a Project through their row cursor and reads the result back by cell, by
 * row order and by the number of the current row. Rows count from 1, and the place of the cursor
 * decides where an insert goes and which row a delete, an edit or a read by column touches.
 * Changing a cell puts the current row into the Edit state; PostRow or moving away stores the
 * change, CancelRow drops it. tblPostRuns differs from tblDirs and tblFiles in keeping its rows
 * sorted by Nr. Each test starts from a Project of its own, so no rows pass from one test to the
 * next.
 */
#include "core/project/Project.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads by row number through CellText, which leaves the current row where it is; tests check
// RowNumber after calling this.
QStringList column(ProjectTable &table, int col)
{
    QStringList texts;
    for (int row = 1; row <= table.RowCount(); ++row)
        texts << table.CellText(row, col);
    return texts;
}

// InsertRow puts the new row before the current one and makes it current. Going through the names
// backwards therefore gives their order as listed: for a, b, c the table is c, then b c, then a b
// c. Afterwards the first name is the current row.
void fill(ProjectTable &table, const QStringList &names)
{
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        table.InsertRow({*it});
}

} // namespace

class TestProjectTable : public QObject
{
    Q_OBJECT

private slots:
    void textCellsAreCutAndTrimmed();
    void integerCells_data();
    void integerCells();
    void insertPlacesRowBeforeCurrent();
    void insertAfterIterationGoesBeforeLastRow();
    void insertTwiceIntoEmptyTablePutsSecondFirst();
    void deleteMakesFollowingRowCurrent();
    void editAndAbandonRestoresRow();
    void gridInsertAbandonedLeavesNoRow();
    void sortByNrOrdersNumericallyAndKeepsUnsetRows();
    void bookmarkFollowsRowThroughSortAndInserts();
    void modifiedMarkFollowsEveryChange_data();
    void modifiedMarkFollowsEveryChange();
    void hasFlag_data();
    void hasFlag();
    void addFlag();
};

void TestProjectTable::textCellsAreCutAndTrimmed()
{
    Project project;
    // The name is cut from 120 to 100 characters, and the path loses its blanks and the tab at its
    // ends. The two reads below also show that a column is found by name in either case.
    project.tblDirs.InsertRow({QString(120, u'n'), u"  /opt/app \t"_s});
    QCOMPARE(project.tblDirs.ColumnText(u"NAME"_s), QString(100, u'n'));
    QCOMPARE(project.tblDirs.ColumnText(u"verzeichnis"_s), u"/opt/app"_s);

    // This column keeps 500 characters instead of 100, so the limit belongs to the column. A text
    // of blanks alone is trimmed to nothing.
    project.tblFiles.InsertRow({QString(600, u'x'), u"  "_s});
    QCOMPARE(project.tblFiles.ColumnText(FilesCol::datei).size(), 500);
    QCOMPARE(project.tblFiles.ColumnText(FilesCol::ziel), QString());
    QCOMPARE(project.tblFiles.ColumnText(FilesCol::flags), QString());
    // InsertRow got two values, so the remaining cells stay unset. ColumnText gives an empty
    // string for such a cell, and IsCellSet tells it is unset.
    QVERIFY(!project.tblFiles.IsCellSet(1, FilesCol::flags));
}

// The cell holds 1 before each text is tried, so a refused text has 1 as its readBack. An accepted
// text reads back in normal form, without a plus sign or leading zeros.
void TestProjectTable::integerCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("positive") << u"42"_s << true << u"42"_s;
    QTest::newRow("negative") << u"-7"_s << true << u"-7"_s;
    QTest::newRow("leading zeros") << u"007"_s << true << u"7"_s;
    QTest::newRow("smallest") << u"-2147483648"_s << true << u"-2147483648"_s;
    QTest::newRow("largest with plus sign") << u"+2147483647"_s << true << u"2147483647"_s;
    // The value decides, not the length of the text: padding beyond the digits of a 32-bit number
    // is accepted here and for the smallest value below.
    QTest::newRow("13 characters zero-padded") << u"0000000000005"_s << true << u"5"_s;
    QTest::newRow("zero-padded smallest")
        << u"-000000000002147483648"_s << true << u"-2147483648"_s;
    QTest::newRow("minus zero") << u"-0"_s << true << u"0"_s;
    // 2147483648 is one more than a signed 32-bit integer holds, and padding does not hide that.
    QTest::newRow("zero-padded too large") << u"0002147483648"_s << false << u"1"_s;
    QTest::newRow("eleven digits") << u"10000000000"_s << false << u"1"_s;
    // A number too long even for a 64-bit parse must be refused, not wrapped or cut into range.
    QTest::newRow("beyond 64 bits") << u"99999999999999999999999"_s << false << u"1"_s;
    QTest::newRow("two signs") << u"+-5"_s << false << u"1"_s;
    // An empty text is no error: it takes the value out of the cell.
    QTest::newRow("empty unsets") << QString() << true << QString();
    QTest::newRow("too large") << u"2147483648"_s << false << u"1"_s;
    QTest::newRow("letters") << u"abc"_s << false << u"1"_s;
    QTest::newRow("fraction") << u"1.5"_s << false << u"1"_s;
    QTest::newRow("sign only") << u"-"_s << false << u"1"_s;
    QTest::newRow("inner blank") << u"1 2"_s << false << u"1"_s;
}

void TestProjectTable::integerCells()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, readBack);
    Project project;
    QVERIFY(project.tblPostRuns.InsertRow({u"1"_s}));
    // The grid asks before it stores; the answer and the reason are the store's.
    QString asked;
    // Asking is free of side effects: the row stays in Browse and the cell keeps its 1.
    QCOMPARE(project.tblPostRuns.AcceptsText(PostRunsCol::Nr, text, &asked), accepted);
    QCOMPARE(project.tblPostRuns.EditState(), ProjectTable::State::Browse);
    QCOMPARE(project.tblPostRuns.ColumnText(PostRunsCol::Nr), u"1"_s);
    QString error;
    // The column is named "nr" here and by its constant elsewhere; both reach the same cell.
    QCOMPARE(project.tblPostRuns.SetColumnText(u"nr"_s, text, &error), accepted);
    // Both calls must give the same message, and an accepted text leaves both messages empty.
    QCOMPARE(error, asked);
    if (!accepted)
        QVERIFY2(error.startsWith(u'"' + text + u"\" ist keine ganze Zahl."_s), qPrintable(error));
    QCOMPARE(error.isEmpty(), accepted);
    // SetColumnText opens the row for editing before it judges the text, so the state is Edit
    // after a refusal too. PostRow then stores the row with its old value.
    QCOMPARE(project.tblPostRuns.EditState(), ProjectTable::State::Edit);
    project.tblPostRuns.PostRow();
    QCOMPARE(project.tblPostRuns.ColumnText(PostRunsCol::Nr), readBack);

    // A refused value refuses the whole insert.
    QCOMPARE(project.tblPostRuns.InsertRow({text, u"prog"_s}), accepted);
    QCOMPARE(project.tblPostRuns.RowCount(), accepted ? 2 : 1);
}

void TestProjectTable::insertPlacesRowBeforeCurrent()
{
    Project project;
    ProjectTable &table = project.tblDirs;
    fill(table, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s});
    // One MoveFirst and two MoveNext make row 3 current. The new row goes before "3", takes number
    // 3 and becomes current itself.
    table.MoveFirst();
    table.MoveNext();
    table.MoveNext();
    table.InsertRow({u"new"_s});
    QCOMPARE(column(table, DirsCol::name),
             QStringList({u"1"_s, u"2"_s, u"new"_s, u"3"_s, u"4"_s, u"5"_s}));
    QCOMPARE(table.RowNumber(), 3);
    QCOMPARE(table.ColumnText(DirsCol::name), u"new"_s);
    QVERIFY(!table.AtEnd());
}

void TestProjectTable::insertAfterIterationGoesBeforeLastRow()
{
    Project project;
    ProjectTable &table = project.tblDirs;
    fill(table, {u"a"_s, u"b"_s, u"c"_s});
    // The loop ends when MoveNext steps past the last row. That sets AtEnd but leaves "c" as the
    // current row, so the following insert goes before "c" and does not append.
    for (table.MoveFirst(); !table.AtEnd(); table.MoveNext()) {
    }
    QCOMPARE(table.ColumnText(DirsCol::name), u"c"_s);
    table.InsertRow({u"new"_s});
    QCOMPARE(column(table, DirsCol::name), QStringList({u"a"_s, u"b"_s, u"new"_s, u"c"_s}));
}

void TestProjectTable::insertTwiceIntoEmptyTablePutsSecondFirst()
{
    Project project;
    // An empty table is at its end, has row number 0 and reads as empty text instead of failing.
    // The first insert makes its row current, which is why the second one lands in front of it.
    QVERIFY(project.tblFiles.AtEnd());
    QCOMPARE(project.tblFiles.RowNumber(), 0);
    QCOMPARE(project.tblFiles.ColumnText(FilesCol::datei), QString());
    project.tblFiles.InsertRow({u"first"_s});
    project.tblFiles.InsertRow({u"second"_s});
    QCOMPARE(column(project.tblFiles, FilesCol::datei), QStringList({u"second"_s, u"first"_s}));
}

void TestProjectTable::deleteMakesFollowingRowCurrent()
{
    Project project;
    ProjectTable &table = project.tblDirs;
    fill(table, {u"a"_s, u"b"_s, u"c"_s});
    // Deleting "b" makes the following row "c" current. "c" is the last row, so deleting it falls
    // back to "a", and AtEnd stays false as long as a row remains.
    table.MoveTo(2);
    table.DeleteRow();
    QCOMPARE(table.ColumnText(DirsCol::name), u"c"_s);
    table.DeleteRow();
    QCOMPARE(table.ColumnText(DirsCol::name), u"a"_s);
    QVERIFY(!table.AtEnd());
    table.DeleteRow();
    QVERIFY(table.AtEnd());
    QCOMPARE(table.RowCount(), 0);

    // A table emptied by deleting takes new rows as before, and ClearTable leaves it in the same
    // end state.
    fill(table, {u"a"_s, u"b"_s});
    table.ClearTable();
    QCOMPARE(table.RowCount(), 0);
    QVERIFY(table.AtEnd());
}

void TestProjectTable::editAndAbandonRestoresRow()
{
    Project project;
    ProjectTable &table = project.tblDirs;
    fill(table, {u"main"_s});
    int edits = 0;
    // Counts the changes from Browse to Edit, not the calls: the second EditRow finds the row
    // already in Edit and adds nothing.
    table.afterEdit = [&] { ++edits; };
    table.EditRow();
    table.EditRow();
    QCOMPARE(edits, 1);
    table.SetColumnText(DirsCol::name, u"changed"_s);
    // Returns the row to its content from before EditRow and closes the edit. The next
    // SetColumnText therefore has to open a new one by itself, which makes the count 2 at the end.
    table.CancelRow();
    QCOMPARE(table.ColumnText(DirsCol::name), u"main"_s);

    // Leaving a row in edit stores it.
    table.SetColumnText(DirsCol::name, u"kept"_s);
    // There is one row, so this moves to the row already current, and the pending text is stored
    // all the same.
    table.MoveFirst();
    QCOMPARE(table.EditState(), ProjectTable::State::Browse);
    QCOMPARE(table.ColumnText(DirsCol::name), u"kept"_s);
    QCOMPARE(edits, 2);
}

void TestProjectTable::gridInsertAbandonedLeavesNoRow()
{
    Project project;
    ProjectTable &table = project.tblDirs;
    fill(table, {u"a"_s, u"b"_s});
    table.MoveTo(2);
    // Puts an unset row before row 2 and makes it current, so the count is already 3 while "b" has
    // moved to row 3.
    table.BeginInsert();
    QCOMPARE(table.RowCount(), 3);
    QCOMPARE(table.RowNumber(), 2);
    QVERIFY(!table.IsCellSet(2, DirsCol::name));
    table.SetColumnText(DirsCol::name, u"pending"_s);
    // Cancelling an insert takes the whole row away, typed text included, and "b" is current again
    // as before BeginInsert.
    table.CancelRow();
    QCOMPARE(column(table, DirsCol::name), QStringList({u"a"_s, u"b"_s}));
    QCOMPARE(table.ColumnText(DirsCol::name), u"b"_s);
}

void TestProjectTable::sortByNrOrdersNumericallyAndKeepsUnsetRows()
{
    Project project;
    ProjectTable &table = project.tblPostRuns;
    // The rows arrive out of order, and each insert sorts the table. As text, "10" would come
    // before "2"; as numbers the order is -1, 2, 9, 10. The empty Nr is unset and goes last.
    for (const char16_t *nr : {u"9", u"", u"2", u"10", u"-1"})
        table.InsertRow({QString::fromUtf16(nr), u"p"_s + QString::fromUtf16(nr)});
    QCOMPARE(column(table, PostRunsCol::Nr),
             QStringList({u"-1"_s, u"2"_s, u"9"_s, u"10"_s, QString()}));
    // The row without a number keeps its other cells; "p" is the prefix with nothing behind it.
    QCOMPARE(table.CellText(5, PostRunsCol::cmdline), u"p"_s);

    table.MoveTo(4);
    // Row 4 is current, but the sort decides the place: 5 ends up as row 3. After a sorted insert
    // the cursor stands on row 1, not on the new row.
    table.InsertRow({u"5"_s});
    QCOMPARE(column(table, PostRunsCol::Nr),
             QStringList({u"-1"_s, u"2"_s, u"5"_s, u"9"_s, u"10"_s, QString()}));
    QCOMPARE(table.RowNumber(), 1);
}

void TestProjectTable::bookmarkFollowsRowThroughSortAndInserts()
{
    Project project;
    ProjectTable &table = project.tblPostRuns;
    table.InsertRow({u"9"_s, u"nine"_s});
    table.InsertRow({u"2"_s, u"two"_s});
    table.MoveTo(2);
    // A bookmark stands for the row, not its position: "nine" is row 2 here and row 4 once 5 and 1
    // have been sorted in before it.
    const ProjectTable::Bookmark nine = table.GetBookmark();
    table.InsertRow({u"5"_s, u"five"_s});
    table.InsertRow({u"1"_s, u"one"_s});
    QVERIFY(table.GotoBookmark(nine));
    QCOMPARE(table.ColumnText(PostRunsCol::cmdline), u"nine"_s);
    QCOMPARE(table.RowNumber(), 4);

    table.DeleteRow();
    // The bookmark of a deleted row leads nowhere, and GotoBookmark says so by returning false.
    QVERIFY(!table.GotoBookmark(nine));
}

// Each change names a table followed by the steps to run on it. Dropping a new row leaves the
// project unmarked, while opening an existing row for editing marks it, and cancelling does not
// take that mark back.
void TestProjectTable::modifiedMarkFollowsEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("modified");
    QTest::newRow("Ziel im Gitter eingefügt und gespeichert") << u"dirs insert post"_s << true;
    QTest::newRow("neue Zielzeile verworfen") << u"dirs insert cancel"_s << false;
    QTest::newRow("Ziel bearbeitet und verworfen") << u"dirs edit cancel"_s << true;
    QTest::newRow("Ziel gelöscht") << u"dirs delete"_s << true;
    QTest::newRow("Datei gelöscht") << u"files delete"_s << true;
    QTest::newRow("Datei geändert") << u"files set"_s << true;
    QTest::newRow("Vorgang gelöscht") << u"postruns delete"_s << true;
    QTest::newRow("Vorgang eingefügt") << u"postruns insert"_s << true;
    QTest::newRow("Tabelle geleert") << u"files clear"_s << true;
    QTest::newRow("nur gelesen und bewegt") << u"dirs walk"_s << false;
}

// Every change of a table marks the project, whichever way it comes; reading
// and moving the current row do not.
void TestProjectTable::modifiedMarkFollowsEveryChange()
{
    QFETCH(QString, change);
    QFETCH(bool, modified);
    Project project;
    project.tblDirs.InsertRow({u"a"_s, u"/a"_s});
    project.tblDirs.InsertRow({u"b"_s, u"/b"_s});
    project.tblFiles.InsertRow({u"f"_s});
    project.tblPostRuns.InsertRow({u"1"_s});
    // The inserts above are changes themselves, so the mark is cleared to show just the effect of
    // the steps.
    project.ProjectModified = false;

    // "dirs insert post" splits into the table "dirs" and the steps "insert" and "post".
    const QString table = change.section(u' ', 0, 0);
    ProjectTable &t = table == u"dirs"    ? project.tblDirs
                      : table == u"files" ? project.tblFiles
                                          : project.tblPostRuns;
    const QStringList steps = change.section(u' ', 1).split(u' ');
    for (const QString &step : steps) {
        // For tblPostRuns the step is a complete InsertRow; for the others it is BeginInsert,
        // which leaves the row open for a later "post" or "cancel".
        if (step == u"insert" && table == u"postruns")
            QVERIFY(t.InsertRow({u"2"_s}));
        else if (step == u"insert")
            t.BeginInsert();
        else if (step == u"post") {
            QVERIFY(t.SetColumnText(0, u"neu"_s));
            t.PostRow();
        } else if (step == u"cancel")
            t.CancelRow();
        else if (step == u"edit")
            t.EditRow();
        else if (step == u"delete")
            t.DeleteRow();
        else if (step == u"set")
            QVERIFY(t.SetColumnText(FilesCol::ziel, u"{main}"_s));
        else if (step == u"clear")
            t.ClearTable();
        else if (step == u"walk") {
            // Visits each row and returns to the starting one, so reading, moving and bookmarks
            // are all covered by the one step that must not mark.
            const ProjectTable::Bookmark first = t.GetBookmark();
            for (t.MoveFirst(); !t.AtEnd(); t.MoveNext())
                QVERIFY(!t.ColumnText(0).isEmpty());
            QVERIFY(t.GotoBookmark(first));
        } else
            QFAIL(qPrintable(u"unknown step "_s + step));
    }
    QCOMPARE(project.ProjectModified, modified);
}

// The search ignores case for ASCII letters only, and it finds the word inside a longer one, so
// "NoDeactivatedRun" counts as holding "Deactivated".
void TestProjectTable::hasFlag_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("found");
    QTest::newRow("other case") << u"CaptureOutput Deactivated"_s << u"deactivated"_s << true;
    QTest::newRow("empty flags") << QString() << u"Deactivated"_s << false;
    QTest::newRow("no word boundary") << u"NoDeactivatedRun"_s << u"Deactivated"_s << true;
    QTest::newRow("absent") << u"IncludeSubDirs "_s << u"CheckFileVersion"_s << false;
    QTest::newRow("umlaut not folded") << u"Ä"_s << u"ä"_s << false;
}

void TestProjectTable::hasFlag()
{
    QFETCH(QString, flags);
    QFETCH(QString, word);
    QFETCH(bool, found);
    QCOMPARE(HasFlag(flags, word), found);
}

void TestProjectTable::addFlag()
{
    // AddFlag writes a blank behind each word, so the next word can be appended directly. A word
    // already there in another case leaves the text unchanged.
    const QString once = AddFlag(QString(), IncludeSubDirs);
    QCOMPARE(once, u"IncludeSubDirs "_s);
    QCOMPARE(AddFlag(once, u"includesubdirs"_s), once);
    QCOMPARE(AddFlag(once, CheckFileVersion), u"IncludeSubDirs CheckFileVersion "_s);
}

QTEST_GUILESS_MAIN(TestProjectTable)
#include "tst_projecttable.moc"
