// The editable grids over the project tables: edits, abandoned edits, grid
// inserts, multi-row deletes and the shared current row, driven through the
// real grid, its cell editor and its navigator.
#include "EditingFixtures.h"
#include "RecordingUi.h"
#include "TableRows.h"
#include "core/editing/ProjectTableModel.h"
#include "core/project/Project.h"
#include "gui/widgets/DbGrid.h"
#include "gui/widgets/TableNavigator.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace {

// A grid with its navigator over one table of a project, shown on screen, the
// way the pages hold them.
struct GridFixture
{
    // The widgets start without a parent and are taken over by window through the layout, while
    // the model gets window as its parent directly. The table is passed by reference, so a test
    // declares its Project before the fixture, and the fixture is gone first.
    GridFixture(ProjectTable &table, const QStringList &titles)
        : model(new ProjectTableModel(table, titles, &window)), grid(new DbGrid),
          navigator(new TableNavigator(QStringLiteral("nav"))), other(new QLineEdit),
          tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(navigator);
        layout->addWidget(other);
        // The grid is given its model and then its navigator before the window shows, so the first
        // paint and the first focus already find both in place.
        grid->setTableModel(model);
        grid->setNavigator(navigator);
        window.resize(500, 400);
        window.show();
        // Key and focus tests need an active window. Activation can arrive later through the event
        // loop, so tests that depend on it wait with qWaitForWindowActive as well.
        window.activateWindow();
        grid->setFocus();
    }

    // The cell editor on screen, if one is open.
    QLineEdit *editor() const
    {
        // Qt's item views drop a closed editor with deleteLater, so it can stay a child of the
        // viewport for a while. Flushing these deletions first keeps a dead editor from being
        // reported as open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cell editors are children of the viewport, not of the grid itself. The visibility check
        // skips line edits that are hidden but still exist.
        for (QLineEdit *line : grid->viewport()->findChildren<QLineEdit *>()) {
            if (line->isVisible())
                return line;
        }
        return nullptr;
    }

    // Opens the cell editor and types text, as a user begins a change.
    QLineEdit *type(int row, int column, const QString &text)
    {
        // Making the cell current comes first and may itself store the cell or row left behind.
        // Only then are the closed editors flushed, so that edit() should leave exactly one line
        // edit under the viewport.
        const QModelIndex cell = model->index(row, column);
        grid->setCurrentIndex(cell);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid->edit(cell);
        const auto editors = grid->viewport()->findChildren<QLineEdit *>();
        // None means that the cell did not open, several that an old editor is still there. Both
        // give null, so callers wrap the call in QVERIFY.
        if (editors.size() != 1)
            return nullptr;
        QLineEdit *editor = editors.constFirst();
        // With the old text selected, the first key replaces it. The editor is left open on
        // return, so the typed text has not yet been committed by a key such as Return.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }

    // Tries to leave the editor as leave says: a key, a click on clicked or
    // the navigator's store button.
    void leaveEditor(QLineEdit *editor, const QString &leave, const QModelIndex &clicked)
    {
        // The word comes from the test's data rows. Any word not listed here, such as "post", ends
        // in the last branch and clicks the store button; clicked matters for "click" alone.
        if (leave == u"Return")
            QTest::keyClick(editor, Qt::Key_Return);
        else if (leave == u"Tab")
            QTest::keyClick(editor, Qt::Key_Tab);
        else if (leave == u"Ctrl+Return")
            QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        else if (leave == u"Down")
            QTest::keyClick(editor, Qt::Key_Down);
        else if (leave == u"click")
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(clicked).center());
        else
            QTest::mouseClick(navigator->btnPost, Qt::LeftButton);
    }
    // Reads the texts through the model, so a new row that is not stored yet appears in the list
    // too. Compare with tableColumn, which the tests use to read the table itself.
    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    // The order of these fields matters. The window is built first because the model takes it as
    // parent, and the tester is last, so it is destroyed before the window deletes the model it
    // watches.
    QWidget window;
    ProjectTableModel *model;
    DbGrid *grid;
    TableNavigator *navigator;
    QLineEdit *other;
    // Checks the model's signals and indexes during the whole test and reports a breach as a
    // failure of the running test, even where the test itself compares nothing of the kind.
    QAbstractItemModelTester tester;
};

// Fills the destinations so that they stand in the order of names. For a, b, c it inserts c, then
// b before c, then a before b. Each directory is "/ziel/" plus the name.
void fillDirs(Project &project, const QStringList &names)
{
    // Each row goes before the one inserted last.
    for (auto name = names.crbegin(); name != names.crend(); ++name)
        project.tblDirs.InsertRow({*name, QStringLiteral("/ziel/") + *name});
    project.tblDirs.MoveFirst();
    // Cleared after the filling, so that a flag found set later comes from what the test did.
    project.ProjectModified = false;
}

} // namespace

// Qt Test runs each private slot as a test case, in the order declared. A slot ending in _data is
// not a test itself: it supplies the rows with which the slot of the same name is run, once per
// row.
class TestDbGrid : public QObject
{
    Q_OBJECT

private slots:
    void editMarksModifiedAtOnceAndStoresOnLeaving();
    void abandonedEditRestoresTheRow_data();
    void abandonedEditRestoresTheRow();
    void gridInsertBeforeCurrentRow();
    void untouchedNewRowIsDropped_data();
    void untouchedNewRowIsDropped();
    void currentRowIsSharedBothWays();
    void deleteAsksAndDeletesMarkedRows_data();
    void deleteAsksAndDeletesMarkedRows();
    void refusedNumberKeepsEditorOpen_data();
    void refusedNumberKeepsEditorOpen();
    void takenNameKeepsEditorOpen_data();
    void takenNameKeepsEditorOpen();
    void sortAfterStoreCarriesMarksAlong();
    void insertAfterCellEditOfSortedTable();
    void navigatorKeys();
    void modelRowOperations();
    void openingKeepsOrReplacesText_data();
    void openingKeepsOrReplacesText();
    void newRowIsTypedFromItsFirstCell_data();
    void newRowIsTypedFromItsFirstCell();
    void tabGoesCellToCellAndLeaves_data();
    void tabGoesCellToCellAndLeaves();
    void editorTakesNoMoreThanTheCellKeeps_data();
    void editorTakesNoMoreThanTheCellKeeps();
    void toolTipsShowCutTextsAndTheKeys_data();
    void toolTipsShowCutTextsAndTheKeys();
};

// Follows one change through its two stages: the first keystroke puts the table into Edit and
// calls afterEdit, and moving to another row stores the text.
void TestDbGrid::editMarksModifiedAtOnceAndStoresOnLeaving()
{
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    int edits = 0;
    // The assignment takes the place of any hook set before, so the lambda sets the modified flag
    // itself besides counting the calls.
    project.tblDirs.afterEdit = [&] {
        ++edits;
        project.ProjectModified = true;
    };
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    QSignalSpy changed(f.model, &QAbstractItemModel::dataChanged);

    QVERIFY(f.type(1, 1, QStringLiteral("/neu")));
    QVERIFY(project.ProjectModified);
    // Four characters were typed but the hook ran once: it marks the start of an edit, not each
    // keystroke.
    QCOMPARE(edits, 1);
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Edit);
    QVERIFY(f.navigator->btnPost->isEnabled());

    // Selecting another row is enough to store; neither a key in the editor nor the store button
    // is used.
    f.grid->setCurrentIndex(f.model->index(2, 0));
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Browse);
    // The table counts rows from 1 and the model from 0, so the edited model row 1 is row 2 here,
    // and the newly current model row 2 is RowNumber 3 below.
    QCOMPARE(project.tblDirs.CellText(2, DirsCol::verzeichnis), QStringLiteral("/neu"));
    QCOMPARE(project.tblDirs.RowNumber(), 3);
    QCOMPARE(edits, 1);
    QVERIFY(!changed.isEmpty());
    QVERIFY(!f.navigator->btnPost->isEnabled());
}

void TestDbGrid::abandonedEditRestoresTheRow_data()
{
    QTest::addColumn<bool>("byNavigator");
    QTest::newRow("Esc-Taste") << false;
    QTest::newRow("Abbrechen im Navigator") << true;
}

void TestDbGrid::abandonedEditRestoresTheRow()
{
    QFETCH(bool, byNavigator);
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b")});
    int posts = 0;
    project.tblDirs.afterPost = [&] { ++posts; };
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});

    QLineEdit *editor = f.type(0, 0, QStringLiteral("anders"));
    QVERIFY(editor);
    if (byNavigator) {
        // The button is clicked while the editor is still open, so cancelling has to discard the
        // typed text along with the row's edit.
        QTest::mouseClick(f.navigator->btnCancel, Qt::LeftButton);
    } else {
        // Two steps by keyboard: the first Esc goes to the editor and closes it, the second goes
        // to the grid and abandons the edit of the row.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTest::keyClick(f.grid, Qt::Key_Escape);
    }
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Browse);
    QCOMPARE(f.column(0), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // afterPost must not run here: leaving the editor on the way to a cancel must not store the
    // row.
    QCOMPARE(posts, 0);
    // The flag was raised when the edit began, and abandoning the edit does not take it back,
    // although the rows are as before.
    QVERIFY(project.ProjectModified);
}

void TestDbGrid::gridInsertBeforeCurrentRow()
{
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    QSignalSpy inserted(f.model, &QAbstractItemModel::rowsInserted);

    // With b current, the new row takes model row 1 and b moves to row 2. That is why the current
    // index stays 1 while the table reports row number 2.
    f.grid->setCurrentIndex(f.model->index(1, 0));
    QTest::mouseClick(f.navigator->btnInsert, Qt::LeftButton);
    // One rowsInserted signal for one new row: the model announces the insert instead of
    // resetting, which would lose the marks and the current cell.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(f.grid->currentIndex().row(), 1);
    QCOMPARE(project.tblDirs.RowNumber(), 2);
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Insert);

    QVERIFY(f.type(1, 0, QStringLiteral("neu")));
    // Going from the first to the second cell stays within the row, so the row remains a pending
    // insert until the store button is clicked, and both texts are stored together.
    QVERIFY(f.type(1, 1, QStringLiteral("/ziel/neu")));
    QTest::mouseClick(f.navigator->btnPost, Qt::LeftButton);
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Browse);
    QCOMPARE(f.column(0), QStringList({QStringLiteral("a"), QStringLiteral("neu"),
                                       QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(project.tblDirs.CellText(2, DirsCol::verzeichnis), QStringLiteral("/ziel/neu"));
    QVERIFY(project.ProjectModified);

    // Into an empty table, with the Insert key of the grid.
    Project empty;
    GridFixture g(empty.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    // There is no current row to insert before, yet the key must still produce a first row that
    // can be typed into.
    QTest::keyClick(g.grid, Qt::Key_Insert);
    QVERIFY(g.type(0, 0, QStringLiteral("main")));
    // The editor has the focus after typing. The grid takes it back, as the next key is meant for
    // the grid and not for the text.
    g.grid->setFocus();
    QTest::keyClick(g.grid, Qt::Key_Insert);
    // The second Insert keeps the typed row and puts another before it, so "main" is now in row 2.
    // Had the first row been taken for untouched, the count would be 1.
    QCOMPARE(empty.tblDirs.RowCount(), 2);
    QCOMPARE(empty.tblDirs.CellText(2, DirsCol::name), QStringLiteral("main"));
}

void TestDbGrid::untouchedNewRowIsDropped_data()
{
    QTest::addColumn<bool>("byFocus");
    QTest::addColumn<bool>("openEditor");
    QTest::newRow("andere Zeile gewählt") << false << false;
    QTest::newRow("Zelle geöffnet, nichts getippt") << false << true;
    QTest::newRow("Fokus verlässt das Gitter") << true << false;
}

// A row that was inserted but never typed into disappears when the user leaves it, by choosing
// another row or by leaving the grid, and is not stored on the way.
void TestDbGrid::untouchedNewRowIsDropped()
{
    QFETCH(bool, byFocus);
    QFETCH(bool, openEditor);
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b")});
    int posts = 0;
    project.tblDirs.afterPost = [&] { ++posts; };
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});

    f.grid->setCurrentIndex(f.model->index(1, 0));
    QTest::mouseClick(f.navigator->btnInsert, Qt::LeftButton);
    // The pending row counts in the model at once: a, the new row, b.
    QCOMPARE(f.model->rowCount(), 3);
    // Opening an editor without typing must not make the row count as changed.
    if (openEditor)
        f.grid->edit(f.model->index(1, 0));
    if (byFocus) {
        // Without an active window no widget has the keyboard focus, and the focus change that
        // drops the row would not happen.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.grid->setFocus();
        QTRY_VERIFY(f.grid->hasFocus());
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
    } else {
        // Model row 2 is b while the pending row stands before it. Once that row is dropped, b is
        // row 1, so the current index has to move along.
        f.grid->setCurrentIndex(f.model->index(2, 0));
    }
    QCOMPARE(f.model->rowCount(), 2);
    QCOMPARE(project.tblDirs.RowCount(), 2);
    QCOMPARE(posts, 0);
    QCOMPARE(f.column(0), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // Compares the grid's row with the table's after the drop. The 1 taken off bridges the table's
    // count from 1 and the model's from 0.
    QCOMPARE(f.grid->currentIndex().row(), project.tblDirs.RowNumber() - 1);
}

void TestDbGrid::currentRowIsSharedBothWays()
{
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});

    // The click goes to the viewport, since that is the widget which receives the mouse events of
    // an item view and whose coordinates visualRect uses.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {},
                      f.grid->visualRect(f.model->index(2, 0)).center());
    QCOMPARE(project.tblDirs.RowNumber(), 3);

    // A walk of program code leaves the first row current.
    project.tblDirs.MoveFirst();
    // Moves made on the table directly reach the grid through this call, which takes the table's
    // current row over into the selection.
    f.model->syncCurrent();
    QCOMPARE(f.grid->currentIndex().row(), 0);
    // The vertical header marks the current row with an arrow and leaves the others blank. Row 2
    // had been current after the click, so its mark must be gone.
    QCOMPARE(f.model->headerData(0, Qt::Vertical).toString(), QStringLiteral("▶"));
    QCOMPARE(f.model->headerData(2, Qt::Vertical).toString(), QString());
}

void TestDbGrid::deleteAsksAndDeletesMarkedRows_data()
{
    // marked holds model rows counted from 0: {0, 2} out of a, b, c, d are a and c, so b and d
    // remain. The wording of the question depends on whether one row or several are marked.
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("remaining");
    const QString all = QStringLiteral("Alle markierten Datensätze löschen?");
    const QString one = QStringLiteral("Datensatz löschen?");
    QTest::newRow("zwei markiert, Ja")
        << QList<int>{0, 2} << true << all << QStringList{QStringLiteral("b"), QStringLiteral("d")};
    QTest::newRow("zwei markiert, Nein") << QList<int>{0, 2} << false << all
                                         << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                        QStringLiteral("c"), QStringLiteral("d")};
    QTest::newRow("eine Zeile, Ja")
        << QList<int>{1} << true << one
        << QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")};
}

void TestDbGrid::deleteAsksAndDeletesMarkedRows()
{
    QFETCH(QList<int>, marked);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, remaining);
    RecordingUi ui;
    Project project;
    fillDirs(project,
             {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});

    // Sets the current row first, because doing so replaces the selection. The marks are then
    // added one by one with Select, which keeps those already there.
    f.grid->setCurrentIndex(f.model->index(marked.constFirst(), 0));
    for (int row : marked)
        f.grid->selectionModel()->select(f.model->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The answer is queued before the key is pressed, since the question is asked and answered
    // while the key is being handled.
    ui.answerNext({answer});
    QTest::keyClick(f.grid, Qt::Key_Delete);
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.constFirst().text, question);
    QCOMPARE(f.column(0), remaining);
    QCOMPARE(project.tblDirs.RowCount(), remaining.size());
    // Saying no must leave the project unmodified as well as the rows unchanged, so the flag
    // equals the answer.
    QCOMPARE(project.ProjectModified, answer);
    // After a delete the current row may be a different one or have a different number; grid and
    // table must still agree on it.
    QCOMPARE(f.grid->currentIndex().row(), project.tblDirs.RowNumber() - 1);
}

void TestDbGrid::refusedNumberKeepsEditorOpen_data()
{
    QTest::addColumn<QString>("leave");
    // Each row is another way out of the editor. The words are those leaveEditor understands, with
    // "post" standing for the store button.
    QTest::newRow("Eingabetaste") << QStringLiteral("Return");
    QTest::newRow("Tab") << QStringLiteral("Tab");
    QTest::newRow("Strg+Eingabe") << QStringLiteral("Ctrl+Return");
    QTest::newRow("Pfeil nach unten") << QStringLiteral("Down");
    QTest::newRow("Klick in die andere Zeile") << QStringLiteral("click");
    QTest::newRow("Speichern im Navigator") << QStringLiteral("post");
}

// A Nr that is no whole number is told in German; the editor stays open on
// its cell with the text for correction, and nothing else moves or is stored.
void TestDbGrid::refusedNumberKeepsEditorOpen()
{
    QFETCH(QString, leave);
    RecordingUi ui;
    Project project;
    // The second row goes before the first, so the grid shows 3 with "prog" above 4 with "zwei".
    project.tblPostRuns.InsertRow({QStringLiteral("4"), QStringLiteral("zwei")});
    project.tblPostRuns.InsertRow({QStringLiteral("3"), QStringLiteral("prog")});
    project.ProjectModified = false;
    GridFixture f(project.tblPostRuns, {QStringLiteral("Nr"), QStringLiteral("Befehlszeile")});
    QVERIFY(QTest::qWaitForWindowActive(&f.window));

    QLineEdit *editor = f.type(0, 0, QStringLiteral("x1"));
    QVERIFY(editor);
    // The click aims at the other row, so a move that wrongly went through would show in the
    // current index checked below.
    f.leaveEditor(editor, leave, f.model->index(1, 1));
    // The message may be shown from the event loop rather than inside the key press, so the test
    // waits for it.
    QTRY_COMPARE(ui.okBoxes.size(), 1);
    QCOMPARE(ui.okBoxes.constFirst(),
             QStringLiteral("\"x1\" ist keine ganze Zahl. Das Feld \"Nr\" nimmt eine ganze Zahl "
                            "von -2147483648 bis 2147483647 oder bleibt leer."));
    // Gives late events time to act. A second message, an editor closed afterwards or a delayed
    // change of row would then fail the checks that follow.
    QTest::qWait(50);
    // Compares the pointers: it must be the same editor still open, not a new one opened on the
    // cell with the text filled in again.
    QCOMPARE(f.editor(), editor);
    QCOMPARE(editor->text(), QStringLiteral("x1"));
    QCOMPARE(f.grid->currentIndex(), f.model->index(0, 0));
    // The stored number is still 3 and the row with 4 is still second, so nothing was stored or
    // sorted.
    QCOMPARE(project.tblPostRuns.CellText(1, PostRunsCol::Nr), QStringLiteral("3"));
    QCOMPARE(project.tblPostRuns.CellText(2, PostRunsCol::cmdline), QStringLiteral("zwei"));

    // Corrected, the number is taken and sorted in.
    QTest::keyClicks(editor, QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!f.editor());
    // Return closed the editor on the cell; the row itself is stored by the button, and with that
    // it is sorted. The 7 in place of 3 now comes after 4.
    QTest::mouseClick(f.navigator->btnPost, Qt::LeftButton);
    QCOMPARE(tableColumn(project.tblPostRuns, PostRunsCol::Nr),
             QStringList({QStringLiteral("4"), QStringLiteral("7")}));
    // Still the one message from the first attempt: the corrected number raised none.
    QCOMPARE(ui.okBoxes.size(), 1);
    QVERIFY(project.ProjectModified);
}

void TestDbGrid::takenNameKeepsEditorOpen_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("typed");
    // In the rows without a new one, "tools" is renamed to "main" or "Main". In the others a new
    // row takes a name that is already there, once in other letter case and once exactly.
    QTest::newRow("Eingabetaste") << QStringLiteral("Return") << false << QStringLiteral("main");
    QTest::newRow("Tab, andere Schreibung")
        << QStringLiteral("Tab") << false << QStringLiteral("Main");
    QTest::newRow("neue Zeile, Speichern im Navigator")
        << QStringLiteral("post") << true << QStringLiteral("MAIN");
    QTest::newRow("neue Zeile, Klick in eine andere Zeile")
        << QStringLiteral("click") << true << QStringLiteral("tools");
}

// A destination name another row has (letter case aside, as references name
// them) is refused like a Nr that is no number: told with the name, the
// editor stays open on its cell, nothing is stored.
void TestDbGrid::takenNameKeepsEditorOpen()
{
    QFETCH(QString, leave);
    QFETCH(bool, newRow);
    QFETCH(QString, typed);
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("main"), QStringLiteral("tools")});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    QVERIFY(QTest::qWaitForWindowActive(&f.window));

    QLineEdit *editor = nullptr;
    // By default the second row, "tools", is edited. With newRow the insert goes before the
    // current first row, so the edited row is 0 and "main" and "tools" move down to 1 and 2.
    int row = 1;
    if (newRow) {
        QTest::keyClick(f.grid, Qt::Key_Insert);
        // The Insert key has already opened the first cell, so the test types into that editor
        // instead of opening one through type().
        editor = f.editor();
        QVERIFY(editor);
        QTest::keyClicks(editor, typed);
        row = 0;
    } else {
        editor = f.type(row, 0, typed);
        QVERIFY(editor);
    }
    // Model row 2 exists only with the new row present, where it is "tools". The cases without a
    // new row leave by key and do not use this index.
    f.leaveEditor(editor, leave, f.model->index(2, 1));
    QTRY_COMPARE(ui.okBoxes.size(), 1);
    // The message quotes the name as typed, "MAIN" and not the stored "main" it clashes with.
    QCOMPARE(ui.okBoxes.constFirst(),
             QStringLiteral("Der Name \"%1\" ist bereits vergeben. Das Feld \"name\" nimmt nur "
                            "einen Namen, den keine andere Zeile hat, oder bleibt leer.")
                 .arg(typed));
    QTest::qWait(50);
    QCOMPARE(f.editor(), editor);
    QCOMPARE(editor->text(), typed);
    QCOMPARE(f.grid->currentIndex(), f.model->index(row, 0));
    // The existing row keeps its name in both cases; in table numbers it is row 2 when the new row
    // stands before it and row 1 otherwise.
    QCOMPARE(project.tblDirs.CellText(newRow ? 2 : 1, DirsCol::name), QStringLiteral("main"));

    // Corrected, the name is taken.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("lib"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!f.editor());
    QTest::mouseClick(f.navigator->btnPost, Qt::LeftButton);
    // Destinations are not sorted by name when stored: the renamed row stays second, giving main,
    // lib, and the new row stays first.
    QCOMPARE(tableColumn(project.tblDirs, DirsCol::name),
             newRow ? QStringList(
                          {QStringLiteral("lib"), QStringLiteral("main"), QStringLiteral("tools")})
                    : QStringList({QStringLiteral("main"), QStringLiteral("lib")}));
    QCOMPARE(ui.okBoxes.size(), 1);
}

// Storing a changed Nr sorts the table; the marks must stay on their rows, so
// that a following delete takes the rows the user marked.
void TestDbGrid::sortAfterStoreCarriesMarksAlong()
{
    RecordingUi ui;
    Project project;
    for (const char *nr : {"1", "2", "3"})
        project.tblPostRuns.InsertRow(
            {QString::fromLatin1(nr), QStringLiteral("p") + QLatin1String(nr)});
    GridFixture f(project.tblPostRuns, {QStringLiteral("Nr"), QStringLiteral("Befehlszeile")});
    // Fixes the order before the edit. Each row would go before the last one and give p3, p2, p1,
    // but this table keeps its rows ordered by Nr.
    QCOMPARE(f.column(1),
             QStringList({QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")}));

    QVERIFY(f.type(0, 0, QStringLiteral("9")));
    // Marks p2 and p3 while p1 is still in edit with its new number. Selecting this way leaves the
    // current index alone, so the edit is not stored yet.
    f.grid->selectionModel()->select(QItemSelection(f.model->index(1, 0), f.model->index(2, 1)),
                                     QItemSelectionModel::ClearAndSelect |
                                         QItemSelectionModel::Rows);
    QTest::mouseClick(f.navigator->btnPost, Qt::LeftButton);
    // With Nr 9 the row p1 moves from the top to the end, so p2 and p3, marked at rows 1 and 2,
    // are now at rows 0 and 1.
    QCOMPARE(f.column(1),
             QStringList({QStringLiteral("p2"), QStringLiteral("p3"), QStringLiteral("p1")}));
    QCOMPARE(f.grid->currentIndex().row(), project.tblPostRuns.RowNumber() - 1);

    ui.answerNext({true});
    QTest::keyClick(f.grid, Qt::Key_Delete);
    // The marked p2 and p3 are gone. Had the marks stayed at rows 1 and 2, the delete would have
    // taken p3 and p1 and left p2.
    QCOMPARE(f.column(1), QStringList({QStringLiteral("p1")}));
}

// Insert stores the row in edit first, which sorts the table; the new row
// still goes before the row the user was on.
void TestDbGrid::insertAfterCellEditOfSortedTable()
{
    RecordingUi ui;
    Project project;
    for (const char *nr : {"3", "2", "1"})
        project.tblPostRuns.InsertRow(
            {QString::fromLatin1(nr), QStringLiteral("p") + QLatin1String(nr)});
    GridFixture f(project.tblPostRuns, {QStringLiteral("Nr"), QStringLiteral("Befehlszeile")});
    // Changes the command line of p2 and leaves the editor open, so that Insert finds an edit
    // which is not stored yet.
    QVERIFY(f.type(1, 1, QStringLiteral("x")));
    QTest::keyClick(f.grid, Qt::Key_Insert);
    // The typed x is stored and the empty row stands directly before it. The new row has no Nr and
    // yet is not sorted to another place while it is being inserted.
    QCOMPARE(f.column(1), QStringList({QStringLiteral("p1"), QString(), QStringLiteral("x"),
                                       QStringLiteral("p3")}));
    QCOMPARE(f.grid->currentIndex().row(), 1);
    QCOMPARE(project.tblPostRuns.RowNumber(), 2);
}

// Each navigator button names its key, and the keys of store and refresh act
// as the buttons do.
void TestDbGrid::navigatorKeys()
{
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b")});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    // The tips are collected in the order of the list below, so the comparison checks each
    // button's text as well as its key.
    QStringList tips;
    for (QToolButton *button :
         {f.navigator->btnInsert, f.navigator->btnDelete, f.navigator->btnPost,
          f.navigator->btnCancel, f.navigator->btnRefresh})
        tips << button->toolTip();
    QCOMPARE(tips, QStringList({QStringLiteral("Neuen Datensatz einfügen (Einfg)"),
                                QStringLiteral("Datensatz löschen (Entf)"),
                                QStringLiteral("Datensatz speichern (Strg+Eingabe)"),
                                QStringLiteral("Bearbeitung abbrechen (Esc)"),
                                QStringLiteral("Tabelle neu anzeigen (F5)")}));
    // Abandoning an edit does not look like a second delete.
    QVERIFY(f.navigator->btnCancel->icon().cacheKey() != f.navigator->btnDelete->icon().cacheKey());

    QLineEdit *editor = f.type(1, 0, QStringLiteral("neu"));
    QVERIFY(editor);
    // One press from inside the editor both takes the text and stores the row, so no store button
    // is needed before the table is read.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!f.model->isEditing());
    QCOMPARE(project.tblDirs.CellText(2, DirsCol::name), QStringLiteral("neu"));

    // Rows that program code added show after F5.
    project.tblDirs.MoveFirst();
    // The table has three rows now, but the model was not told and still answers 2. F5 makes it
    // read the table again.
    project.tblDirs.InsertRow({QStringLiteral("c"), QStringLiteral("/c")});
    QCOMPARE(f.model->rowCount(), 2);
    QTest::keyClick(f.grid, Qt::Key_F5);
    QCOMPARE(f.model->rowCount(), 3);
}

// insertRows and removeRows go through the table: a new row only before an
// existing one, never after the last.
void TestDbGrid::modelRowOperations()
{
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    // Row 3 would be after the last of three rows, and an insert of two rows at once is refused as
    // well; both return false and leave the rows alone.
    QVERIFY(!f.model->insertRows(3, 1));
    QVERIFY(!f.model->insertRows(0, 2));
    // Before c, at model row 2. The new row is a pending insert, just as one made with the
    // navigator.
    QVERIFY(f.model->insertRows(2, 1));
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Insert);
    QCOMPARE(f.column(0), QStringList({QStringLiteral("a"), QStringLiteral("b"), QString(),
                                       QStringLiteral("c")}));
    // Takes b together with the row still being inserted, so the removal also has to end the
    // insert and bring the table back to Browse.
    QVERIFY(f.model->removeRows(1, 2));
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Browse);
    QCOMPARE(tableColumn(project.tblDirs, DirsCol::name),
             QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    // The model and the table must list the same names afterwards, with no row left over on either
    // side.
    QCOMPARE(f.column(0), tableColumn(project.tblDirs, DirsCol::name));
}

void TestDbGrid::openingKeepsOrReplacesText_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("stored");
    // The x typed in the test is appended to the kept text, "/ziel/b" becoming "/ziel/bx", or it
    // is all that remains.
    QTest::newRow("Doppelklick") << QStringLiteral("double click") << QStringLiteral("/ziel/bx");
    QTest::newRow("F2") << QStringLiteral("F2") << QStringLiteral("/ziel/bx");
    QTest::newRow("getippte Taste ersetzt") << QStringLiteral("key") << QStringLiteral("x");
}

// A double click and F2 open the editor with the text kept, the cursor at
// its end; a key typed on the cell replaces it.
void TestDbGrid::openingKeepsOrReplacesText()
{
    QFETCH(QString, opening);
    QFETCH(QString, stored);
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b")});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    const QModelIndex cell = f.model->index(1, 1);
    if (opening == u"double click") {
        // As the window system delivers it: the second press comes as the double click.
        const QPoint at = f.grid->visualRect(cell).center();
        QTest::mousePress(f.grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(f.grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(f.grid->viewport(), Qt::LeftButton, {}, at);
    } else {
        f.grid->setCurrentIndex(cell);
        // The X key opens the editor and is its first character at the same time, so that case
        // types nothing more below.
        QTest::keyClick(f.grid, opening == u"F2" ? Qt::Key_F2 : Qt::Key_X);
    }
    QLineEdit *editor = f.editor();
    QVERIFY(editor);
    // Selected text would be replaced by the next key. Checking that nothing is selected and then
    // typing x shows that the text is extended at its end.
    if (opening != u"key") {
        QCOMPARE(editor->text(), QStringLiteral("/ziel/b"));
        QVERIFY(!editor->hasSelectedText());
        QTest::keyClick(editor, Qt::Key_X);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!f.editor());
    QCOMPARE(f.model->index(1, 1).data().toString(), stored);
}

void TestDbGrid::newRowIsTypedFromItsFirstCell_data()
{
    QTest::addColumn<bool>("postRuns");
    QTest::addColumn<bool>("byNavigator");
    QTest::addColumn<QStringList>("typed");
    QTest::newRow("Ziele, Einfg-Taste")
        << false << false << QStringList{QStringLiteral("neu"), QStringLiteral("/ziel/neu")};
    QTest::newRow("Ziele, Navigator")
        << false << true << QStringList{QStringLiteral("neu"), QStringLiteral("/ziel/neu")};
    QTest::newRow("Vorgänge, Navigator")
        << true << true << QStringList{QStringLiteral("5"), QStringLiteral("/bin/neu")};
}

// Wherever the current cell was and wherever the focus was: the new row's
// first cell is in edit with the keyboard focus, so that typing, Tab and
// typing fill the new row and nothing else.
void TestDbGrid::newRowIsTypedFromItsFirstCell()
{
    QFETCH(bool, postRuns);
    QFETCH(bool, byNavigator);
    QFETCH(QStringList, typed);
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b")});
    // The 9 goes in first and the 1 before it, so both tables start with two rows, and a new row
    // placed before the second one is also in order with Nr 5.
    project.tblPostRuns.InsertRow({QStringLiteral("9"), QStringLiteral("/bin/neun")});
    project.tblPostRuns.InsertRow({QStringLiteral("1"), QStringLiteral("/bin/eins")});
    ProjectTable &table = postRuns ? project.tblPostRuns : project.tblDirs;
    // Taken before the insert as one text per row with its cells joined by "|", so the final
    // comparison also catches changes to the other rows.
    const QStringList before = rows(table);
    GridFixture f(table, postRuns
                             ? QStringList{QStringLiteral("Nr"), QStringLiteral("Befehlszeile")}
                             : QStringList{QStringLiteral("name"), QStringLiteral("verzeichnis")});
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // Starts in the second column on purpose: the insert has to move to the first cell, not stay
    // in the column it was in.
    f.grid->setCurrentIndex(f.model->index(1, 1));
    if (byNavigator) {
        // Puts the focus outside the grid, so the insert button alone has to bring it into the new
        // row's editor.
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        QTest::mouseClick(f.navigator->btnInsert, Qt::LeftButton);
    } else {
        QTest::keyClick(f.grid, Qt::Key_Insert);
    }
    QLineEdit *editor = f.editor();
    QVERIFY(editor);
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(f.grid->currentIndex(), f.model->index(1, 0));

    // The keys go to whichever widget has the focus, as with a real keyboard. After Tab that must
    // be the editor of the second cell, a different one from the editor found above.
    QTest::keyClicks(QApplication::focusWidget(), typed.at(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), typed.at(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(table.EditState(), ProjectTable::State::Browse);
    QStringList expected = before;
    // A post run has three more columns than the grid shows. They stay empty, so the expected row
    // is "5|/bin/neu|||"; a destination has just its two.
    if (postRuns)
        expected.insert(1, typed.join(u'|') + QStringLiteral("|||"));
    else
        expected.insert(1, typed.join(u'|'));
    QCOMPARE(rows(table), expected);
}

void TestDbGrid::tabGoesCellToCellAndLeaves_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<bool>("editing");
    // The rows describe a grid of three rows and two columns. Where nextRow is -1, nextColumn is
    // not looked at.
    QTest::addColumn<int>("nextRow"); // -1: the focus has left the grid
    QTest::addColumn<int>("nextColumn");
    QTest::addColumn<bool>("control");
    QTest::newRow("Tab zur nächsten Zelle") << 0 << 0 << false << false << 0 << 1 << false;
    QTest::newRow("Tab am Zeilenende") << 0 << 1 << false << false << 1 << 0 << false;
    QTest::newRow("Tab in der letzten Zelle") << 2 << 1 << false << false << -1 << 0 << false;
    QTest::newRow("Umschalt+Tab in der ersten Zelle")
        << 0 << 0 << true << false << -1 << 0 << false;
    QTest::newRow("Umschalt+Tab am Zeilenanfang") << 1 << 0 << true << false << 0 << 1 << false;
    QTest::newRow("Tab im Editor zur nächsten Zelle") << 1 << 0 << false << true << 1 << 1 << false;
    QTest::newRow("Tab im Editor am Zeilenende") << 1 << 1 << false << true << 2 << 0 << false;
    QTest::newRow("Tab im Editor der letzten Zelle") << 2 << 1 << false << true << -1 << 0 << false;
    QTest::newRow("Umschalt+Tab im Editor der ersten Zelle")
        << 0 << 0 << true << true << -1 << 0 << false;
    QTest::newRow("Strg+Tab in der ersten Zelle") << 0 << 0 << false << false << -1 << 0 << true;
    QTest::newRow("Strg+Umschalt+Tab in der letzten Zelle")
        << 2 << 1 << true << false << -1 << 0 << true;
    QTest::newRow("Strg+Tab im Editor") << 1 << 0 << false << true << -1 << 0 << true;
    QTest::newRow("Strg+Umschalt+Tab im Editor") << 1 << 1 << true << true << -1 << 0 << true;
}

// Tab walks the cells in reading order and leaves the grid after its last
// cell (Shift+Tab before its first) instead of starting over. Out of an
// editor the text is stored; the editor follows only within the row. With
// Ctrl the focus leaves the grid from any cell.
void TestDbGrid::tabGoesCellToCellAndLeaves()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, backwards);
    QFETCH(bool, editing);
    QFETCH(int, nextRow);
    QFETCH(int, nextColumn);
    QFETCH(bool, control);
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // The grid gets the focus first because the Tab is later sent to the focused widget: the grid
    // here, or the editor once one has been opened.
    f.grid->setFocus();
    QTRY_VERIFY(f.grid->hasFocus());
    f.grid->setCurrentIndex(f.model->index(row, column));
    if (editing)
        QVERIFY(f.type(row, column, QStringLiteral("neu")));
    Qt::KeyboardModifiers modifiers = backwards ? Qt::ShiftModifier : Qt::NoModifier;
    modifiers.setFlag(Qt::ControlModifier, control);
    // Qt reports Shift+Tab as the key Backtab with the Shift modifier, so going backwards needs
    // both; Tab with Shift alone would not be what a keyboard sends.
    QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                    modifiers);
    QWidget *focus = QApplication::focusWidget();
    if (nextRow < 0) {
        QVERIFY(focus);
        // The focus must be neither on the grid nor on anything inside it, such as a cell editor.
        // On failure the class name of the focused widget is printed.
        QVERIFY2(focus != f.grid && !f.grid->isAncestorOf(focus), focus->metaObject()->className());
    } else {
        QCOMPARE(f.grid->currentIndex(), f.model->index(nextRow, nextColumn));
        QVERIFY(focus == f.grid || f.grid->isAncestorOf(focus));
        // The editor goes along within the row only.
        QCOMPARE(f.editor() != nullptr, editing && nextRow == row);
    }
    // Also checked where the focus left the grid: Tab out of an editor stores the text wherever it
    // leads.
    if (editing)
        QCOMPARE(f.model->index(row, column).data().toString(), QStringLiteral("neu"));
}

void TestDbGrid::editorTakesNoMoreThanTheCellKeeps_data()
{
    QTest::addColumn<bool>("postRuns");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("pasted");
    QTest::addColumn<int>("kept");
    // kept is the lesser of the pasted length and what the column takes, 100 for a name and 500
    // for a directory or command line. The last row stays below its limit.
    QTest::newRow("Name, 120 Zeichen") << false << 0 << 120 << 100;
    QTest::newRow("Verzeichnis, 547 Zeichen") << false << 1 << 547 << 500;
    QTest::newRow("Befehlszeile, 547 Zeichen") << true << 1 << 547 << 500;
    QTest::newRow("Verzeichnis, 80 Zeichen") << false << 1 << 80 << 80;
}

// A pasted text longer than the cell keeps is cut in the editor, where the
// user sees it, with a word why; the stored text is what the editor shows.
void TestDbGrid::editorTakesNoMoreThanTheCellKeeps()
{
    QFETCH(bool, postRuns);
    QFETCH(int, column);
    QFETCH(int, pasted);
    QFETCH(int, kept);
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a")});
    project.tblPostRuns.InsertRow({QStringLiteral("1"), QStringLiteral("/bin/eins")});
    ProjectTable &table = postRuns ? project.tblPostRuns : project.tblDirs;
    GridFixture f(table, postRuns
                             ? QStringList{QStringLiteral("Nr"), QStringLiteral("Befehlszeile")}
                             : QStringList{QStringLiteral("name"), QStringLiteral("verzeichnis")});
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // Removes a tooltip left from an earlier run, which would otherwise be taken for the notice
    // about the cut.
    QToolTip::hideText();
    QString text;
    // Builds "/pfad0/pfad1/pfad2..." until it is long enough and trims it to the exact length. The
    // running numbers make a text cut at the wrong place differ from the expected one.
    for (int i = 0; text.size() < pasted; ++i)
        text += QStringLiteral("/pfad%1").arg(i);
    text.truncate(pasted);
    QGuiApplication::clipboard()->setText(text);
    f.grid->setCurrentIndex(f.model->index(0, column));
    QTest::keyClick(f.grid, Qt::Key_F2);
    QLineEdit *editor = f.editor();
    QVERIFY(editor);
    // Selecting all makes the paste replace the old text, so the whole limit is available to the
    // pasted one.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->text(), text.left(kept));
    const bool cut = pasted > kept;
    // When nothing was cut, no notice may appear; when it was, the tooltip names the limit of this
    // column.
    QTRY_COMPARE(QToolTip::isVisible(), cut);
    if (cut)
        QCOMPARE(QToolTip::text(), QStringLiteral("Höchstens %1 Zeichen").arg(kept));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!f.editor());
    // The table holds just what the editor showed, so nothing more is cut on storing.
    QCOMPARE(table.CellText(1, column), text.left(kept));
}

void TestDbGrid::toolTipsShowCutTextsAndTheKeys_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("cut");
    QTest::newRow("Name abgeschnitten") << 0 << 0 << true;
    QTest::newRow("Verzeichnis abgeschnitten") << 0 << 1 << true;
    QTest::newRow("Name passt") << 1 << 0 << false;
    QTest::newRow("Verzeichnis passt") << 1 << 1 << false;
    QTest::newRow("leere Zelle") << 2 << 1 << false;
}

// Over a cell that cuts its text off the tooltip is the full text; over any
// other the grid's own, which names the keys that leave it.
void TestDbGrid::toolTipsShowCutTextsAndTheKeys()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, cut);
    Project project;
    const QString longName = QStringLiteral("ein Zielname, der nicht in die Spalte passt");
    const QString longDirectory = QStringLiteral("/ziel/") + QString(30, u'v') +
                                  QStringLiteral("/ein Verzeichnis, das die Spalte sprengt");
    // Each row goes before the last, so the grid shows them in reverse: the long texts in row 0,
    // the short ones in row 1 and the empty directory in row 2, as the data rows expect.
    project.tblDirs.InsertRow({QStringLiteral("x"), QString()});
    project.tblDirs.InsertRow({QStringLiteral("main"), QStringLiteral("/m")});
    project.tblDirs.InsertRow({longName, longDirectory});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    // The width decides which texts are cut: the long name has to be too wide for 106 pixels and
    // "main" has to fit. The second column is the one that fills the grid.
    f.grid->setColumnWidth(0, 106);
    f.grid->setFillColumn(1);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QToolTip::hideText();
    // Hiding a tooltip takes effect with a short delay. Without this wait the old tip could still
    // be visible and satisfy the check further down.
    QTRY_VERIFY(!QToolTip::isVisible());
    const QModelIndex cell = f.model->index(row, column);
    const QPoint at = f.grid->visualRect(cell).center();
    // Sends the event Qt would send after the mouse has rested on the cell, with the position both
    // in the viewport and on the screen, so no real hovering is needed.
    QHelpEvent help(QEvent::ToolTip, at, f.grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.grid->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // An empty cell counts as one that fits, so it gives the grid's own text and not an empty
    // tooltip.
    QCOMPARE(QToolTip::text(), cut ? cell.data().toString()
                                   : QStringLiteral("Zur nächsten Zelle (Tab), zum nächsten "
                                                    "Steuerelement (Strg+Tab), zum vorigen "
                                                    "(Strg+Umschalt+Tab)"));
}

// Supplies main() with a QApplication, as the tests use widgets, and runs the slots of TestDbGrid.
// The moc include after it is needed because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestDbGrid)
#include "tst_dbgrid.moc"
