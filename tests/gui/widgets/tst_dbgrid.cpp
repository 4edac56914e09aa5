// The editable grids over the project tables: edits, abandoned edits, grid
// inserts, multi-row deletes and the shared current row, driven through the
// real grid, its cell editor and its navigator.
#include "EditingFixtures.h"
#include "RecordingUi.h"
#include "core/editing/ProjectTableModel.h"
#include "core/project/Project.h"
#include "gui/widgets/DbGrid.h"
#include "gui/widgets/TableNavigator.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A grid with its navigator over one table of a project, shown on screen, the
// way the pages hold them.
struct GridFixture
{
    GridFixture(ProjectTable &table, const QStringList &titles)
        : model(new ProjectTableModel(table, titles, &window)), grid(new DbGrid),
          navigator(new TableNavigator(QStringLiteral("nav"))), other(new QLineEdit),
          tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(navigator);
        layout->addWidget(other);
        grid->setTableModel(model);
        grid->setNavigator(navigator);
        window.resize(500, 400);
        window.show();
        window.activateWindow();
        grid->setFocus();
    }

    // Opens the cell editor and types text, as a user begins a change.
    QLineEdit *type(int row, int column, const QString &text)
    {
        const QModelIndex cell = model->index(row, column);
        grid->setCurrentIndex(cell);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid->edit(cell);
        const auto editors = grid->viewport()->findChildren<QLineEdit *>();
        if (editors.size() != 1)
            return nullptr;
        QLineEdit *editor = editors.constFirst();
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }

    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    QWidget window;
    ProjectTableModel *model;
    DbGrid *grid;
    TableNavigator *navigator;
    QLineEdit *other;
    QAbstractItemModelTester tester;
};

void fillDirs(Project &project, const QStringList &names)
{
    // Each row goes before the one inserted last.
    for (auto name = names.crbegin(); name != names.crend(); ++name)
        project.tblDirs.InsertRow({*name, QStringLiteral("/ziel/") + *name});
    project.tblDirs.MoveFirst();
    project.ProjectModified = false;
}

} // namespace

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
    void refusedNumberIsToldAndRowStaysInEdit();
    void sortAfterStoreCarriesMarksAlong();
    void insertAfterCellEditOfSortedTable();
    void navigatorKeys();
    void modelRowOperations();
};

void TestDbGrid::editMarksModifiedAtOnceAndStoresOnLeaving()
{
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    int edits = 0;
    project.tblDirs.afterEdit = [&] {
        ++edits;
        project.ProjectModified = true;
    };
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    QSignalSpy changed(f.model, &QAbstractItemModel::dataChanged);

    QVERIFY(f.type(1, 1, QStringLiteral("/neu")));
    QVERIFY(project.ProjectModified);
    QCOMPARE(edits, 1);
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Edit);
    QVERIFY(f.navigator->btnPost->isEnabled());

    f.grid->setCurrentIndex(f.model->index(2, 0));
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Browse);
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
        QTest::mouseClick(f.navigator->btnCancel, Qt::LeftButton);
    } else {
        QTest::keyClick(editor, Qt::Key_Escape);
        QTest::keyClick(f.grid, Qt::Key_Escape);
    }
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Browse);
    QCOMPARE(f.column(0), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(posts, 0);
    QVERIFY(project.ProjectModified);
}

void TestDbGrid::gridInsertBeforeCurrentRow()
{
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});
    QSignalSpy inserted(f.model, &QAbstractItemModel::rowsInserted);

    f.grid->setCurrentIndex(f.model->index(1, 0));
    QTest::mouseClick(f.navigator->btnInsert, Qt::LeftButton);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(f.grid->currentIndex().row(), 1);
    QCOMPARE(project.tblDirs.RowNumber(), 2);
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Insert);

    QVERIFY(f.type(1, 0, QStringLiteral("neu")));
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
    QTest::keyClick(g.grid, Qt::Key_Insert);
    QVERIFY(g.type(0, 0, QStringLiteral("main")));
    g.grid->setFocus();
    QTest::keyClick(g.grid, Qt::Key_Insert);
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
    QCOMPARE(f.model->rowCount(), 3);
    if (openEditor)
        f.grid->edit(f.model->index(1, 0));
    if (byFocus) {
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.grid->setFocus();
        QTRY_VERIFY(f.grid->hasFocus());
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
    } else {
        f.grid->setCurrentIndex(f.model->index(2, 0));
    }
    QCOMPARE(f.model->rowCount(), 2);
    QCOMPARE(project.tblDirs.RowCount(), 2);
    QCOMPARE(posts, 0);
    QCOMPARE(f.column(0), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(f.grid->currentIndex().row(), project.tblDirs.RowNumber() - 1);
}

void TestDbGrid::currentRowIsSharedBothWays()
{
    RecordingUi ui;
    Project project;
    fillDirs(project, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    GridFixture f(project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")});

    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {},
                      f.grid->visualRect(f.model->index(2, 0)).center());
    QCOMPARE(project.tblDirs.RowNumber(), 3);

    // A walk of program code leaves the first row current.
    project.tblDirs.MoveFirst();
    f.model->syncCurrent();
    QCOMPARE(f.grid->currentIndex().row(), 0);
    QCOMPARE(f.model->headerData(0, Qt::Vertical).toString(), QStringLiteral("▶"));
    QCOMPARE(f.model->headerData(2, Qt::Vertical).toString(), QString());
}

void TestDbGrid::deleteAsksAndDeletesMarkedRows_data()
{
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

    f.grid->setCurrentIndex(f.model->index(marked.constFirst(), 0));
    for (int row : marked)
        f.grid->selectionModel()->select(f.model->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ui.answerNext({answer});
    QTest::keyClick(f.grid, Qt::Key_Delete);
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.constFirst().text, question);
    QCOMPARE(f.column(0), remaining);
    QCOMPARE(project.tblDirs.RowCount(), remaining.size());
    QCOMPARE(project.ProjectModified, answer);
    QCOMPARE(f.grid->currentIndex().row(), project.tblDirs.RowNumber() - 1);
}

void TestDbGrid::refusedNumberIsToldAndRowStaysInEdit()
{
    RecordingUi ui;
    Project project;
    project.tblPostRuns.InsertRow({QStringLiteral("3"), QStringLiteral("prog")});
    project.ProjectModified = false;
    GridFixture f(project.tblPostRuns, {QStringLiteral("Nr"), QStringLiteral("Befehlszeile")});

    QLineEdit *editor = f.type(0, 0, QStringLiteral("x1"));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(ui.okBoxes.size(), 1); // the delegate commits on Enter through the event loop
    QVERIFY(ui.okBoxes.constFirst().contains(QStringLiteral("x1")));
    QCOMPARE(project.tblPostRuns.EditState(), ProjectTable::State::Edit);
    QCOMPARE(project.tblPostRuns.CellText(1, PostRunsCol::Nr), QStringLiteral("3"));

    QVERIFY(f.type(0, 0, QStringLiteral("7")));
    QTest::mouseClick(f.navigator->btnPost, Qt::LeftButton);
    QCOMPARE(project.tblPostRuns.EditState(), ProjectTable::State::Browse);
    QCOMPARE(project.tblPostRuns.CellText(1, PostRunsCol::Nr), QStringLiteral("7"));
    QVERIFY(project.ProjectModified);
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
    QCOMPARE(f.column(1),
             QStringList({QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")}));

    QVERIFY(f.type(0, 0, QStringLiteral("9")));
    f.grid->selectionModel()->select(QItemSelection(f.model->index(1, 0), f.model->index(2, 1)),
                                     QItemSelectionModel::ClearAndSelect |
                                         QItemSelectionModel::Rows);
    QTest::mouseClick(f.navigator->btnPost, Qt::LeftButton);
    QCOMPARE(f.column(1),
             QStringList({QStringLiteral("p2"), QStringLiteral("p3"), QStringLiteral("p1")}));
    QCOMPARE(f.grid->currentIndex().row(), project.tblPostRuns.RowNumber() - 1);

    ui.answerNext({true});
    QTest::keyClick(f.grid, Qt::Key_Delete);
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
    QVERIFY(f.type(1, 1, QStringLiteral("x")));
    QTest::keyClick(f.grid, Qt::Key_Insert);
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
    QStringList tips;
    for (QToolButton *button :
         {f.navigator->btnInsert, f.navigator->btnDelete, f.navigator->btnPost,
          f.navigator->btnCancel, f.navigator->btnRefresh})
        tips << button->toolTip();
    QCOMPARE(tips, QStringList(
                       {QStringLiteral("Einfügen (Einfg)"), QStringLiteral("Löschen (Entf)"),
                        QStringLiteral("Speichern (Strg+Eingabe)"),
                        QStringLiteral("Abbrechen (Esc)"), QStringLiteral("Aktualisieren (F5)")}));

    QLineEdit *editor = f.type(1, 0, QStringLiteral("neu"));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!f.model->isEditing());
    QCOMPARE(project.tblDirs.CellText(2, DirsCol::name), QStringLiteral("neu"));

    // Rows that program code added show after F5.
    project.tblDirs.MoveFirst();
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
    QVERIFY(!f.model->insertRows(3, 1));
    QVERIFY(!f.model->insertRows(0, 2));
    QVERIFY(f.model->insertRows(2, 1));
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Insert);
    QCOMPARE(f.column(0), QStringList({QStringLiteral("a"), QStringLiteral("b"), QString(),
                                       QStringLiteral("c")}));
    QVERIFY(f.model->removeRows(1, 2));
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Browse);
    QCOMPARE(tableColumn(project.tblDirs, DirsCol::name),
             QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(f.column(0), tableColumn(project.tblDirs, DirsCol::name));
}

QTEST_MAIN(TestDbGrid)
#include "tst_dbgrid.moc"
