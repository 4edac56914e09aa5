// The page of destinations and files and the post-copy page inside the whole
// main window: real drops of temporary files and directories, the dialogs
// answered as a user would, the keys of the file list, the modified mark
// after each kind of change, and a project edited, saved, loaded and deployed.
#include "CliRun.h"
#include "EditingFixtures.h"
#include "TableRows.h"
#include "WidgetFixtures.h"
#include "core/editing/ProjectTableModel.h"
#include "core/project/Project.h"
#include "gui/MainWindow.h"
#include "gui/dialogs/DecideDirDialog.h"
#include "gui/dialogs/EditFilesDialog.h"
#include "gui/dialogs/EditPostRunsDialog.h"
#include "gui/pages/DirsFilesPage.h"
#include "gui/pages/VorgaengePage.h"
#include "gui/widgets/DbGrid.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/FileListView.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/TableNavigator.h"
#include "gui/widgets/TaskGroup.h"
#include "gui/widgets/TaskItem.h"
#include "gui/widgets/TaskPane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <memory>

namespace {

// Goes to the viewport because a scroll area receives its drops there. The drop is sent
// synchronously: a dialog or question it raises runs inside this call, so answers must be prepared
// before it. A refused drop is recorded as a failure, but QVERIFY leaves just this helper, and the
// calling test runs on.
void drop(QAbstractScrollArea *target, const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    QVERIFY(sendDrop(target->viewport(), urls));
}

} // namespace

// Most tests follow one path: rows go into the Project's tables directly or through the window,
// the widgets are worked with mouse, keys or drops, and then the table, what the list or grid
// shows and ProjectModified are compared. Modal dialogs and message boxes block the call that
// opens them, so their answers are queued beforehand with whenShown, setNextAnswer or
// setNextFileName.
class TestDirsFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and again around each row of its
    // data, so no row sees the project, window or files of another.
    void init();
    void cleanup();
    void dropFilesOnList();
    void dropDirectoryOnList_data();
    void dropDirectoryOnList();
    void duplicateQuestion_data();
    void duplicateQuestion();
    void dropDirectoriesOnGrid();
    void addButtonsTakeWhatADropTakes_data();
    void addButtonsTakeWhatADropTakes();
    void emptyListShowsHint();
    void fileDialogForOneLine_data();
    void fileDialogForOneLine();
    void fileDialogForSeveralLines();
    void deleteAndAltEnter();
    void enterOpensFileSettings_data();
    void enterOpensFileSettings();
    void contextMenuEditsAndDeletes();
    void fileListToolTipsShowCutTexts_data();
    void fileListToolTipsShowCutTexts();
    void gridEditsAndInserts();
    void groupLettersReachTheirControls_data();
    void groupLettersReachTheirControls();
    void tabLeavesEachGrid_data();
    void tabLeavesEachGrid();
    void postRunDialogOnEmptyTable();
    void postRunDialogAfterCellEdit();
    void postRunDoubleClickLeavesNoEditor_data();
    void postRunDoubleClickLeavesNoEditor();
    void roundTrip();
    void savedOrderIsTheDeployOrder();

private:
    // What one way of adding paths left behind.
    struct Added
    {
        // Rows and list lines are kept as joined texts, so that the results of two different
        // windows can be compared after the first window is gone.
        QStringList table;
        QStringList list;
        bool modified = false;
        // Texts of the message boxes in the order they were answered; the order counts in the
        // comparison.
        QStringList asked;
        QString directoryName;
        // Object name of the file dialog that ran, empty after a drop. It is the one field that
        // differs by design between a drop and a button.
        QString chooser;
        // Compares each field, so a field added to Added later takes part in the comparison
        // without a change to the tests.
        bool operator==(const Added &) const = default;
    };
    // Runs one way of adding in a window of its own and returns what it left. The paths and listed
    // are relative to the temporary directory. The decision is empty where no directory dialog is
    // expected, otherwise "each", "only+sub" or "cancel".
    Added addThrough(const QString &way, const QStringList &paths, bool directory,
                     const QString &decision, const QString &listed, bool answer);
    void newWindow();
    // Looked up through m_window on each call, because newWindow() and roundTrip() replace the
    // window. A page or list pointer kept across such a change would dangle.
    DirsFilesPage *page() const { return m_window->dirsFilesPage; }
    FileListView *list() const { return page()->listViewFiles; }
    // The source paths in the order the list has them at the moment, which a click on a header can
    // change without changing the table.
    QStringList listSources() const;
    void selectLines(const QList<int> &rows);
    // Finds a task pane entry by its object name anywhere in the window. The result is null for a
    // name that does not exist, and the callers use it unchecked, so the names must match those in
    // the window.
    TaskItem *item(const char *name) const
    {
        return m_window->findChild<TaskItem *>(QLatin1String(name));
    }

    // The order of these three matters: the window works on the project and the tests' files lie
    // in the directory. Members are destroyed in reverse order, so the window goes first and the
    // directory last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Project> m_project;
    std::unique_ptr<MainWindow> m_window;
};

// Builds in order of dependence, the project before the window that refers to it. The window must
// be exposed before a test starts, since clicks are aimed at positions taken from the laid out
// widgets.
void TestDirsFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_project = std::make_unique<Project>();
    m_window = std::make_unique<MainWindow>(*m_project);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->showPage(Page::DirsFiles);
}

// Takes down the window before the project it works on. The checks then catch the opposite of a
// missing dialog: an answer that was queued but not used means that an expected question or
// chooser did not come.
void TestDirsFiles::cleanup()
{
    m_window.reset();
    m_project.reset();
    m_dir.reset();
    QVERIFY2(!MessageBox::hasPendingAnswers(), "a box the test answered was never shown");
    QVERIFY2(!FileDialog::hasPendingFileNames(), "a chooser the test answered was never opened");
    // Empties the record of answered boxes, so that a later test counting its questions does not
    // find those of this one.
    MessageBox::takeAnswered();
}

// Reads the model's lines rather than the project's table. Tests compare both, because the two can
// differ: after a sort by header the list is reordered while the table is not.
QStringList TestDirsFiles::listSources() const
{
    QStringList texts;
    for (const FileLine &line : list()->listModel()->lines())
        texts << line[FilesCol::datei];
    return texts;
}

// Each row is added to the selection without clearing the others, so {0, 2} leaves row 1
// unselected. The current index is not moved, which matters for keys that act on the current line.
void TestDirsFiles::selectLines(const QList<int> &rows)
{
    list()->clearSelection();
    for (int row : rows)
        list()->selectionModel()->select(list()->model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Pins the order of several dropped files: X, Y, Z arrive as Y, Z, X, the first path last. The
// list has to show the same order as the table.
void TestDirsFiles::dropFilesOnList()
{
    QStringList dropped;
    for (const char *name : {"X", "Y", "Z"}) {
        writeFile(m_dir->filePath(QLatin1String(name)));
        dropped << m_dir->filePath(QLatin1String(name));
    }
    drop(list(), dropped);
    QCOMPARE(tableColumn(m_project->tblFiles, FilesCol::datei),
             QStringList({dropped.at(1), dropped.at(2), dropped.at(0)}));
    // The list shows the order of the deploy.
    QCOMPARE(listSources(), tableColumn(m_project->tblFiles, FilesCol::datei));
    QVERIFY(m_project->ProjectModified);
    // The page and the task pane are locked while a drop is worked through; both must be usable
    // again when it is done.
    QVERIFY(page()->grpFiles->isEnabled());
    QVERIFY(m_window->taskPane->isEnabled());
}

// The expected rows are one flat list with three texts for each table row. The first case has six
// texts and so stands for two rows, one for each file below App.
void TestDirsFiles::dropDirectoryOnList_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QStringList>("rows"); // source below the temporary directory, ziel, flags
    // The box for subdirectories is clicked here too, but the choice stays on taking each file by
    // itself. Each file then has its own destination below {main}, and no IncludeSubDirs flag may
    // appear.
    QTest::newRow("einzeln") << false << true << QStringList{QStringLiteral("/App/bin/x.dll"),
                                                             QStringLiteral("{main}/App/bin"),
                                                             QString(),
                                                             QStringLiteral("/App/a.txt"),
                                                             QStringLiteral("{main}/App"),
                                                             QString()};
    // The directory taken as a whole becomes a single row with the pattern *.*; the box decides
    // whether that row has the flag IncludeSubDirs.
    QTest::newRow("Verzeichnis mit Haken")
        << true << true
        << QStringList{QStringLiteral("/App/*.*"), QStringLiteral("{main}/App"),
                       QStringLiteral("IncludeSubDirs")};
    QTest::newRow("Verzeichnis ohne Haken")
        << true << false
        << QStringList{QStringLiteral("/App/*.*"), QStringLiteral("{main}/App"), QString()};
}

// Answers the directory dialog from inside the drop, then compares the rows in the table with the
// expected ones and checks that the list has as many lines.
void TestDirsFiles::dropDirectoryOnList()
{
    QFETCH(bool, second);
    QFETCH(bool, tick);
    QFETCH(QStringList, rows);
    const QString app = m_dir->filePath(QStringLiteral("App"));
    writeFile(app + QStringLiteral("/a.txt"));
    writeFile(app + QStringLiteral("/bin/x.dll"));
    auto *dialog = m_window->findChild<DecideDirDialog *>();
    QVERIFY(dialog);
    // Has to be set up before the drop, since drop() does not return until the dialog is closed.
    // The local values are captured by reference, which holds because the dialog is answered while
    // this function is still running.
    whenShown(
        dialog,
        [&] {
            QCOMPARE(dialog->edDirname->text(), QStringLiteral("App"));
            QVERIFY(!page()->grpFiles->isEnabled()); // busy while the drop runs
            if (second)
                dialog->rbDirOnly->click();
            if (tick)
                dialog->chkIncludeSubDirs->click();
        },
        dialog->btnOK);
    drop(list(), {app});
    QStringList stored;
    // Table rows count from 1, unlike the rows of the views. Cutting off the path of the temporary
    // directory, whose name differs from run to run, turns its App/a.txt into "/App/a.txt".
    for (int row = 1; row <= m_project->tblFiles.RowCount(); ++row)
        stored << m_project->tblFiles.CellText(row, FilesCol::datei).mid(m_dir->path().size())
               << m_project->tblFiles.CellText(row, FilesCol::ziel)
               << m_project->tblFiles.CellText(row, FilesCol::flags);
    QCOMPARE(stored, rows);
    QCOMPARE(list()->model()->rowCount(), rows.size() / 3);
    QVERIFY(m_project->ProjectModified);
    QVERIFY(page()->grpFiles->isEnabled());
}

void TestDirsFiles::duplicateQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Ja") << true;
    QTest::newRow("Nein") << false;
}

// Drops a.txt and then A.TXT: the second counts as a duplicate although its case differs, so the
// comparison ignores case. The question names the path as it was dropped, not the one already
// listed.
void TestDirsFiles::duplicateQuestion()
{
    QFETCH(bool, answer);
    const QString file = m_dir->filePath(QStringLiteral("a.txt"));
    writeFile(file);
    drop(list(), {file});
    // The first drop has marked the project as modified. Without this reset, the case "Nein" could
    // not show that a refused file leaves the mark alone.
    m_project->ProjectModified = false;
    MessageBox::setNextAnswer(answer ? QMessageBox::Yes : QMessageBox::No);
    const QString upper = m_dir->filePath(QStringLiteral("A.TXT"));
    drop(list(), {upper});
    // The dropped path does not exist in this case: it is taken as a file all the same.
    const QList<MessageBox::Shown> asked = MessageBox::takeAnswered();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.constFirst().caption, QStringLiteral("Abfrage"));
    QCOMPARE(asked.constFirst().text,
             QStringLiteral("Datei \"%1\" existiert bereits in der Liste. Trotzdem aufnehmen?")
                 .arg(upper));
    // Yes adds the second line in spite of the duplicate, so that two lines differ just in case;
    // No leaves the single line.
    QCOMPARE(list()->model()->rowCount(), answer ? 2 : 1);
    QCOMPARE(m_project->ProjectModified, answer);
}

// Drops three directories and one file on the grid of destinations. The file is passed over
// without a question, and each directory goes in at the top, so D1, D2, D3 end up as D3, D2, D1
// above the row that was there before.
void TestDirsFiles::dropDirectoriesOnGrid()
{
    m_project->tblDirs.InsertRow({QStringLiteral("R"), QStringLiteral("/r")});
    // The row went straight into the table, past the window. This call brings the views up to
    // date, and the tests that fill tables themselves make it before they look at a list or grid.
    m_window->fileListChanged();
    m_project->ProjectModified = false;
    QStringList dropped;
    for (const char *name : {"D1", "D2", "D3"}) {
        QDir().mkpath(m_dir->filePath(QLatin1String(name)));
        dropped << m_dir->filePath(QLatin1String(name));
    }
    // An ordinary file among the directories, placed between them in the drop, so that passing
    // over it is seen not to stop the ones that follow.
    writeFile(m_dir->filePath(QStringLiteral("datei")));
    drop(page()->dbGridDirs,
         {dropped.at(0), m_dir->filePath(QStringLiteral("datei")), dropped.at(1), dropped.at(2)});
    QAbstractItemModel *grid = page()->dbGridDirs->model();
    QStringList shown;
    for (int row = 0; row < grid->rowCount(); ++row)
        shown << grid->index(row, 1).data().toString();
    QCOMPARE(shown,
             QStringList({dropped.at(2), dropped.at(1), dropped.at(0), QStringLiteral("/r")}));
    // The last directory inserted is current in both places: row 0 in the grid, which counts from
    // 0, and row 1 in the table, which counts from 1.
    QCOMPARE(page()->dbGridDirs->currentIndex().row(), 0);
    QCOMPARE(m_project->tblDirs.RowNumber(), 1);
    QVERIFY(m_project->ProjectModified);
}

// Like init(), but the temporary directory stays, so that files and saved projects can be used
// again in the new window. The old window must go before m_project is replaced, as it still refers
// to the old project.
void TestDirsFiles::newWindow()
{
    m_window.reset();
    m_project = std::make_unique<Project>();
    m_window = std::make_unique<MainWindow>(*m_project);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->showPage(Page::DirsFiles);
}

// In a fresh window: one source already listed when listed is given, then
// the paths dropped on the list or chosen through a button or the list's
// context menu, the directory dialog and the duplicate question answered.
TestDirsFiles::Added TestDirsFiles::addThrough(const QString &way, const QStringList &paths,
                                               bool directory, const QString &decision,
                                               const QString &listed, bool answer)
{
    // A new window and project for each way, so that rows, selection or the state of a dialog left
    // by one run cannot affect the next.
    newWindow();
    Added added;
    if (!listed.isEmpty()) {
        m_project->tblFiles.InsertRow({m_dir->filePath(listed), QStringLiteral("{main}")});
        m_window->fileListChanged();
        // An answer is queued just when a source is listed beforehand, because the question comes
        // up in that case alone. An answer left over would make cleanup() fail.
        MessageBox::setNextAnswer(answer ? QMessageBox::Yes : QMessageBox::No);
    }
    // The row inserted above is preparation; from here on the mark tells whether adding the paths
    // changed the project.
    m_project->ProjectModified = false;
    auto *decide = m_window->findChild<DecideDirDialog *>();
    // Files lead to no directory dialog, so nothing is waited for when decision is empty. With
    // "each" the dialog is confirmed as it opened, "only+sub" picks the directory itself and ticks
    // the box, and "cancel" leaves through the other button.
    if (!decision.isEmpty())
        whenShown(
            decide,
            [&] {
                added.directoryName = decide->edDirname->text();
                if (decision.startsWith(u"only"))
                    decide->rbDirOnly->click();
                if (decision == u"only+sub")
                    decide->chkIncludeSubDirs->click();
            },
            decision == u"cancel" ? decide->btnCancel : decide->btnOK);
    QStringList full;
    for (const QString &path : paths)
        full << m_dir->filePath(path);
    // The root directory serves as a marker: a chooser still there afterwards was not opened, one
    // that has moved was. That is how the run finds out which of the two choosers a button or menu
    // item used.
    for (QFileDialog *chooser : {page()->dlgAddFiles, page()->dlgAddDir})
        chooser->setDirectory(QStringLiteral("/"));
    if (way == u"drop") {
        drop(list(), full);
    } else {
        // The chooser's result is queued before the click, since the click opens the chooser and
        // works through the chosen paths before it returns.
        FileDialog::setNextFileNames(full);
        if (way == u"button")
            QTest::mouseClick(directory ? page()->btnAddDir : page()->btnAddFiles, Qt::LeftButton);
        else
            list()
                ->findChild<QAction *>(directory ? QStringLiteral("actAddDir")
                                                 : QStringLiteral("actAddFiles"))
                ->trigger();
    }
    // The chooser that ran starts in the home directory (no project loaded).
    for (QFileDialog *chooser : {page()->dlgAddFiles, page()->dlgAddDir}) {
        if (chooser->directory().absolutePath() != QStringLiteral("/"))
            added.chooser = chooser->objectName();
    }
    added.table = rows(m_project->tblFiles);
    // Joins each line's columns, not just its source, so that a difference in destination, flags
    // or number is noticed as well.
    for (const FileLine &line : list()->listModel()->lines())
        added.list << QStringList(line.cbegin(), line.cend()).join(u'|');
    added.modified = m_project->ProjectModified;
    // Taking the boxes also empties the record, so the second run of a test does not count the
    // questions of the first.
    for (const MessageBox::Shown &box : MessageBox::takeAnswered())
        added.asked << box.text;
    return added;
}

// The column rowsAdded leaves out the source listed beforehand. With X, Y, Z chosen, Y listed and
// the answer No, X and Z are added: rowsAdded is 2 and the table has 3 rows.
void TestDirsFiles::addButtonsTakeWhatADropTakes_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("decision");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("rowsAdded");
    // A directory is given as the one path App. The files below it are written by the test itself,
    // two of them, hence the 2 for taking each file by itself.
    const QStringList three = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    const QStringList app = {QStringLiteral("App")};
    QTest::newRow("eine Datei, Knopf")
        << QStringLiteral("button") << QStringList{QStringLiteral("X")} << false << QString()
        << QString() << false << 1;
    QTest::newRow("drei Dateien, Kontextmenü")
        << QStringLiteral("menu") << three << false << QString() << QString() << false << 3;
    QTest::newRow("Datei schon aufgenommen, Nein")
        << QStringLiteral("button") << three << false << QString() << QStringLiteral("Y") << false
        << 2;
    QTest::newRow("Datei schon aufgenommen, Ja") << QStringLiteral("menu") << three << false
                                                 << QString() << QStringLiteral("Y") << true << 3;
    QTest::newRow("Verzeichnis, jede Datei einzeln")
        << QStringLiteral("button") << app << true << QStringLiteral("each") << QString() << false
        << 2;
    QTest::newRow("Verzeichnis selbst mit Unterverzeichnissen")
        << QStringLiteral("menu") << app << true << QStringLiteral("only+sub") << QString() << false
        << 1;
    QTest::newRow("Verzeichnis, Dialog abgebrochen")
        << QStringLiteral("button") << app << true << QStringLiteral("cancel") << QString() << false
        << 0;
}

// The add buttons and the context menu hand the chosen paths to the handling
// of a drop: the same rows in the same table order, the same list, the same
// questions and the same modified mark as a drop of the same paths.
void TestDirsFiles::addButtonsTakeWhatADropTakes()
{
    QFETCH(QString, way);
    QFETCH(QStringList, paths);
    QFETCH(bool, directory);
    QFETCH(QString, decision);
    QFETCH(QString, listed);
    QFETCH(bool, answer);
    QFETCH(int, rowsAdded);
    // Written once for both runs: addThrough() changes the window and the project but leaves the
    // temporary directory as it is.
    for (const char *name : {"X", "Y", "Z", "App/a.txt", "App/bin/x.dll"})
        writeFile(m_dir->filePath(QLatin1String(name)));

    // The drop is the reference. Its row count is checked against a fixed number first, so that
    // two ways which both add nothing cannot pass as equal.
    Added dropped = addThrough(QStringLiteral("drop"), paths, directory, decision, listed, answer);
    QCOMPARE(dropped.table.size(), rowsAdded + (listed.isEmpty() ? 0 : 1));
    QCOMPARE(dropped.chooser, QString());
    const Added chosen = addThrough(way, paths, directory, decision, listed, answer);
    QCOMPARE(chosen.chooser,
             directory ? QStringLiteral("dlgAddDir") : QStringLiteral("dlgAddFiles"));
    // The chooser has been checked on its own and must differ from a drop, so it is made equal
    // here before the whole results are compared below.
    dropped.chooser = chosen.chooser;
    QCOMPARE(chosen.table, dropped.table);
    QCOMPARE(chosen.list, dropped.list);
    QCOMPARE(chosen.asked, dropped.asked);
    QCOMPARE(chosen.directoryName, dropped.directoryName);
    QCOMPARE(chosen.modified, dropped.modified);
    // The single comparisons above show which part differs when something fails; this one covers
    // the whole structure.
    QVERIFY(chosen == dropped);

    // The page asked here belongs to the window of the second run, as addThrough() has replaced
    // the earlier ones. Several files can be chosen at once, but one directory at a time.
    QCOMPARE(page()->dlgAddFiles->fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(page()->dlgAddDir->fileMode(), QFileDialog::Directory);
    QCOMPARE(page()->btnAddFiles->text(), QStringLiteral("Dateien &hinzufügen …"));
    QCOMPARE(page()->btnAddDir->text(), QStringLiteral("V&erzeichnis hinzufügen …"));
}

// The empty list says that files can be dragged in; a filled one does not.
void TestDirsFiles::emptyListShowsHint()
{
    // The same label serves throughout: it is hidden when the first line comes in and shown again
    // once the last line is deleted.
    QLabel *hint = list()->hint();
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(),
             QStringLiteral("Dateien und Verzeichnisse zum Aufnehmen hierher ziehen"));
    writeFile(m_dir->filePath(QStringLiteral("a")));
    drop(list(), {m_dir->filePath(QStringLiteral("a"))});
    QVERIFY(!hint->isVisible());
    // Delete asks before it removes anything, so the answer has to be waiting before the key is
    // sent.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    list()->selectRow(0);
    QTest::keyClick(list(), Qt::Key_Delete);
    QVERIFY(hint->isVisible());
}

void TestDirsFiles::fileDialogForOneLine_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Einzeldatei, bleibt an ihrem Platz")
        << QStringLiteral("/q/b.dll") << QStringLiteral("CheckFileVersion")
        << QStringList{QStringLiteral("/q/a.txt"), QStringLiteral("/q/b.dll"),
                       QStringLiteral("/q/c.txt")};
    QTest::newRow("Muster, bleibt an seinem Platz")
        << QStringLiteral("/a/*.dll") << QStringLiteral("IncludeSubDirs")
        << QStringList{QStringLiteral("/q/a.txt"), QStringLiteral("/a/*.dll"),
                       QStringLiteral("/q/c.txt")};
}

// Edits the middle one of three lines through the dialog opened by a double click, and checks its
// new values, its place, its selection and that the other two lines stay as they were.
void TestDirsFiles::fileDialogForOneLine()
{
    QFETCH(QString, source);
    QFETCH(QString, flags);
    QFETCH(QStringList, order);
    m_project->tblDirs.InsertRow({QStringLiteral("tools"), QStringLiteral("/t")});
    m_project->tblDirs.InsertRow({QStringLiteral("main"), QStringLiteral("/m")});
    // InsertRow puts each row ahead of the one inserted before it. Inserting c, b, a therefore
    // gives a, b, c, and row 1 is b.txt. Other tests fill their tables backwards for the same
    // reason.
    for (const char *name : {"/q/c.txt", "/q/b.txt", "/q/a.txt"})
        m_project->tblFiles.InsertRow(
            {QLatin1String(name), QStringLiteral("{main}"), QString(), QStringLiteral("Other ")});
    m_window->fileListChanged();
    m_project->ProjectModified = false;
    // The line is selected beforehand, so the double click below falls on a line that is already
    // selected.
    selectLines({1});
    auto *dialog = m_window->findChild<EditFilesDialog *>();
    whenShown(
        dialog,
        [&] {
            QCOMPARE(dialog->edSrcFile->text(), QStringLiteral("/q/b.txt"));
            QCOMPARE(dialog->comboDestDirs->count(), 2);
            // The walk of the dialog left the last destination current.
            QCOMPARE(page()->dbGridDirs->currentIndex().row(), 1);
            dialog->edSrcFile->setText(source);
            // main was inserted last and so stands first; index 1 is tools, which the line then
            // shows as {tools}.
            dialog->comboDestDirs->setCurrentIndex(1);
            dialog->chkIncludeSubdirs->click();
            dialog->chkFileVersionCheck->click();
        },
        dialog->btnOK);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {},
                       list()->visualRect(list()->model()->index(1, 0)).center());
    QCOMPARE(listSources(), order);
    const int row = int(order.indexOf(source));
    QCOMPARE(list()->model()->index(row, 1).data().toString(), QStringLiteral("{tools}"));
    // Stored flags can end in a blank, so the text is trimmed before it is compared. The flag
    // Other that the line had before is gone: the dialog builds the flags anew.
    QCOMPARE(list()->model()->index(row, 3).data().toString().trimmed(), flags);
    QVERIFY(list()->selectionModel()->isRowSelected(row, {}));
    // The table holds the lines in the displayed order.
    QCOMPARE(tableColumn(m_project->tblFiles, FilesCol::datei), order);
    // The two lines that were not edited keep Other, a word the dialog has no box for.
    QCOMPARE(tableColumn(m_project->tblFiles, FilesCol::flags).count(QStringLiteral("Other")), 2);
    QVERIFY(m_project->ProjectModified);
}

// Opens the dialog for the first and last of three lines, first to cancel and then to confirm
// without a change. The line between them shows that lines outside the selection are left alone.
void TestDirsFiles::fileDialogForSeveralLines()
{
    for (const char *name : {"/q/c", "/q/b", "/q/a"})
        m_project->tblFiles.InsertRow({QLatin1String(name), QStringLiteral("{x}"),
                                       QStringLiteral("n"), QStringLiteral("CheckFileVersion ")});
    m_window->fileListChanged();
    auto *dialog = m_window->findChild<EditFilesDialog *>();

    // Cancelled: nothing changes, not even the table order, but the project counts as
    // modified.
    m_project->ProjectModified = false;
    // Selected once for both rounds: cancelling keeps the selection, so the second Alt+Enter opens
    // the dialog for the same two lines.
    selectLines({0, 2});
    whenShown(
        dialog, [] {}, dialog->btnCancel);
    QTest::keyClick(list(), Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(tableColumn(m_project->tblFiles, FilesCol::datei),
             QStringList({QStringLiteral("/q/a"), QStringLiteral("/q/b"), QStringLiteral("/q/c")}));
    QCOMPARE(
        tableColumn(m_project->tblFiles, FilesCol::flags).count(QStringLiteral("CheckFileVersion")),
        3);
    QVERIFY(m_project->ProjectModified);

    // Confirmed with empty fields and undetermined boxes: the texts stay, the flags go.
    whenShown(
        dialog,
        [&] {
            // For several lines the field starts empty and the boxes start undetermined, even
            // though all the lines have CheckFileVersion. The dialog does not show what the lines
            // have in common.
            QCOMPARE(dialog->edSrcFile->text(), QString());
            QCOMPARE(dialog->chkIncludeSubdirs->checkState(), Qt::PartiallyChecked);
            QCOMPARE(dialog->chkFileVersionCheck->checkState(), Qt::PartiallyChecked);
        },
        dialog->btnOK);
    QTest::keyClick(list(), Qt::Key_Return, Qt::AltModifier);
    // The first and third lines lose CheckFileVersion, because a box left undetermined sets no
    // flag. An empty text field works the other way round and leaves the lines' text, such as {x},
    // as it is.
    QCOMPARE(tableColumn(m_project->tblFiles, FilesCol::flags),
             QStringList({QString(), QStringLiteral("CheckFileVersion"), QString()}));
    QCOMPARE(tableColumn(m_project->tblFiles, FilesCol::ziel).count(QStringLiteral("{x}")), 3);
}

// Covers when Delete and Alt+Enter must do nothing, and then the deletion of several lines at
// once, first refused and then confirmed.
void TestDirsFiles::deleteAndAltEnter()
{
    for (const char *name : {"/e", "/d", "/c", "/b", "/a"})
        m_project->tblFiles.InsertRow({QLatin1String(name), QStringLiteral("{main}")});
    m_window->fileListChanged();
    auto *dialog = m_window->findChild<EditFilesDialog *>();
    // Counts dialogs that were closed. An opened dialog blocks the key click until it is closed,
    // so a count of 0 afterwards means that none was opened.
    QSignalSpy shown(dialog, &QDialog::finished);
    // Should a dialog open where none may, it is closed so that the test goes on.
    const auto closeStray = [dialog] {
        // The timer fires in the event loop that a modal dialog runs, which lets a blocked key
        // click return. If no dialog opened, isVisible() is false and the timer does nothing.
        QTimer::singleShot(0, dialog, [dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
    };

    list()->clearSelection();
    QTest::keyClick(list(), Qt::Key_Delete);
    closeStray();
    QTest::keyClick(list(), Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(shown.size(), 0);

    // With a line selected, Alt+Enter would open the dialog. Adding Shift or Ctrl makes it a
    // different key, which must not.
    selectLines({0});
    closeStray();
    QTest::keyClick(list(), Qt::Key_Return, Qt::AltModifier | Qt::ShiftModifier);
    closeStray();
    QTest::keyClick(list(), Qt::Key_Return, Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(shown.size(), 0);
    m_project->ProjectModified = false;

    // Rows 0, 2 and 4 are /a, /c and /e. Gaps between them matter: if rows were removed from the
    // top without regard to the shift, the wrong lines would go. What must remain is /b and /d.
    selectLines({0, 2, 4});
    MessageBox::setNextAnswer(QMessageBox::No);
    QTest::keyClick(list(), Qt::Key_Delete);
    QCOMPARE(list()->model()->rowCount(), 5);
    QVERIFY(!m_project->ProjectModified);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    // The selection is not made again: after the answer No the lines are still selected, and the
    // second Delete applies to the same three.
    QTest::keyClick(list(), Qt::Key_Delete);
    const QList<MessageBox::Shown> asked = MessageBox::takeAnswered();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.constLast().caption, QStringLiteral("Sicherheitsabfrage"));
    QCOMPARE(asked.constLast().text,
             QStringLiteral("Sollen die selektierten Einträge wirklich gelöscht werden?"));
    QCOMPARE(listSources(), QStringList({QStringLiteral("/b"), QStringLiteral("/d")}));
    QCOMPARE(tableColumn(m_project->tblFiles, FilesCol::datei),
             QStringList({QStringLiteral("/b"), QStringLiteral("/d")}));
    QVERIFY(m_project->ProjectModified);
}

// Two different results are told apart in source: an empty text means that the dialog opened for
// several lines with its field empty, "none" means that it did not open.
void TestDirsFiles::enterOpensFileSettings_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("source"); // in the dialog; none: no dialog
    QTest::newRow("Eingabe") << int(Qt::Key_Return) << int(Qt::NoModifier) << QList<int>{1} << 1
                             << QStringLiteral("/b");
    QTest::newRow("Enter des Ziffernblocks") << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                             << QList<int>{2} << 2 << QStringLiteral("/c");
    QTest::newRow("ohne Auswahl: die aktuelle Zeile")
        << int(Qt::Key_Return) << int(Qt::NoModifier) << QList<int>{} << 2 << QStringLiteral("/c");
    QTest::newRow("zwei Zeilen ausgewählt")
        << int(Qt::Key_Return) << int(Qt::NoModifier) << QList<int>{0, 2} << 2 << QString();
    QTest::newRow("Umschalt+Eingabe") << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                      << QList<int>{1} << 1 << QStringLiteral("none");
    QTest::newRow("Strg+Eingabe") << int(Qt::Key_Return) << int(Qt::ControlModifier)
                                  << QList<int>{1} << 1 << QStringLiteral("none");
}

// Enter opens the file settings as a double click does: for the selected
// lines, or for the current line where none is selected. Afterwards the
// keyboard is in the list again.
void TestDirsFiles::enterOpensFileSettings()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QString, source);
    for (const char *name : {"/c", "/b", "/a"})
        m_project->tblFiles.InsertRow({QLatin1String(name), QStringLiteral("{main}")});
    m_window->fileListChanged();
    // Keyboard focus can be checked in an active window, so the activation is awaited before the
    // list gets the focus.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    list()->setFocus();
    selectLines(selected);
    // NoUpdate moves the current line and leaves the selection as chosen. The default way of
    // setting the current index would select that line and spoil the case without a selection.
    list()->selectionModel()->setCurrentIndex(list()->model()->index(current, 0),
                                              QItemSelectionModel::NoUpdate);
    auto *dialog = m_window->findChild<EditFilesDialog *>();
    QSignalSpy finished(dialog, &QDialog::finished);
    QString shown = QStringLiteral("none");
    // Runs in the dialog's event loop while the key click below is waiting. It notes the source
    // shown and rejects the dialog, so that the click can return; shown stays "none" if no dialog
    // was visible.
    QTimer::singleShot(0, dialog, [&] {
        if (dialog->isVisible())
            shown = dialog->edSrcFile->text();
        dialog->reject();
    });
    QTest::keyClick(list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(shown, source);
    QCOMPARE(finished.size(), source == u"none" ? 0 : 1);
    if (finished.isEmpty())
        QTRY_VERIFY(!dialog->isVisible());
    // The keys go on in the list, although it was disabled while the table
    // was written anew.
    QTRY_COMPARE(m_window->focusWidget(), list());
}

// The context menu offers what the keys do for the selected lines, before
// the add items; without a selection both are disabled.
void TestDirsFiles::contextMenuEditsAndDeletes()
{
    // Inserted backwards, so that the list shows /a, /b, /c: row 1 is /b, and rows 0 and 2 are /a
    // and /c.
    for (const char *name : {"/c", "/b", "/a"})
        m_project->tblFiles.InsertRow({QLatin1String(name), QStringLiteral("{main}")});
    m_window->fileListChanged();
    m_project->ProjectModified = false;
    // Opens the menu, notes its items and chooses the action named (Esc where
    // it is disabled).
    const auto chooseInMenu = [this](const QString &name, QStringList *items) {
        // The context menu runs its own event loop inside sendEvent() below, so whatever is to be
        // done in the menu has to be scheduled before it opens.
        QTimer::singleShot(0, list(), [name, items] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->objectName() == name)
                    chosen = action;
                // Disabled items are noted with " (aus)" after their text and separators as "-",
                // so one list of texts checks the order, the wording and the state of the whole
                // menu.
                const QString off = action->isEnabled() ? QString() : QStringLiteral(" (aus)");
                *items << (action->isSeparator() ? QStringLiteral("-") : action->text() + off);
            }
            const bool enabled = chosen && chosen->isEnabled();
            if (enabled)
                menu->setActiveAction(chosen);
            // One of the two keys must be sent in any case: Return triggers the active item, Esc
            // closes the menu. Without either the menu would stay open and sendEvent() would not
            // return.
            QTest::keyClick(menu, enabled ? Qt::Key_Return : Qt::Key_Escape);
        });
        const QPoint at = list()->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list()->viewport(), &event);
    };

    list()->clearSelection();
    QStringList items;
    chooseInMenu(QStringLiteral("actDeleteFiles"), &items);
    QCOMPARE(items,
             QStringList({QStringLiteral("&Bearbeiten … (aus)"), QStringLiteral("&Löschen (aus)"),
                          QStringLiteral("-"), QStringLiteral("Dateien &hinzufügen …"),
                          QStringLiteral("V&erzeichnis hinzufügen …")}));
    // The delete item was disabled, so the menu was closed with Esc and the three lines are still
    // there.
    QCOMPARE(listSources().size(), 3);

    selectLines({1});
    auto *dialog = m_window->findChild<EditFilesDialog *>();
    QString shown;
    // The action runs once the menu's loop has ended: the dialog is awaited.
    QTimer awaitDialog;
    // Looks every 10 ms whether the dialog has appeared, as the moment it opens is not known. The
    // variables are captured by reference, and the QTRY_COMPARE below keeps this function running
    // until shown has been set.
    connect(&awaitDialog, &QTimer::timeout, dialog, [&] {
        if (!dialog->isVisible())
            return;
        // Stopped before the dialog is cancelled, so that this is done once.
        awaitDialog.stop();
        shown = dialog->edSrcFile->text();
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    awaitDialog.start(10);
    items.clear();
    chooseInMenu(QStringLiteral("actEditFiles"), &items);
    QCOMPARE(items.first(), QStringLiteral("&Bearbeiten …"));
    QTRY_COMPARE(shown, QStringLiteral("/b"));
    // As with the keys, opening the dialog and cancelling it is enough to mark the project as
    // modified.
    QVERIFY(m_project->ProjectModified);

    m_project->ProjectModified = false;
    selectLines({0, 2});
    MessageBox::setNextAnswer(QMessageBox::Yes);
    items.clear();
    chooseInMenu(QStringLiteral("actDeleteFiles"), &items);
    // Waits, because the deletion runs after the menu has closed. Rows 0 and 2 are /a and /c, so
    // /b is left.
    QTRY_COMPARE(listSources(), QStringList{QStringLiteral("/b")});
    const QList<MessageBox::Shown> asked = MessageBox::takeAnswered();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.constFirst().caption, QStringLiteral("Sicherheitsabfrage"));
    QCOMPARE(asked.constFirst().text,
             QStringLiteral("Sollen die selektierten Einträge wirklich gelöscht werden?"));
    QCOMPARE(tableColumn(m_project->tblFiles, FilesCol::datei), QStringList{QStringLiteral("/b")});
    QVERIFY(m_project->ProjectModified);
}

// Row 0 has the long source and the long destination, row 1 the short ones, so each column is
// checked once with cut text and once with text that fits.
void TestDirsFiles::fileListToolTipsShowCutTexts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("cut");
    QTest::newRow("Quelldatei abgeschnitten") << 0 << int(FilesCol::datei) << true;
    QTest::newRow("Ziel abgeschnitten") << 0 << int(FilesCol::ziel) << true;
    QTest::newRow("Ziel passt") << 1 << int(FilesCol::ziel) << false;
    QTest::newRow("Quelldatei passt") << 1 << int(FilesCol::datei) << false;
}

// Only a cell that cuts its text off has a tooltip: the full text.
void TestDirsFiles::fileListToolTipsShowCutTexts()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, cut);
    // 200 letters in the middle make the source too long for its column. The row is inserted last
    // and therefore stands first in the list.
    const QString longSource =
        QStringLiteral("/quelle/") + QString(200, u'q') + QStringLiteral("/a");
    m_project->tblFiles.InsertRow({QStringLiteral("/z"), QStringLiteral("{main}")});
    m_project->tblFiles.InsertRow(
        {longSource, QStringLiteral("{main}/ein/recht/langes/Unterverzeichnis/darin")});
    m_window->fileListChanged();
    QCOMPARE(listSources(), QStringList({longSource, QStringLiteral("/z")}));
    // Sends the help event that resting the mouse on the cell would cause, with the position both
    // in the viewport and on the screen. This avoids waiting for the tooltip delay.
    const auto tipAt = [this](const QModelIndex &cell) {
        const QPoint at = list()->visualRect(cell).center();
        QHelpEvent help(QEvent::ToolTip, at, list()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list()->viewport(), &help);
    };
    // A tip shown first, so that the one asked for below must replace or hide it.
    tipAt(list()->model()->index(0, FilesCol::datei));
    QTRY_VERIFY(QToolTip::isVisible());
    const QModelIndex cell = list()->model()->index(row, column);
    tipAt(cell);
    // Waits in both cases, since QToolTip takes a tip away with some delay. For a cell whose text
    // fits, the tip of the first cell has to disappear.
    QTRY_COMPARE(QToolTip::isVisible(), cut);
    if (cut)
        QCOMPARE(QToolTip::text(), cell.data().toString());
}

// Follows the modified mark through three kinds of grid change: a new row that is stored, the
// first key typed into an existing row, and a new row on the post-copy page.
void TestDirsFiles::gridEditsAndInserts()
{
    m_project->tblDirs.InsertRow({QStringLiteral("main"), QStringLiteral("/m")});
    m_window->fileListChanged();
    m_project->ProjectModified = false;
    DbGrid *grid = page()->dbGridDirs;

    // A grid insert, filled and stored, marks the project.
    QTest::keyClick(grid, Qt::Key_Insert);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    grid->edit(grid->currentIndex());
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("tools"));
    // The button stores the text of an editor that is still open as well as the row, so no Return
    // is needed before it.
    QTest::mouseClick(page()->dirsNavigator->btnPost, Qt::LeftButton);
    QCOMPARE(tableColumn(m_project->tblDirs, DirsCol::name),
             QStringList({QStringLiteral("tools"), QStringLiteral("main")}));
    QVERIFY(m_project->ProjectModified);

    // Beginning to change an existing row does, at once.
    m_project->ProjectModified = false;
    // A closed editor is deleted later, when the event loop comes round. Until then findChild()
    // could return the old editor instead of the new one, so the pending deletions are carried out
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->setCurrentIndex(grid->model()->index(1, 1));
    grid->edit(grid->currentIndex());
    editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // Nothing is stored after this key: one typed letter alone has to set the mark.
    QTest::keyClick(editor, Qt::Key_X);
    QVERIFY(m_project->ProjectModified);

    // The post-copy grid: a stored row is sorted in at once.
    m_project->ProjectModified = false;
    m_window->showPage(Page::Vorgaenge);
    DbGrid *postRuns = m_window->vorgaengePage->dbGridPostRuns;
    QTest::keyClick(postRuns, Qt::Key_Insert);
    postRuns->edit(postRuns->model()->index(0, 0));
    editor = postRuns->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("4"));
    // Return ends the edit of the cell; the row itself is stored with the button that follows.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(m_window->vorgaengePage->postRunsNavigator->btnPost, Qt::LeftButton);
    QCOMPARE(tableColumn(m_project->tblPostRuns, PostRunsCol::Nr),
             QStringList({QStringLiteral("4")}));
    QVERIFY(m_project->ProjectModified);
}

// Each row names a page, the letter of a group's title on it and the object name of the control
// that must then have the focus.
void TestDirsFiles::groupLettersReachTheirControls_data()
{
    QTest::addColumn<bool>("postRuns");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("control");
    QTest::newRow("Zielverzeichnisse")
        << false << QStringLiteral("Alt+R") << QStringLiteral("dbGridDirs");
    QTest::newRow("Dateien") << false << QStringLiteral("Alt+T") << QStringLiteral("listViewFiles");
    QTest::newRow("Vorgänge") << true << QStringLiteral("Alt+N")
                              << QStringLiteral("dbGridPostRuns");
}

// Without the mouse, the group's letter is the way into a grid or the list.
void TestDirsFiles::groupLettersReachTheirControls()
{
    QFETCH(bool, postRuns);
    QFETCH(QString, keys);
    QFETCH(QString, control);
    m_window->showPage(postRuns ? Page::Vorgaenge : Page::DirsFiles);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Puts the focus outside the page first, so that the check cannot pass merely because the
    // control had the focus from the start.
    item("actInfo")->setFocus();
    QTest::keySequence(m_window.get(), QKeySequence(keys));
    QTRY_COMPARE(QApplication::focusWidget(), m_window->findChild<QWidget *>(control));
}

// Each grid is left in both directions, since the last cell matters for Tab and the first for
// Shift+Tab.
void TestDirsFiles::tabLeavesEachGrid_data()
{
    QTest::addColumn<bool>("postRuns");
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Zielverzeichnisse, Tab") << false << false;
    QTest::newRow("Zielverzeichnisse, Umschalt+Tab") << false << true;
    QTest::newRow("Vorgänge, Tab") << true << false;
    QTest::newRow("Vorgänge, Umschalt+Tab") << true << true;
}

// In the window, Tab after a grid's last cell (Shift+Tab before its first)
// goes on to the next control instead of around the grid again; Ctrl+Tab
// (Ctrl+Shift+Tab) goes there from a cell that Tab would not leave.
void TestDirsFiles::tabLeavesEachGrid()
{
    QFETCH(bool, postRuns);
    QFETCH(bool, backwards);
    // One row in each table gives both grids a first and a last cell to start from.
    m_project->tblDirs.InsertRow({QStringLiteral("main"), QStringLiteral("/m")});
    m_project->tblPostRuns.InsertRow({QStringLiteral("1"), QStringLiteral("/bin/true")});
    m_window->fileListChanged();
    m_window->showPage(postRuns ? Page::Vorgaenge : Page::DirsFiles);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    DbGrid *grid = postRuns ? m_window->vorgaengePage->dbGridPostRuns : page()->dbGridDirs;
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    const QAbstractItemModel *model = grid->model();
    // The cell at the edge in the direction of travel: the first for Shift+Tab, the last for Tab.
    // From there the next step must lead out of the grid.
    grid->setCurrentIndex(backwards
                              ? model->index(0, 0)
                              : model->index(model->rowCount() - 1, model->columnCount() - 1));
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still set; the test sends
    // it in the same form.
    const int key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers shift = backwards ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::keyClick(grid, Qt::Key(key), shift);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    // A child of the grid, such as an open cell editor, counts as still being inside, so comparing
    // with the grid alone would not do.
    QVERIFY2(focus != grid && !grid->isAncestorOf(focus), focus->metaObject()->className());

    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    // Now the cell at the opposite edge, from which plain Tab would go on within the grid. With
    // Ctrl the focus must leave at once and reach the same control as before.
    grid->setCurrentIndex(backwards ? model->index(model->rowCount() - 1, model->columnCount() - 1)
                                    : model->index(0, 0));
    QTest::keyClick(grid, Qt::Key(key), shift | Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), focus);
}

// Goes through three double clicks: on the empty grid, on a row with the dialog cancelled, and on
// the same row with it confirmed.
void TestDirsFiles::postRunDialogOnEmptyTable()
{
    m_window->showPage(Page::Vorgaenge);
    DbGrid *grid = m_window->vorgaengePage->dbGridPostRuns;
    auto *dialog = m_window->findChild<EditPostRunsDialog *>();
    whenShown(
        dialog, [] {}, dialog->btnCancel);
    // There is no row under the mouse, so the double click creates one with the number 1. The row
    // and the modified mark stay even though the dialog is cancelled.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QString());
    QVERIFY(m_project->ProjectModified);

    // Confirmed: the flags are built from the boxes alone.
    m_project->tblPostRuns.EditRow();
    m_project->tblPostRuns.SetColumnText(PostRunsCol::flags, QStringLiteral("Fremd deactivated"));
    m_project->tblPostRuns.PostRow();
    m_window->fileListChanged();
    m_project->ProjectModified = false;
    whenShown(
        dialog, [] {}, dialog->btnCancel);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(0, 1)).center());
    // On a row that already exists, cancelling leaves the mark alone, unlike the new row above and
    // unlike the file settings, where cancelling sets it.
    QVERIFY(!m_project->ProjectModified);
    whenShown(
        dialog,
        [&] {
            // The stored flag is written "deactivated", so it is recognised whatever its case.
            QVERIFY(dialog->chkDeactivated->isChecked());
            QVERIFY(!dialog->chkCaptureOutput->isChecked());
            dialog->edCmdline->setText(QStringLiteral("{%INNOSETUPPATH%}/iscc"));
        },
        dialog->btnOK);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(0, 1)).center());
    // Fremd has no box and is dropped, and the flag comes back in the dialog's own spelling:
    // "Fremd deactivated" turns into "Deactivated".
    QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("Deactivated"));
    // The placeholder is stored as typed and is not replaced by a path when the dialog is
    // confirmed.
    QCOMPARE(grid->model()->index(0, 1).data().toString(),
             QStringLiteral("{%INNOSETUPPATH%}/iscc"));
    QVERIFY(m_project->ProjectModified);
}

// A pending cell edit is stored (and the table sorted) before the dialog
// opens; the dialog still edits the row that was double-clicked.
void TestDirsFiles::postRunDialogAfterCellEdit()
{
    // The row with number 1 stands first, so row 1 of the grid is the one with /bin/zwei.
    m_project->tblPostRuns.InsertRow({QStringLiteral("2"), QStringLiteral("/bin/zwei")});
    m_project->tblPostRuns.InsertRow({QStringLiteral("1"), QStringLiteral("/bin/eins")});
    m_window->fileListChanged();
    m_window->showPage(Page::Vorgaenge);
    DbGrid *grid = m_window->vorgaengePage->dbGridPostRuns;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 2)).center());
    // Typing on the current cell opens an editor with "x" in the parameters column. The editor is
    // left open on purpose, with its text not yet stored.
    QTest::keyClick(grid, Qt::Key_X);
    QVERIFY(grid->viewport()->findChild<QLineEdit *>());
    auto *dialog = m_window->findChild<EditPostRunsDialog *>();
    whenShown(
        dialog,
        [&] {
            // Both values matter: /bin/zwei shows that the row under the mouse is edited, and "x"
            // that the pending text was stored before the dialog read the row.
            QCOMPARE(dialog->edCmdline->text(), QStringLiteral("/bin/zwei"));
            QCOMPARE(dialog->edParams->text(), QStringLiteral("x"));
            dialog->edWorkingDir->setText(QStringLiteral("/arbeit"));
        },
        dialog->btnOK);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(1, 1)).center());
    QCOMPARE(tableColumn(m_project->tblPostRuns, PostRunsCol::cmdline),
             QStringList({QStringLiteral("/bin/eins"), QStringLiteral("/bin/zwei")}));
    QCOMPARE(tableColumn(m_project->tblPostRuns, PostRunsCol::workdir),
             QStringList({QString(), QStringLiteral("/arbeit")}));
    // The edited row is still current in both places: row 2 of the table, counted from 1, is row 1
    // of the grid, counted from 0.
    QCOMPARE(m_project->tblPostRuns.RowNumber(), 2);
    QCOMPARE(grid->currentIndex().row(), 1);
}

void TestDirsFiles::postRunDoubleClickLeavesNoEditor_data()
{
    QTest::addColumn<bool>("selectedBefore");
    QTest::newRow("auf die markierte Zeile") << true;
    QTest::newRow("auf eine andere Zeile") << false;
}

// A double click as the platform delivers it (press, release, press,
// release), on a row already marked or not, with the dialog open longer than
// a double click takes: afterwards no cell editor is open, and a key typed
// into the window does not add to the old text of the cell.
void TestDirsFiles::postRunDoubleClickLeavesNoEditor()
{
    QFETCH(bool, selectedBefore);
    m_project->tblPostRuns.InsertRow(
        {QStringLiteral("2"), QStringLiteral("/bin/zwei"), {}, {}, QStringLiteral("Deactivated ")});
    m_project->tblPostRuns.InsertRow({QStringLiteral("1"), QStringLiteral("/bin/eins")});
    m_window->fileListChanged();
    m_window->showPage(Page::Vorgaenge);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    DbGrid *grid = m_window->vorgaengePage->dbGridPostRuns;
    // The flags cell of /bin/zwei: the row with number 1 stands above it, so it is row 1 here and
    // row 2 for CellText further down.
    const QModelIndex flags = grid->model()->index(1, PostRunsCol::flags);
    // The mouse events go to the native window instead of the viewport, so that Qt finds the
    // receiving widget itself, as it does for a real mouse. The position is therefore given in the
    // window's coordinates.
    QWindow *window = m_window->windowHandle();
    const QPoint at = grid->viewport()->mapTo(m_window.get(), grid->visualRect(flags).center());
    if (selectedBefore) {
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        // Long enough apart not to make a double click of the next ones.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    auto *dialog = m_window->findChild<EditPostRunsDialog *>();
    whenShown(
        dialog,
        [dialog] {
            // Keeps the dialog open beyond the double click interval, so that an edit which the
            // clicks had set off with a delay would come due while the dialog is up.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            dialog->chkCaptureOutput->setChecked(true);
        },
        dialog->btnOK);
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QTRY_VERIFY(!dialog->isVisible());
    // Waits once more after the dialog has closed, in case a delayed edit starts just then. An
    // editor already closed is deleted next, so that the check finds none but an open one.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!grid->viewport()->findChild<QLineEdit *>());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), grid);
    // The flags follow the order of the dialog and not the order in which they were set:
    // CaptureOutput comes first although Deactivated was there before.
    QCOMPARE(m_project->tblPostRuns.CellText(2, PostRunsCol::flags),
             QStringLiteral("CaptureOutput Deactivated"));
    // Typing now begins a new edit of the current cell, as on any grid:
    // the text replaces the cell's, it is not added to an old one.
    for (const QChar key : QStringLiteral("Capture"))
        QTest::keyClicks(QApplication::focusWidget(), key);
    // Ctrl+Return ends the edit and stores the row as well, so the table can be read without a
    // click on the navigator.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    // A text typed into the cell is stored as it is, even where it is no flag of the dialog; just
    // the dialog rebuilds the flags.
    QCOMPARE(m_project->tblPostRuns.CellText(2, PostRunsCol::flags), QStringLiteral("Capture"));
}

// A project built through the window only, saved, loaded into a fresh window
// and deployed from its task pane.
void TestDirsFiles::roundTrip()
{
    // The target must exist before it is dropped on the grid, which takes directories and passes
    // over other paths.
    const QString target = m_dir->filePath(QStringLiteral("ziel"));
    QDir().mkpath(target);
    const QString app = m_dir->filePath(QStringLiteral("quelle/App"));
    writeFile(app + QStringLiteral("/bin/x.dll"), "x");
    writeFile(app + QStringLiteral("/liesmich.txt"), "l");
    const QString single = m_dir->filePath(QStringLiteral("quelle/einzeln.txt"));
    writeFile(single, "e");

    // The dropped directory gives a row with its path; the name is typed in afterwards. It has to
    // be main, because dropped files get {main} as their destination.
    drop(page()->dbGridDirs, {target});
    DbGrid *grid = page()->dbGridDirs;
    grid->edit(grid->model()->index(0, 0));
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("main"));
    QTest::mouseClick(page()->dirsNavigator->btnPost, Qt::LeftButton);
    QCOMPARE(m_project->tblDirs.CellText(1, DirsCol::name), QStringLiteral("main"));

    auto *decide = m_window->findChild<DecideDirDialog *>();
    // Confirmed as it opened, the dialog takes each file by itself: two files from App and the
    // single one make the three rows checked below.
    whenShown(
        decide, [] {}, decide->btnOK);
    drop(list(), {app, single});
    QCOMPARE(m_project->tblFiles.RowCount(), 3);

    m_window->showPage(Page::Vorgaenge);
    auto *postRun = m_window->findChild<EditPostRunsDialog *>();
    const QString marker = m_dir->filePath(QStringLiteral("nachlauf.txt"));
    whenShown(
        postRun,
        [&] {
            postRun->edCmdline->setText(QStringLiteral("/bin/sh"));
            // The command writes a file of its own, so that its existence at the end proves that
            // the post-copy step really ran. The inner quotes keep the path together for the
            // shell.
            postRun->edParams->setText(QStringLiteral("-c \"echo fertig > '%1'\"").arg(marker));
            postRun->chkCaptureOutput->setChecked(true);
        },
        postRun->btnOK);
    // The grid is empty, so this double click creates the row that the dialog then fills.
    QTest::mouseDClick(m_window->vorgaengePage->dbGridPostRuns->viewport(), Qt::LeftButton, {},
                       QPoint(20, 20));

    const QString path = m_dir->filePath(QStringLiteral("rund.prj"));
    // The chooser's answer is queued before the click that opens it; saving must also clear the
    // modified mark.
    FileDialog::setNextFileName(path);
    QTest::mouseClick(item("actProjektSpeichern"), Qt::LeftButton);
    QVERIFY(!m_project->ProjectModified);

    // Starts again with an empty project, so that whatever appears below can come from the saved
    // file alone. The temporary directory stays, as it has that file and the sources.
    m_window.reset();
    m_project = std::make_unique<Project>();
    m_window = std::make_unique<MainWindow>(*m_project);
    m_window->show();
    FileDialog::setNextFileName(path);
    QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    QCOMPARE(list()->model()->rowCount(), 3);
    QCOMPARE(m_window->vorgaengePage->dbGridPostRuns->model()->rowCount(), 1);
    // Queued before the start, because the copying ends with a message box that would otherwise
    // wait for the user.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(item("actKopiervorgangStarten"), Qt::LeftButton);
    const QList<MessageBox::Shown> boxes = MessageBox::takeAnswered();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.constFirst().text, QStringLiteral("Kopieren war erfolgreich"));
    // App is created below the target with its subdirectory, while the single file lies directly
    // in the target. If one is missing, the failure names it.
    for (const char *copied : {"App/bin/x.dll", "App/liesmich.txt", "einzeln.txt"})
        QVERIFY2(QFile::exists(target + u'/' + QLatin1String(copied)), copied);
    QVERIFY(QFile::exists(marker));
}

// The order the list shows (its column Nr) is the one the console program
// deploys in after a save, whatever the view is sorted by; two entries
// that write the same target show who wins. Loaded again, the window shows
// the same order of entries and destinations.
void TestDirsFiles::savedOrderIsTheDeployOrder()
{
    // The target is not created by the test here; deploying has to do that.
    const QString target = m_dir->filePath(QStringLiteral("ziel"));
    // The destinations are out of alphabetical order of insertion as well: main goes in last and
    // stands first, and this order is compared after loading.
    m_project->tblDirs.InsertRow({QStringLiteral("zweites"), m_dir->filePath(QStringLiteral("z"))});
    m_project->tblDirs.InsertRow({QStringLiteral("main"), target});
    m_window->fileListChanged();
    QStringList dropped;
    // Three files with the same name go to the same target, and each one's content is its own
    // relative path. The content of the copied file therefore tells which entry was copied last.
    for (const char *name : {"a/x.txt", "b/x.txt", "c/x.txt"}) {
        dropped << m_dir->filePath(QLatin1String(name));
        writeFile(dropped.constLast(), QByteArray(name));
    }
    drop(list(), dropped);
    // Noted before the view is sorted. Dropping a, b, c gives b, c, a, as with X, Y, Z in
    // dropFilesOnList(), so a/x.txt is the last entry and has to win.
    const QStringList order = listSources();
    QCOMPARE(tableColumn(m_project->tblFiles, FilesCol::datei), order);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(list()->model()->index(row, FileListModel::Nr).data().toString(),
                 QString::number(row + 1));
    const QStringList dirs = tableColumn(m_project->tblDirs, DirsCol::name);

    // Sorted by source, descending: the view changes, the entries do not.
    QHeaderView *header = list()->horizontalHeader();
    // Five pixels into the section, so that the click falls inside the header of this column and
    // not on the border where it would be resized.
    const QPoint quelle(header->sectionViewportPosition(FileListModel::Quelldatei) + 5,
                        header->height() / 2);
    // The first click sorts ascending, the second turns the order round to c, b, a, which differs
    // from the order of the entries.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, quelle);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, quelle);
    QCOMPARE(listSources(), QStringList({dropped.at(2), dropped.at(1), dropped.at(0)}));

    const QString path = m_dir->filePath(QStringLiteral("reihenfolge.prj"));
    // Saved while the view is still sorted by source: a file written in the order of the view
    // would end with a/x.txt too, so the order of all entries is checked in the output below.
    FileDialog::setNextFileName(path);
    QTest::mouseClick(item("actProjektSpeichern"), Qt::LeftButton);
    QVERIFY(!m_project->ProjectModified);

    const CliRun::Result run = CliRun::run({QStringLiteral("/P:") + path, QStringLiteral("/AUTO")});
    QCOMPARE(run.exitCode, 0);
    QFile copied(target + QStringLiteral("/x.txt"));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    // Each later copy replaces the one before, so the target has the content of the last entry,
    // order.at(2), which is "a/x.txt".
    QCOMPARE(QString::fromUtf8(copied.readAll()),
             QDir(m_dir->path()).relativeFilePath(order.at(2)));
    const QString out = QString::fromUtf8(run.out);
    // Checks the place of each entry in the run, not just the winner: with three entries the lines
    // are numbered 1/3 to 3/3.
    for (int n = 0; n < 3; ++n)
        QVERIFY2(
            out.contains(
                QStringLiteral("Dateien kopieren (%1/3): von: \"%2\"").arg(n + 1).arg(order.at(n))),
            qPrintable(out));

    newWindow();
    FileDialog::setNextFileName(path);
    QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    // The new window shows the entries in their own order again; the sorting by source was a
    // matter of the old window and is not saved with the project.
    QCOMPARE(listSources(), order);
    QCOMPARE(tableColumn(m_project->tblDirs, DirsCol::name), dirs);
}

// Provides main() with a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDirsFiles)
#include "tst_dirsfiles.moc"
