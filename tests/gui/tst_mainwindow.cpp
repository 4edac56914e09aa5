/*
 * Drives the real main window through clicks, keys and queued answers, and checks the result in
 * the project object, the widgets, the files on disk and the recorded message boxes. Before each
 * test function or data row a fresh run state, project and window are built, and afterwards they
 * are taken down again; some tests drop that window and run the whole program in process or as a
 * child process instead. Answers for message boxes and file choosers are queued before the action
 * that opens them, and an answer left over fails the test at the end. Tests that need the real
 * box, or a run in progress, act from a timer, because the call under test blocks until it is
 * done.
 */
#include "ProjectText.h"
#include "TestFiles.h"
#include "WidgetFixtures.h"
#include "core/project/Project.h"
#include "core/project/ProjectFile.h"
#include "core/ui/UserInterface.h"
#include "gui/MainWindow.h"
#include "gui/WindowProgram.h"
#include "gui/pages/ConstantsPage.h"
#include "gui/pages/DirsFilesPage.h"
#include "gui/pages/ProjektPage.h"
#include "gui/pages/StatusPage.h"
#include "gui/pages/VorgaengePage.h"
#include "gui/widgets/DbGrid.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/StatusReportView.h"
#include "gui/widgets/TaskGroup.h"
#include "gui/widgets/TaskItem.h"
#include "gui/widgets/TaskPane.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A project whose deploy copies one file into a destination inside dir.
// Extra post-copy rows can be given as "Nr;cmdline;params;workdir;flags".
QString writeProject(const QTemporaryDir &dir, const QString &name,
                     const QStringList &postRuns = {})
{
    // The one row of the file list sends this source to {main}, the destination that projectText()
    // is given as the folder "ziel" inside dir. A deploy that ran therefore leaves ziel/app.txt,
    // and a deploy that never started leaves no "ziel" at all; several tests rely on both.
    const QString source = dir.filePath(u"quelle/app.txt"_s);
    const QString path = dir.filePath(name);
    if (!writeFixture(source, "Inhalt\n") ||
        !writeFixture(path,
                      projectText(dir.filePath(u"ziel"_s), {source + u";{main};;"_s}, postRuns)))
        return {};
    // The name may contain folders, as in "a/app.prj". An empty string is returned when either
    // file could not be written, so callers that depend on the fixture can check the path for
    // emptiness.
    return path;
}

// The title as the title bar shows it: Qt's marker "[*]" is a "*" while the
// project has unsaved changes, else nothing.
QString shownTitle(const QWidget &window)
{
    // windowTitle() returns the string with the placeholder still in it, so it is resolved here on
    // that copy. With the caption "App[*]", a modified window gives "App*" and an unmodified one
    // gives "App".
    return window.windowTitle().replace(u"[*]"_s, window.isWindowModified() ? u"*"_s : QString());
}

} // namespace

// The members are declared in the order run state, project, window, so that on destruction the
// window goes first and the project it refers to outlives it. Lookup goes by object name, which
// ties these tests to the names the widgets are given.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startUpLayout();
    void layoutKeptBetweenStarts();
    void taskPaneItems_data();
    void taskPaneItems();
    void mnemonicSwitchesPage();
    void taskItemRunsOnKey_data();
    void taskItemRunsOnKey();
    void keysInToolTips_data();
    void keysInToolTips();
    void controlKeysLoadSaveAndClose();
    void columnsFillTheGrids_data();
    void columnsFillTheGrids();
    void busyStateLocksAndUnlocks();
    void cancelPicture_data();
    void cancelPicture();
    void closeQuery_data();
    void closeQuery();
    void closeQueryAfterEachChange_data();
    void closeQueryAfterEachChange();
    void closeQueryDefaultsToNo_data();
    void closeQueryDefaultsToNo();
    void closeQueryOffersSave();
    void closeQuerySaves_data();
    void closeQuerySaves();
    void titleMarksUnsavedChanges();
    void saveKeyTakesTheOpenCellEditor();
    void loadFaultsShownInOneBox_data();
    void loadFaultsShownInOneBox();
    void loadAndSaveThroughDialogs();
    void cancelledDialogsChangeNothing();
    void recentProjectsLoadedAndSaved();
    void recentProjectOpensWithKeys_data();
    void recentProjectOpensWithKeys();
    void missingRecentProjectIsDropped();
    void referenceFileChooser();
    void staleFilesCheckBoxSavedAndLoaded();
    void choosersStartBesideTheProject();
    void constantsRowsRefreshEachTime();
    void deployFromTaskPane_data();
    void deployFromTaskPane();
    void incompleteLoadDeploysOnlyAfterSave();
    void closingDuringDeployCancelsIt();
    void statusReportKeepsEveryLine();
    void autoRunAsProcess();
    void autoRunFailingInProcess();
    void commandLineLoadsBeforeShow_data();
    void commandLineLoadsBeforeShow();
    void commandLineLoadFaultsShown();
    void closingDuringInteractiveDeployEndsProgram();

private:
    std::optional<ScopedRunState> m_runState; // fresh for every test function
    std::unique_ptr<Project> m_project;
    std::unique_ptr<MainWindow> m_window;
    QWidget *page(const char *name) const
    {
        // findChild() returns null for an unknown name and callers use the result straight away,
        // so renaming a page or group widget means changing the strings here as well.
        return m_window->findChild<QWidget *>(QLatin1String(name));
    }
    TaskItem *item(const char *name) const
    {
        return m_window->findChild<TaskItem *>(QLatin1String(name));
    }
    QStringList visiblePages() const;
    // The captions of the recent projects window shows, first to last.
    static QStringList recentCaptions(const MainWindow &window);
};

void TestMainWindow::init()
{
    // emplace() destroys a run state still held from a previous row before it builds the new one,
    // so a row that ended early cannot pass on its busy or cancel state. The project must come
    // before the window, which keeps working on it by reference.
    m_runState.emplace();
    m_project = std::make_unique<Project>();
    m_window = std::make_unique<MainWindow>(*m_project);
    m_window->show();
    // Later checks use isVisible() and real widget sizes, which mean something only once the
    // window has been shown. If this fails, QtTest skips the test function for this row.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMainWindow::cleanup()
{
    // The window is destroyed before the project it works on. Tests that already dropped the
    // window to start the program themselves reach this line with a null pointer, for which
    // reset() does nothing.
    m_window.reset();
    m_project.reset();
    MessageBox::takeAnswered();
    // A failed row must not leave its answers to the next one.
    const bool answersLeft = MessageBox::hasPendingAnswers();
    // Both flags are read before the queues are emptied, and the queues are emptied before the
    // checks, because a failing QVERIFY2 returns from the function at once. Checking first would
    // leave the stale answers for the next row.
    const bool fileNamesLeft = FileDialog::hasPendingFileNames();
    MessageBox::discardNextAnswers();
    FileDialog::discardNextFileNames();
    QVERIFY2(!answersLeft, "a box the test answered was never shown");
    QVERIFY2(!fileNamesLeft, "a chooser the test answered was never opened");
    m_runState.reset();
}

QStringList TestMainWindow::visiblePages() const
{
    // The names come back in the fixed order of the array below. Comparing the result with a list
    // of one name therefore checks two things at once: that page is in view and the other six are
    // not.
    QStringList names;
    for (const char *name : {"projektPage", "constantsPage", "infoPage", "dirsFilesPage",
                             "vorgaengePage", "zipPage", "statusPage"}) {
        if (page(name)->isVisible())
            names << QLatin1String(name);
    }
    return names;
}

void TestMainWindow::startUpLayout()
{
    // The usual 925 x 686 where there is room, else as much as the screen's
    // available area leaves for the window with its frame (the test screen
    // is 800 x 600).
    const QRect available = m_window->screen()->availableGeometry();
    QVERIFY2(available.contains(m_window->frameGeometry()),
             qPrintable(u"%1x%2"_s.arg(available.width()).arg(available.height())));
    // 16 and 48 pixels are left free for the window's frame. With 800 x 600 available the expected
    // size is min(925, 784) by min(686, 552), so 784 x 552; from 941 x 734 upwards the usual size
    // applies.
    QCOMPARE(m_window->width(), std::min(925, available.width() - 16));
    QCOMPARE(m_window->height(), std::min(686, available.height() - 48));
    QCOMPARE(shownTitle(*m_window), u"Zielwerk - Version " ZIELWERK_VERSION ""_s);
    QCOMPARE(m_window->applicationTitle(), shownTitle(*m_window));
    QCOMPARE(m_window->findChild<QLabel *>(u"lblVersion"_s)->text(),
             u"Version " ZIELWERK_VERSION ""_s);
    QCOMPARE(visiblePages(), QStringList{u"projektPage"_s});
    QCOMPARE(m_window->taskPane->width(), 186);
    QCOMPARE(m_window->splitterMain->handleWidth(), 4);
    // isVisibleTo() asks whether the group would show if the status page did. Plain isVisible()
    // would be false here in either case, since another page is in view at the start.
    QVERIFY(!m_window->statusPage->grpCancel->isVisibleTo(m_window->statusPage));
    QVERIFY(m_window->taskPane->isEnabled());

    const QStringList groups = {u"Projekt"_s, u"Aktionen"_s, u"Zuletzt geöffnet"_s, u"Info"_s};
    QStringList titles;
    // Each group's first label is taken as its title. The list includes groups that are hidden, so
    // "Zuletzt geöffnet" has to appear here although it is not shown until a project has been
    // opened.
    for (TaskGroup *group : m_window->taskPane->findChildren<TaskGroup *>())
        titles << group->findChild<QLabel *>()->text();
    QCOMPARE(titles, groups);
    // Nothing opened yet: no group of recent projects.
    QVERIFY(!page("grpTaskZuletzt")->isVisibleTo(m_window.get()));
    QVERIFY(!item("actZipEinstellungen")->isVisibleTo(m_window.get()));
}

// Size, place and both splitters as the user left them, through the
// settings, in a second window as in a second start.
void TestMainWindow::layoutKeptBetweenStarts()
{
    // The window from init() has no part in this test; it is dropped so that only the two windows
    // made below are involved.
    m_window.reset();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zielwerk.conf"_s);
    QList<int> taskPane;
    QList<int> dirsFiles;
    QList<int> status;
    {
        // This block ends the first "start": leaving it destroys the window, the project and the
        // settings object, which writes out what is still pending. Only then is the same file
        // opened again for the second window.
        QSettings settings(path, QSettings::IniFormat);
        Project project;
        MainWindow first(project);
        first.setSettings(&settings);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        first.resize(640, 470);
        first.move(30, 40);
        // The page is brought into view before its splitter is set, so that the sizes apply to a
        // page that is laid out. The same order is kept for the status page below and when the
        // second window is read.
        first.showPage(Page::DirsFiles);
        // 240 and 396 plus the splitter's handle of 4 pixels make up the window's width of 640, so
        // the splitter has no need to scale the request.
        first.splitterMain->setSizes({240, 396});
        first.dirsFilesPage->splitterDirsFiles->setSizes({120, 200});
        // The sizes are read back instead of comparing with the requested ones, because a splitter
        // may adjust a request to its space and to the minimum sizes of its children.
        taskPane = first.splitterMain->sizes();
        dirsFiles = first.dirsFilesPage->splitterDirsFiles->sizes();
        first.showPage(Page::Status);
        first.statusPage->splitterStatus->setSizes({150, 120, 100});
        status = first.statusPage->splitterStatus->sizes();
        // The project is unchanged, so the window closes without a question and no answer needs to
        // be queued.
        QVERIFY(first.close());
    }
    QSettings settings(path, QSettings::IniFormat);
    Project project;
    MainWindow second(project);
    second.setSettings(&settings);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCOMPARE(second.size(), QSize(640, 470));
    QCOMPARE(second.pos(), QPoint(30, 40));
    QCOMPARE(second.splitterMain->sizes(), taskPane);
    second.showPage(Page::DirsFiles);
    QCOMPARE(second.dirsFilesPage->splitterDirsFiles->sizes(), dirsFiles);
    second.showPage(Page::Status);
    QCOMPARE(second.statusPage->splitterStatus->sizes(), status);
}

void TestMainWindow::taskPaneItems_data()
{
    // The columns hold the object name of the task item, its caption with "&" before the mnemonic
    // letter, and the object name of the page that has to be in view after a click.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("page");
    QTest::newRow("Projekteinstellungen")
        << u"actProjekteinstellungen"_s << u"&Projekteinstellungen"_s << u"projektPage"_s;
    QTest::newRow("Verzeichnisse/Dateien")
        << u"actDirsFiles"_s << u"Verzeichnisse/&Dateien"_s << u"dirsFilesPage"_s;
    QTest::newRow("Vorgänge") << u"actVorgaenge"_s << u"&Vorgänge nach dem Kopieren"_s
                              << u"vorgaengePage"_s;
    QTest::newRow("Status") << u"actStatus"_s << u"Status/&Fortschritt"_s << u"statusPage"_s;
    QTest::newRow("Konstanten") << u"actKonstanten"_s << u"Interne K&onstanten und ihre Werte"_s
                                << u"constantsPage"_s;
    QTest::newRow("Info") << u"actInfo"_s << u"&Info über Zielwerk"_s << u"infoPage"_s;
}

void TestMainWindow::taskPaneItems()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, page);
    auto *taskItem = m_window->findChild<TaskItem *>(item);
    QVERIFY(taskItem);
    QCOMPARE(taskItem->text(), caption);
    // Start elsewhere, so that the click has something to switch.
    m_window->showPage(page == u"infoPage" ? Page::Status : Page::Info);
    QTest::mouseClick(taskItem, Qt::LeftButton);
    // The page switched to must be the only one in view. A click that did nothing would leave the
    // page chosen just before, which differs from the expected one in every row.
    QCOMPARE(visiblePages(), QStringList{page});
}

// The letters come from the captions: Alt+D belongs to "Verzeichnisse/&Dateien" and Alt+F to
// "Status/&Fortschritt". Changing a mnemonic there breaks this test as well.
void TestMainWindow::mnemonicSwitchesPage()
{
    // Shortcuts are handled for the active window only. Without the wait, a key sent too early
    // could be lost.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // A mnemonic clicks its button a moment later, as a mouse click would.
    QTest::keyClick(m_window.get(), Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(visiblePages(), QStringList{u"dirsFilesPage"_s});
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(visiblePages(), QStringList{u"statusPage"_s});
}

void TestMainWindow::taskItemRunsOnKey_data()
{
    // The key travels as an int and is cast back to Qt::Key where it is sent. The Enter key of the
    // number pad is a key code of its own and carries the keypad modifier, so it gets its own row
    // beside Return.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Eingabetaste") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("Enter im Ziffernblock")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Leertaste") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
}

// A task-pane item reached with Tab runs with Enter as with Space.
void TestMainWindow::taskItemRunsOnKey()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Focus is given with the reason Tab, as the keyboard would give it, and awaited before the
    // key is sent. The key then goes to the item itself and not to the window, so no shortcut of
    // the window can stand in for the item's own key handling.
    item("actVorgaenge")->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(item("actVorgaenge")->hasFocus());
    QTest::keyClick(item("actVorgaenge"), Qt::Key(key), modifiers);
    QTRY_COMPARE(visiblePages(), QStringList{u"vorgaengePage"_s});
}

void TestMainWindow::keysInToolTips_data()
{
    // The letter after "Alt+" is the one marked in the item's caption: "&Projekteinstellungen"
    // gives Alt+P and "Interne K&onstanten" gives Alt+O. The tool tip itself shows the caption
    // without the "&".
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("Projekteinstellungen")
        << u"actProjekteinstellungen"_s << u"Projekteinstellungen (Alt+P)"_s;
    QTest::newRow("Projekt laden") << u"actProjektLaden"_s << u"Projekt laden (Alt+L, Strg+O)"_s;
    QTest::newRow("Projekt speichern")
        << u"actProjektSpeichern"_s
        << u"Projekt speichern (Alt+S, Strg+Umschalt+S); Strg+S speichert ohne Dialog in die "
           "aktuelle Projektdatei"_s;
    QTest::newRow("Konstanten") << u"actKonstanten"_s
                                << u"Interne Konstanten und ihre Werte (Alt+O)"_s;
}

void TestMainWindow::keysInToolTips()
{
    QFETCH(QString, item);
    QFETCH(QString, toolTip);
    QCOMPARE(m_window->findChild<TaskItem *>(item)->toolTip(), toolTip);
}

void TestMainWindow::controlKeysLoadSaveAndClose()
{
    QTemporaryDir dir;
    // Written before any key is sent, so that the later Ctrl+O has a project to load. The steps
    // below build on each other: each one starts from the project file that the step before left
    // open.
    const QString path = writeProject(dir, u"projekt.prj"_s);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    // Busy, the keys are locked with the task pane.
    SetBusy(true);
    // No file name is queued for this key. A chooser must not open here, and the project path
    // staying empty shows that nothing was loaded.
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(m_project->ProjectPath.isEmpty());
    SetBusy(false);

    // Without a project file, Ctrl+S asks for one.
    const QString first = dir.filePath(u"neu.prj"_s);
    // The flag is set by hand so that its being cleared proves a save took place. The same device
    // serves each of the saves below.
    m_project->ProjectModified = true;
    FileDialog::setNextFileName(first);
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(first));
    QCOMPARE(m_project->ProjectPath, first);
    QVERIFY(!m_project->ProjectModified);

    FileDialog::setNextFileName(path);
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_project->ProjectPath, path);
    // Ctrl+S writes the open file, with no dialog and no question.
    m_project->ReferenceFile = u"/opt/neu.exe"_s;
    m_project->ProjectModified = true;
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!m_project->ProjectModified);
    // The text field ReferenceFile is stored under the key FileVersionCheckSourceFile, and lines
    // end with CR LF. The file is read from disk, so a save that only cleared the flag would fail
    // here.
    QVERIFY(readAll(path).contains("FileVersionCheckSourceFile=/opt/neu.exe\r\n"));
    QVERIFY(MessageBox::takeAnswered().isEmpty());
    // Ctrl+Shift+S asks for the file, as the task item does.
    const QString copy = dir.filePath(u"kopie.prj"_s);
    m_project->ProjectModified = true;
    FileDialog::setNextFileName(copy);
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QFile::exists(copy));
    QCOMPARE(m_project->ProjectPath, copy);
    QVERIFY(!m_project->ProjectModified);
    // Busy, Ctrl+S is locked too.
    m_project->ProjectModified = true;
    SetBusy(true);
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    SetBusy(false);
    // The flag still being set shows that the locked key did not save. The project has an open
    // file at this point, so an unlocked Ctrl+S would have written it without any dialog to
    // notice.
    QVERIFY(m_project->ProjectModified);

    m_project->ProjectModified = true;
    // The first answer, Nein, keeps the window open, so that the same key can be tried again with
    // Ja. Both boxes are compared together at the end and must carry the same text.
    MessageBox::setNextAnswer(QMessageBox::No);
    QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(m_window->isVisible());
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(answeredTexts(),
             QStringList(2, u"Das Projekt wurde geändert. Wollen Sie ohne Speichern das "
                            "Programm beenden?"_s));
}

void TestMainWindow::columnsFillTheGrids_data()
{
    // The second column is the index of the column that takes the remaining width: the path for
    // the destinations and the parameters for the post-copy runs.
    QTest::addColumn<bool>("postRuns");
    QTest::addColumn<int>("fill");
    QTest::newRow("Zielverzeichnisse") << false << int(DirsCol::verzeichnis);
    QTest::newRow("Vorgänge") << true << int(PostRunsCol::params);
}

// The columns fill the grid's width, the path or parameter column taking the
// rest, so that no horizontal scroll bar hides the start of the names: after
// a resize, a column narrowed by hand, a vertical scroll bar and an edit.
void TestMainWindow::columnsFillTheGrids()
{
    QFETCH(bool, postRuns);
    QFETCH(int, fill);
    // Wide enough for the usual widths of the other columns.
    m_window->resize(1000, 700);
    m_window->showPage(postRuns ? Page::Vorgaenge : Page::DirsFiles);
    DbGrid *grid =
        postRuns ? m_window->vorgaengePage->dbGridPostRuns : m_window->dirsFilesPage->dbGridDirs;
    // Sums the widths of all columns. Equality with the viewport's width means that the columns
    // neither overflow nor leave a gap; the viewport is already narrower when a vertical scroll
    // bar shows.
    const auto total = [grid] {
        int width = 0;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            width += grid->columnWidth(column);
        return width;
    };
    QTRY_COMPARE(total(), grid->viewport()->width());
    // The scroll bar follows the columns in a later layout pass.
    QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible());

    // The other columns keep their widths, so the filling one takes the whole difference. If it
    // starts at 400, widening the window by 100 gives 500, and taking 20 from another column gives
    // 520, which is why the second check expects 120 more than the start.
    const int filled = grid->columnWidth(fill);
    m_window->resize(m_window->width() + 100, m_window->height());
    QTRY_COMPARE(grid->columnWidth(fill), filled + 100);
    const int narrowed = postRuns ? int(PostRunsCol::cmdline) : int(DirsCol::name);
    grid->setColumnWidth(narrowed, grid->columnWidth(narrowed) - 20);
    QTRY_COMPARE(grid->columnWidth(fill), filled + 120);

    // So many rows that the vertical scroll bar shows, then an edit of the
    // last row's widest cell.
    for (int row = 0; row < 40; ++row) {
        if (postRuns)
            m_project->tblPostRuns.InsertRow({QString::number(row), u"/bin/prog"_s});
        else
            m_project->tblDirs.InsertRow({u"ziel%1"_s.arg(row), u"/pfad"_s});
    }
    // The rows went straight into the project's tables, so the window is told to bring its views
    // up to date before the scroll bar is awaited.
    m_window->fileListChanged();
    QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
    QTRY_COMPARE(total(), grid->viewport()->width());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The last row lies below the visible part, so opening its editor also makes the grid scroll.
    // That must not shift it sideways, which the last two checks before the next step confirm.
    const QModelIndex last = grid->model()->index(grid->model()->rowCount() - 1, fill);
    grid->setFocus();
    grid->setCurrentIndex(last);
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), u"/ein/langer/pfad/zum/ziel"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The editor opens with the old text and typing is added at its end. A destination row began
    // with "/pfad" and so ends with the whole string; a post-copy row had no parameters, so mid(5)
    // cuts the five characters of "/pfad" off the expected value.
    QTRY_COMPARE(last.data().toString(), u"/pfad/ein/langer/pfad/zum/ziel"_s.mid(postRuns ? 5 : 0));
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    QCOMPARE(grid->horizontalScrollBar()->value(), 0);

    // Other columns wider than the grid leave the filling one usable.
    grid->setColumnWidth(narrowed, grid->viewport()->width());
    QTRY_VERIFY(grid->viewport()->width() < total());
    // One column alone now takes the whole viewport, so nothing is left to fill. The filling
    // column stops at 80 pixels instead of shrinking to nothing, and the columns together become
    // wider than the grid.
    QCOMPARE(grid->columnWidth(fill), 80);
}

void TestMainWindow::busyStateLocksAndUnlocks()
{
    // The group with the cancel button lies on the status page, so isVisible() can become true
    // only with that page in view. The two other groups are on a page that is hidden here;
    // isEnabled() does not depend on that.
    m_window->showPage(Page::Status);
    QWidget *grpDirs = m_window->findChild<QGroupBox *>(u"grpDirs"_s);
    QWidget *grpFiles = m_window->findChild<QGroupBox *>(u"grpFiles"_s);
    SetBusy(true);
    QVERIFY(!m_window->taskPane->isEnabled());
    QVERIFY(!grpDirs->isEnabled());
    QVERIFY(!grpFiles->isEnabled());
    QVERIFY(m_window->statusPage->grpCancel->isVisible());
    QCOMPARE(m_window->cursor().shape(), Qt::WaitCursor);
    // A child without a cursor of its own would show the window's wait cursor. The arrow has to be
    // set on the cancel group and the task pane themselves to hold while the window is busy.
    QCOMPARE(m_window->statusPage->grpCancel->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(m_window->taskPane->cursor().shape(), Qt::ArrowCursor);
    // Clicks on the task pane have no effect while busy.
    QTest::mouseClick(item("actInfo"), Qt::LeftButton);
    QCOMPARE(visiblePages(), QStringList{u"statusPage"_s});

    // Leaving the busy state must undo each of the changes checked above. The click on the same
    // item that had no effect before now switches the page.
    SetBusy(false);
    QVERIFY(m_window->taskPane->isEnabled());
    QVERIFY(grpDirs->isEnabled());
    QVERIFY(grpFiles->isEnabled());
    QVERIFY(!m_window->statusPage->grpCancel->isVisible());
    QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(item("actInfo"), Qt::LeftButton);
    QCOMPARE(visiblePages(), QStringList{u"infoPage"_s});
}

void TestMainWindow::cancelPicture_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("cancelRequested");
    QTest::newRow("Ja") << QMessageBox::Yes << true;
    QTest::newRow("Nein") << QMessageBox::No << false;
}

void TestMainWindow::cancelPicture()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, cancelRequested);
    m_window->showPage(Page::Status);
    // The cancel button shows only while the window is busy, so this state must be set before the
    // click and is taken back at the end.
    SetBusy(true);
    MessageBox::setNextAnswer(answer);
    QTest::mouseClick(m_window->statusPage->cancelButton, Qt::LeftButton);
    // Only Ja may set the request. The fresh run state from init() keeps the request of the first
    // row from showing up in the second.
    QCOMPARE(TheRunState().cancelRequested, cancelRequested);
    const QList<MessageBox::Shown> boxes = MessageBox::takeAnswered();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().caption, u"Sicherheitsabfrage"_s);
    QCOMPARE(boxes.first().text, u"Soll der aktuelle Vorgang wirklich abgebrochen werden?"_s);
    SetBusy(false);
}

void TestMainWindow::closeQuery_data()
{
    QTest::addColumn<bool>("modified");
    // The list holds one answer for each box expected. It is empty for the unchanged project,
    // which has to close without asking.
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("unverändert") << false << QList<QMessageBox::StandardButton>{} << true;
    QTest::newRow("geändert, Ja") << true << QList{QMessageBox::Yes} << true;
    QTest::newRow("geändert, Nein") << true << QList{QMessageBox::No} << false;
}

void TestMainWindow::closeQuery()
{
    QFETCH(bool, modified);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, closes);
    m_project->ProjectModified = modified;
    for (QMessageBox::StandardButton answer : answers)
        MessageBox::setNextAnswer(answer);
    QCOMPARE(m_window->close(), closes);
    QCOMPARE(m_window->isVisible(), !closes);
    const QList<MessageBox::Shown> boxes = MessageBox::takeAnswered();
    // Comparing the counts also covers the row without answers, where no box may have been shown.
    // The caption and text are looked at only if there was a box.
    QCOMPARE(boxes.size(), answers.size());
    if (!boxes.isEmpty()) {
        QCOMPARE(boxes.first().caption, u"Sicherheitsabfrage"_s);
        QCOMPARE(boxes.first().text, u"Das Projekt wurde geändert. Wollen Sie ohne Speichern das "
                                     "Programm beenden?"_s);
    }
    // Neither answer touches the flag: closing with Ja discards the changes without pretending
    // that they were saved.
    QCOMPARE(m_project->ProjectModified, modified);
}

void TestMainWindow::closeQueryAfterEachChange_data()
{
    // The text in the first column selects the branch in the test that makes the change. A new row
    // needs a branch with exactly the same text, otherwise nothing is changed and the question is
    // not asked.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nichts geändert") << u"nothing"_s << false;
    QTest::newRow("Zielzeile im Gitter angelegt") << u"insert destination"_s << true;
    QTest::newRow("Zielzeile gelöscht") << u"delete destination"_s << true;
    QTest::newRow("Vorgang gelöscht") << u"delete post-run"_s << true;
    QTest::newRow("Solldatei getippt") << u"type reference"_s << true;
    QTest::newRow("Solldatei gewählt") << u"choose reference"_s << true;
}

// A loaded project, changed through the window as a user would, then closed
// with Ctrl+Q: every kind of change is guarded by the question.
void TestMainWindow::closeQueryAfterEachChange()
{
    QFETCH(QString, change);
    QFETCH(bool, asks);
    QTemporaryDir dir;
    // The project has one destination and one post-copy run, so that each of the two grids has a
    // row to delete.
    const QString path = writeProject(dir, u"projekt.prj"_s, {u"1;/bin/true;;;"_s});
    FileDialog::setNextFileName(path);
    QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    // The starting point of every row: a load has to leave the project unmodified, or the question
    // at the end would prove nothing about the change in between.
    QVERIFY(!m_project->ProjectModified);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    DbGrid *dirs = m_window->dirsFilesPage->dbGridDirs;
    DbGrid *postRuns = m_window->vorgaengePage->dbGridPostRuns;
    if (change == u"insert destination") {
        // Loading has already brought the destinations page into view, so the grid can take the
        // focus without showPage().
        dirs->setFocus();
        QTest::keyClick(dirs, Qt::Key_Insert);
        QTest::keyClicks(QApplication::focusWidget(), u"neu"_s);
        // The key goes to the cell editor, which holds the new name. Two rows must be in the table
        // afterwards: "main" from the file and the new one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_project->tblDirs.RowCount(), 2);
    } else if (change == u"delete destination" || change == u"delete post-run") {
        DbGrid *grid = change == u"delete destination" ? dirs : postRuns;
        // A grid on a hidden page cannot take the keyboard focus, so the page that belongs to it
        // is shown first.
        m_window->showPage(change == u"delete destination" ? Page::DirsFiles : Page::Vorgaenge);
        grid->setFocus();
        // Deleting a row asks for confirmation. With the answer Ja the only row goes, which leaves
        // the grid empty.
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->model()->rowCount(), 0);
    } else if (change == u"type reference") {
        m_window->showPage(Page::Projekt);
        QTest::keyClicks(m_window->findChild<QLineEdit *>(u"edSollDatei"_s), u"/opt/soll.exe"_s);
    } else if (change == u"choose reference") {
        FileDialog::setNextFileName(u"/opt/soll.exe"_s);
        QTest::mouseClick(m_window->findChild<QToolButton *>(u"btnSollDatei"_s), Qt::LeftButton);
    }
    // Takes away the boxes recorded so far, such as the confirmation of a deletion, so that the
    // comparison at the end sees only what closing the window asked.
    answeredTexts();
    if (asks)
        MessageBox::setNextAnswer(QMessageBox::No);
    QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(m_window->isVisible(), asks);
    QCOMPARE(answeredTexts(),
             asks ? QStringList{u"Das Projekt wurde geändert. Wollen Sie ohne Speichern das "
                                "Programm beenden?"_s}
                  : QStringList());
}

void TestMainWindow::closeQueryDefaultsToNo_data()
{
    // The first column names how the box is answered: by one of two keys or by a click on Ja.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Eingabetaste") << u"Return"_s << false;
    QTest::newRow("Esc") << u"Escape"_s << false;
    QTest::newRow("Ja geklickt") << u"Ja"_s << true;
}

// The real box, answered by its keys: a reflexive Enter keeps the changes.
void TestMainWindow::closeQueryDefaultsToNo()
{
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    m_project->ProjectModified = true;
    bool seen = false;
    // close() does not return while the box is open, so the box is answered from a timer that
    // fires in the box's own event loop. No answer is queued, which is what lets the real box
    // appear.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The timer is stopped before the box is answered, so a further timeout cannot try to
        // answer a box that is already closing.
        poll.stop();
        seen = true;
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        if (answer == u"Ja")
            box->button(QMessageBox::Yes)->click();
        else
            QTest::keyClick(box, answer == u"Return" ? Qt::Key_Return : Qt::Key_Escape);
    });
    poll.start();
    QCOMPARE(m_window->close(), closes);
    // Guards against a close that never asked: the answers are given inside the timer's handler,
    // so without this check a box that did not appear could go unnoticed when the window closes
    // anyway.
    QVERIFY(seen);
    QCOMPARE(m_window->isVisible(), !closes);
}

// The real box: the question's text, its default Nein, and Speichern beside
// Ja and Nein.
void TestMainWindow::closeQueryOffersSave()
{
    m_project->ProjectModified = true;
    QStringList seen;
    // A delay of zero is enough here: the handler runs as soon as the box's event loop starts,
    // which is inside the call to close() below.
    QTimer::singleShot(0, this, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // The list collects the window title and the text first and then one label for each
        // button, which is why it is taken apart at index 2 below.
        seen << box->windowTitle() << box->text();
        for (const QAbstractButton *button : box->buttons())
            seen << button->text();
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::No)->click();
    });
    QVERIFY(!m_window->close());
    QCOMPARE(seen.mid(0, 2),
             QStringList({u"Sicherheitsabfrage"_s, u"Das Projekt wurde geändert. Wollen Sie ohne "
                                                   "Speichern das Programm beenden?"_s}));
    // The order of the buttons depends on the platform's style, so the labels are sorted before
    // they are compared.
    QStringList buttons = seen.mid(2);
    buttons.sort();
    QCOMPARE(buttons, QStringList({u"&Ja"_s, u"&Nein"_s, u"&Speichern"_s}));
    QVERIFY(m_window->isVisible());
}

void TestMainWindow::closeQuerySaves_data()
{
    // "open" loads the project from its file, "none" leaves the project without a file, and
    // "unreachable" points the path into a folder that does not exist. An empty name in the second
    // column stands for a cancelled dialog, whereas "-" means that no dialog may open.
    QTest::addColumn<QString>("projectFile"); // open, none, unreachable
    QTest::addColumn<QString>("chosen");      // in the save dialog; "-": none opens
    QTest::addColumn<bool>("closes");
    QTest::newRow("Projektdatei offen: gespeichert, geschlossen") << u"open"_s << u"-"_s << true;
    QTest::newRow("ohne Projektdatei: Dialog, gespeichert, geschlossen")
        << u"none"_s << u"neu.prj"_s << true;
    QTest::newRow("ohne Projektdatei: Dialog abgebrochen, bleibt offen")
        << u"none"_s << QString() << false;
    QTest::newRow("Speichern gescheitert, bleibt offen") << u"unreachable"_s << u"-"_s << false;
}

// "Speichern" saves, then closes; a cancelled or failed save keeps the window.
void TestMainWindow::closeQuerySaves()
{
    QFETCH(QString, projectFile);
    QFETCH(QString, chosen);
    QFETCH(bool, closes);
    QTemporaryDir dir;
    // Written for every row, but loaded only where a project file is wanted. Without one, path
    // becomes the name to be chosen in the dialog, so that the check at the end reads the right
    // file in both cases.
    QString path = writeProject(dir, u"projekt.prj"_s);
    if (projectFile == u"none")
        path = dir.filePath(chosen);
    else
        QVERIFY(LoadProject(*m_project, path));
    // The load has succeeded and only the path is changed afterwards. The save then fails because
    // the folder "fehlt" is missing, not because of the project's contents.
    if (projectFile == u"unreachable")
        m_project->ProjectPath = dir.filePath(u"fehlt/projekt.prj"_s);
    m_project->ReferenceFile = u"/opt/neu.exe"_s;
    m_project->ProjectModified = true;
    // The queue is used in order: the question comes first, then the box that reports the failed
    // save.
    MessageBox::setNextAnswer(QMessageBox::Save);
    if (projectFile == u"unreachable")
        MessageBox::setNextAnswer(QMessageBox::Ok); // the fault of the save
    // Queued only where a dialog is expected. A name queued for the other rows would remain unused
    // and be reported by cleanup().
    if (chosen != u"-")
        FileDialog::setNextFileName(chosen.isEmpty() ? QString() : path);
    QCOMPARE(m_window->close(), closes);
    QCOMPARE(m_window->isVisible(), !closes);
    // The flag and the window go together: a save that was cancelled or failed leaves the changes
    // marked as unsaved, so the question is asked again at the next attempt.
    QCOMPARE(bool(m_project->ProjectModified), !closes);
    if (closes)
        QVERIFY(readAll(path).contains("FileVersionCheckSourceFile=/opt/neu.exe\r\n"));
}

// Ctrl+S while a cell's editor is open saves what it holds, as a click on
// the task item does.
void TestMainWindow::saveKeyTakesTheOpenCellEditor()
{
    QTemporaryDir dir;
    const QString path = writeProject(dir, u"projekt.prj"_s);
    QVERIFY(LoadProject(*m_project, path));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto *grid = m_window->findChild<DbGrid *>(u"dbGridDirs"_s);
    grid->setFocus();
    // Column 1 of the first row holds the path of the destination "main", which is the folder
    // "ziel" here.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), u"/neu"_s);
    // The key is sent to the open editor and not to the window, since that is where it arrives
    // when a user is typing. The typed "/neu" follows the old path, so the saved row must end in
    // "ziel/neu".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(readAll(path).contains((u"main;"_s + dir.filePath(u"ziel/neu"_s)).toUtf8()));
    // The edit marks the project as changed, so the editor has to hand over its text before the
    // file is written and the flag cleared. The other order would leave the flag set or the text
    // out of the file.
    QVERIFY(!m_project->ProjectModified);
    QCOMPARE(shownTitle(*m_window), u"Zielwerk - Version " ZIELWERK_VERSION " - "_s + path);
}

// The title bar (the platform window's title) shows "*" after the caption
// while there are unsaved changes, and only then.
void TestMainWindow::titleMarksUnsavedChanges()
{
    QTemporaryDir dir;
    const QString path = writeProject(dir, u"projekt.prj"_s);
    const QString caption = u"Zielwerk - Version " ZIELWERK_VERSION " - "_s + path;
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    FileDialog::setNextFileName(path);
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    // windowHandle()->title() is the text handed to the platform, where Qt has already resolved
    // the marker. It is compared with the full caption, so a stray "*" or a remaining "[*]" would
    // show.
    QCOMPARE(m_window->windowHandle()->title(), caption);

    m_window->showPage(Page::Projekt);
    QTest::keyClicks(m_window->findChild<QLineEdit *>(u"edSollDatei"_s), u"/x"_s);
    QCOMPARE(m_window->windowHandle()->title(), caption + u'*');
    QVERIFY(m_window->isWindowModified());

    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->windowHandle()->title(), caption);

    // Any change marks it, a table's too.
    m_project->tblFiles.InsertRow({u"/neu"_s, u"{main}"_s});
    QCOMPARE(m_window->windowHandle()->title(), caption + u'*');
}

void TestMainWindow::loadFaultsShownInOneBox_data()
{
    // Both ways of loading have to report faults alike: the task item with its chooser, and an
    // entry in the list of recent projects.
    QTest::addColumn<QString>("way");
    QTest::newRow("Projekt laden") << u"dialog"_s;
    QTest::newRow("zuletzt geöffnet") << u"recent"_s;
}

// The status page is not in view after a load: what was not taken over is
// told in one box, each refused row on its line.
void TestMainWindow::loadFaultsShownInOneBox()
{
    QFETCH(QString, way);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"projekt.prj"_s);
    // Three rows are refused: "eins" and "zwei" stand where a whole number is needed, and "MAIN"
    // repeats "main", since names are compared without regard to case. The remaining destination
    // and the file row are valid.
    QVERIFY(writeFixture(path, "[PostRuns]\r\n0=eins;/bin/true;;;\r\n1=zwei;/bin/true;;;\r\n"
                               "[DestDirs]\r\n0=main;/ziel\r\n1=MAIN;/anderswo\r\n"
                               "[Files]\r\n0=/quelle;{main};;\r\n"));
    MessageBox::setNextAnswer(QMessageBox::Ok);
    if (way == u"dialog") {
        FileDialog::setNextFileName(path);
        QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    } else {
        // Remembering only puts the project at the head of the list, as entry 1. The click on that
        // entry does the loading.
        m_window->rememberProject(path);
        QTest::mouseClick(item("actZuletzt1"), Qt::LeftButton);
    }
    QCOMPARE(m_project->LoadFaults.size(), 3);
    QCOMPARE(answeredTexts(), QStringList{u"Das Projekt wurde nicht vollständig geladen:\n\n"_s +
                                          m_project->LoadFaults.join(u'\n')});
    // The duplicate destination is the first fault although its section comes after [PostRuns] in
    // the file, so the faults are not listed in the order of the file's lines.
    QVERIFY(
        m_project->LoadFaults.constFirst().contains(u"der Name \"MAIN\" ist bereits vergeben"_s));

    // A project without faults shows no box.
    QVERIFY(writeProject(dir, u"heil.prj"_s) == dir.filePath(u"heil.prj"_s));
    FileDialog::setNextFileName(dir.filePath(u"heil.prj"_s));
    QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    QVERIFY(MessageBox::takeAnswered().isEmpty());
}

void TestMainWindow::loadAndSaveThroughDialogs()
{
    QTemporaryDir dir;
    const QString path = writeProject(dir, u"projekt ä.prj"_s);
    QVERIFY(!path.isEmpty());
    // The dialogs are looked up as children of the window so that their fixed settings can be
    // checked. The loading and saving below uses queued names instead of operating them.
    auto *open = m_window->findChild<QFileDialog *>(u"dlgOpenProject"_s);
    auto *save = m_window->findChild<QFileDialog *>(u"dlgSaveProject"_s);
    for (QFileDialog *dialog : {open, save}) {
        QCOMPARE(dialog->nameFilters(),
                 QStringList({u"Projektdateien (*.PRJ)"_s, u"Alle Dateien (*)"_s}));
        QCOMPARE(dialog->defaultSuffix(), u"prj"_s);
    }
    QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(open->windowTitle(), u"Projekt laden"_s);
    QCOMPARE(save->windowTitle(), u"Projekt speichern"_s);
    // Asking before an existing file is overwritten is left to the dialog, so this option must
    // stay off.
    QVERIFY(!save->testOption(QFileDialog::DontConfirmOverwrite));

    FileDialog::setNextFileName(path);
    QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    QCOMPARE(shownTitle(*m_window), u"Zielwerk - Version " ZIELWERK_VERSION " - "_s + path);
    QCOMPARE(visiblePages(), QStringList{u"dirsFilesPage"_s});
    QCOMPARE(m_window->findChild<QTableView *>(u"dbGridDirs"_s)->model()->rowCount(), 1);
    QCOMPARE(m_window->findChild<QAbstractItemView *>(u"listViewFiles"_s)->model()->rowCount(), 1);
    // Seven built-in constants and one for the only destination, "main", make eight rows.
    QCOMPARE(m_window->findChild<QTreeWidget *>(u"listViewConstants"_s)->topLevelItemCount(), 8);
    QCOMPARE(m_window->findChild<QLineEdit *>(u"edProjektDatei"_s)->text(), path);
    QVERIFY(m_window->taskPane->isEnabled());

    // The reference field writes into the project; saving stores it.
    auto *reference = m_window->findChild<QLineEdit *>(u"edSollDatei"_s);
    QTest::keyClicks(reference, u"/opt/soll.exe"_s);
    QCOMPARE(m_project->ReferenceFile, u"/opt/soll.exe"_s);
    QVERIFY(m_project->ProjectModified);

    // Another page is shown before saving because loading and saving differ: a load switches to
    // the destinations page, while a save leaves the current page in view.
    m_window->showPage(Page::Info);
    const QString copy = dir.filePath(u"kopie.prj"_s);
    FileDialog::setNextFileName(copy);
    QTest::mouseClick(item("actProjektSpeichern"), Qt::LeftButton);
    QCOMPARE(visiblePages(), QStringList{u"infoPage"_s});
    QCOMPARE(shownTitle(*m_window), u"Zielwerk - Version " ZIELWERK_VERSION " - "_s + copy);
    QVERIFY(!m_project->ProjectModified);

    // A second project reads the copy from disk, so the values checked cannot be left over from
    // the project in the window.
    Project reloaded;
    QVERIFY(LoadProject(reloaded, copy));
    QCOMPARE(reloaded.ReferenceFile, u"/opt/soll.exe"_s);
    QCOMPARE(reloaded.tblFiles.RowCount(), 1);
    // Table rows are counted from 1, so this is the first and only destination.
    QCOMPARE(reloaded.tblDirs.CellText(1, DirsCol::name), u"main"_s);
}

QStringList TestMainWindow::recentCaptions(const MainWindow &window)
{
    QStringList captions;
    // The ten entries have numbered object names. isVisibleTo() is asked relative to the window,
    // so the result is also right for a window that has not been shown, and hidden entries are
    // left out.
    for (int i = 1; i <= 10; ++i) {
        const auto *each = window.findChild<TaskItem *>(u"actZuletzt%1"_s.arg(i));
        if (each && each->isVisibleTo(&window))
            captions << each->text();
    }
    return captions;
}

// The projects loaded and saved through the window, newest first, ten at
// most, each once, kept in the settings file for the next start.
void TestMainWindow::recentProjectsLoadedAndSaved()
{
    QTemporaryDir dir;
    const QString settingsPath = dir.filePath(u"zielwerk.conf"_s);
    QSettings settings(settingsPath, QSettings::IniFormat);
    m_window->setSettings(&settings);
    // The settings object is local to this function and is gone before cleanup() destroys the
    // window. The guard takes the pointer away first, also when a failed check returns early.
    const auto forget = qScopeGuard([this] { m_window->setSettings(nullptr); });
    QWidget *group = page("grpTaskZuletzt");
    QVERIFY(!group->isVisibleTo(m_window.get()));

    QStringList expected;
    for (int i = 1; i <= 11; ++i) {
        // Both the "&" and the umlaut in the names are there on purpose: the first has to be
        // escaped in captions, and the second has to survive the settings file.
        const QString path = writeProject(dir, u"p%1 & ä.prj"_s.arg(i));
        QVERIFY(!path.isEmpty());
        FileDialog::setNextFileName(path);
        QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
        expected.prepend(path);
    }
    const QString saved = dir.filePath(u"unter/gespeichert.prj"_s);
    // The folder is created here because saving does not do it for the test; the entry then checks
    // that its caption shows only the file name, as no other entry has the same name.
    QVERIFY(QDir().mkpath(dir.filePath(u"unter"_s)));
    FileDialog::setNextFileName(saved);
    QTest::mouseClick(item("actProjektSpeichern"), Qt::LeftButton);
    expected.prepend(saved);
    // Loading one already listed moves it up, it is not listed twice.
    FileDialog::setNextFileName(expected.at(3));
    QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    expected.move(3, 0);
    // After 11 loads and the save the list holds 12 names: gespeichert, p11, p10, p9 and on down
    // to p1. Index 3 is p9, which moves to the front, and cutting at ten drops p2 and p1, so p3 is
    // the last.
    expected.resize(10);

    QVERIFY(group->isVisibleTo(m_window.get()));
    // The digit after "&" is the key of the entry. The tenth entry reads "1&0" because its key is
    // Alt+0, and an "&" in a file name is doubled so that it is shown and does not become a
    // mnemonic.
    QCOMPARE(recentCaptions(*m_window),
             QStringList({u"&1 p9 && ä.prj"_s, u"&2 gespeichert.prj"_s, u"&3 p11 && ä.prj"_s,
                          u"&4 p10 && ä.prj"_s, u"&5 p8 && ä.prj"_s, u"&6 p7 && ä.prj"_s,
                          u"&7 p6 && ä.prj"_s, u"&8 p5 && ä.prj"_s, u"&9 p4 && ä.prj"_s,
                          u"1&0 p3 && ä.prj"_s}));
    QCOMPARE(item("actZuletzt2")->toolTip(), saved + u" (Alt+2)"_s);
    QCOMPARE(item("actZuletzt10")->toolTip(), expected.at(9) + u" (Alt+0)"_s);

    // Pending changes are written out before the file is read through a second settings object,
    // which then stands for the next start.
    settings.sync();
    QSettings reread(settingsPath, QSettings::IniFormat);
    QCOMPARE(reread.value(u"recentProjects"_s).toStringList(), expected);
    Project nextProject;
    MainWindow next(nextProject);
    // This window is never shown: handing over the settings alone has to fill the entries with
    // their captions and tool tips.
    next.setSettings(&reread);
    QCOMPARE(next.findChild<TaskItem *>(u"actZuletzt1"_s)->text(), u"&1 p9 && ä.prj"_s);
    QCOMPARE(next.findChild<TaskItem *>(u"actZuletzt10"_s)->toolTip(),
             expected.at(9) + u" (Alt+0)"_s);
}

void TestMainWindow::recentProjectOpensWithKeys_data()
{
    // With the second column set, the key is pressed on the focused entry 2; otherwise it is sent
    // to the window together with Alt.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("tab"); // reached with Tab and opened with Enter
    QTest::newRow("Alt+1") << int(Qt::Key_1) << false;
    QTest::newRow("Alt+2") << int(Qt::Key_2) << false;
    QTest::newRow("Tab und Eingabetaste") << int(Qt::Key_Return) << true;
}

// Two projects with the same name in two folders: the folder tells them apart.
void TestMainWindow::recentProjectOpensWithKeys()
{
    QFETCH(int, key);
    QFETCH(bool, tab);
    QTemporaryDir dir;
    const QString first = writeProject(dir, u"a/app.prj"_s);
    const QString second = writeProject(dir, u"b/app.prj"_s);
    // Remembered last means listed first, so entry 1 is b/app.prj and entry 2 is a/app.prj.
    // Remembering does not load anything, which the empty project path confirms.
    m_window->rememberProject(first);
    m_window->rememberProject(second);
    QCOMPARE(recentCaptions(*m_window), QStringList({u"&1 b/app.prj"_s, u"&2 a/app.prj"_s}));
    QVERIFY(m_project->ProjectPath.isEmpty());

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    if (tab) {
        item("actZuletzt2")->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(item("actZuletzt2")->hasFocus());
        QTest::keyClick(item("actZuletzt2"), Qt::Key(key));
    } else {
        QTest::keyClick(m_window.get(), Qt::Key(key), Qt::AltModifier);
    }
    // Only Alt+1 opens the newer project. Alt+2 and the Tab row both go to entry 2, which is the
    // project remembered first.
    const QString opened = key == Qt::Key_1 ? second : first;
    QTRY_COMPARE(m_project->ProjectPath, opened);
    QCOMPARE(shownTitle(*m_window), u"Zielwerk - Version " ZIELWERK_VERSION " - "_s + opened);
    QCOMPARE(m_window->findChild<QTableView *>(u"dbGridDirs"_s)->model()->rowCount(), 1);
    // The opened project now leads the list, whichever entry it was. The caption keeps the folder
    // because both files are still listed under the same name.
    QCOMPARE(item("actZuletzt1")->text(), u"&1 "_s + QDir(dir.path()).relativeFilePath(opened));
}

void TestMainWindow::missingRecentProjectIsDropped()
{
    QTemporaryDir dir;
    const QString kept = writeProject(dir, u"bleibt.prj"_s);
    const QString gone = writeProject(dir, u"weg.prj"_s);
    // The project that will be missing is remembered last, so it becomes entry 1, the one clicked
    // below. The file is removed only after that.
    m_window->rememberProject(kept);
    m_window->rememberProject(gone);
    QVERIFY(QFile::remove(gone));

    MessageBox::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(item("actZuletzt1"), Qt::LeftButton);
    QCOMPARE(answeredTexts(),
             QStringList{u"Die Projektdatei \"%1\" wurde nicht gefunden. Sie wird aus der Liste "
                         "der zuletzt geöffneten Projekte entfernt."_s.arg(gone)});
    // The remaining project moves up and takes number 1. The failed opening must leave the window
    // without a project, so path and title are as they were at the start.
    QCOMPARE(recentCaptions(*m_window), QStringList{u"&1 bleibt.prj"_s});
    QVERIFY(m_project->ProjectPath.isEmpty());
    QCOMPARE(shownTitle(*m_window), u"Zielwerk - Version " ZIELWERK_VERSION ""_s);
}

void TestMainWindow::cancelledDialogsChangeNothing()
{
    const QString title = shownTitle(*m_window);
    // An empty name stands for a chooser that was cancelled. Each of the two actions uses up one
    // queued name.
    FileDialog::setNextFileName(QString());
    QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    FileDialog::setNextFileName(QString());
    QTest::mouseClick(item("actProjektSpeichern"), Qt::LeftButton);
    QCOMPARE(shownTitle(*m_window), title);
    QCOMPARE(visiblePages(), QStringList{u"projektPage"_s});
    QVERIFY(m_project->ProjectPath.isEmpty());
}

void TestMainWindow::referenceFileChooser()
{
    auto *chooser = m_window->findChild<QFileDialog *>(u"dlgSollDatei"_s);
    QCOMPARE(chooser->nameFilters(),
             QStringList({u"Programmdateien (*.EXE *.DLL)"_s, u"Alle Dateien (*)"_s}));

    FileDialog::setNextFileName(u"/opt/app/Setup.exe"_s);
    QTest::mouseClick(m_window->findChild<QToolButton *>(u"btnSollDatei"_s), Qt::LeftButton);
    // The chosen path has to arrive in the field and in the project alike, since the field is what
    // the user sees and the project is what gets saved.
    QCOMPARE(m_window->findChild<QLineEdit *>(u"edSollDatei"_s)->text(), u"/opt/app/Setup.exe"_s);
    QCOMPARE(m_project->ReferenceFile, u"/opt/app/Setup.exe"_s);
    QVERIFY(m_project->ProjectModified);

    // A cancelled chooser keeps the field and changes nothing.
    m_project->ProjectModified = false;
    FileDialog::setNextFileName(QString());
    QTest::mouseClick(m_window->findChild<QToolButton *>(u"btnSollDatei"_s), Qt::LeftButton);
    QCOMPARE(m_project->ReferenceFile, u"/opt/app/Setup.exe"_s);
    QVERIFY(!m_project->ProjectModified);
}

// Not in the program's directory (/usr/bin when installed): beside the
// project file, else where the last chooser of the session was left, else home.
void TestMainWindow::staleFilesCheckBoxSavedAndLoaded()
{
    // Follows the option through its whole way: unticked for a project file without the entry,
    // ticked by a click, written to a copy, and then set by each load to what the loaded file
    // says.
    QTemporaryDir dir;
    const QString path = writeProject(dir, u"projekt.prj"_s);
    QVERIFY(!path.isEmpty());
    FileDialog::setNextFileName(path);
    QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    auto *box = m_window->findChild<QCheckBox *>(u"chkVeralteteEntfernen"_s);
    QVERIFY(box);
    QCOMPARE(box->text(), u"Veraltete Dateien im Ziel entfernen"_s);
    QVERIFY(!box->isChecked());
    // The keyboard comes to it where it stands: after the reference file's button.
    auto *button = m_window->findChild<QToolButton *>(u"btnSollDatei"_s);
    QVERIFY(button);
    // The button and the check box must be on the page in view, since Tab passes over hidden
    // widgets.
    QTest::mouseClick(item("actProjekteinstellungen"), Qt::LeftButton);
    m_window->activateWindow();
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Tab);
    // The order of the Tab key is part of the behaviour checked here: inserting another widget
    // that takes the focus between the two fails this line.
    QCOMPARE(QApplication::focusWidget(), box);

    box->click();
    QVERIFY(m_project->RemoveStaleFiles);
    QVERIFY(m_project->ProjectModified);
    const QString copy = dir.filePath(u"an.prj"_s);
    FileDialog::setNextFileName(copy);
    QTest::mouseClick(item("actProjektSpeichern"), Qt::LeftButton);
    QVERIFY(readAll(copy).contains("RemoveStaleFiles=1\r\n"));

    // Another project turns it off in the window, the saved one back on.
    FileDialog::setNextFileName(path);
    QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QVERIFY(!m_project->RemoveStaleFiles);
    FileDialog::setNextFileName(copy);
    QTest::mouseClick(item("actProjektLaden"), Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(m_project->RemoveStaleFiles);
}

void TestMainWindow::choosersStartBesideTheProject()
{
    auto *open = m_window->findChild<QFileDialog *>(u"dlgOpenProject"_s);
    auto *save = m_window->findChild<QFileDialog *>(u"dlgSaveProject"_s);
    auto *reference = m_window->findChild<QFileDialog *>(u"dlgSollDatei"_s);
    // Queues the answer and then opens the chooser, either from the button beside the reference
    // field or from a task item. An empty answer cancels the chooser, which still leaves its
    // starting folder to be read from the dialog.
    const auto choose = [&](const char *action, const QString &answer) {
        FileDialog::setNextFileName(answer);
        if (qstrcmp(action, "btnSollDatei") == 0)
            QTest::mouseClick(m_window->findChild<QToolButton *>(u"btnSollDatei"_s),
                              Qt::LeftButton);
        else
            QTest::mouseClick(item(action), Qt::LeftButton);
    };

    // No project is open and no chooser has been used yet, so the home directory is what remains.
    choose("actProjektLaden", QString());
    QCOMPARE(open->directory().absolutePath(), QDir::homePath());

    QTemporaryDir chosen;
    // Choosing a reference file does not open a project. The save dialog therefore starts in the
    // folder where this choice was made.
    choose("btnSollDatei", chosen.filePath(u"soll.exe"_s));
    choose("actProjektSpeichern", QString());
    QCOMPARE(save->directory().absolutePath(), chosen.path());

    QTemporaryDir projects;
    const QString path = writeProject(projects, u"projekt.prj"_s);
    // Once a project is open its folder comes first for all three choosers. The reference chooser
    // was last left in another folder, so it shows that the project's folder wins.
    choose("actProjektLaden", path);
    choose("btnSollDatei", QString());
    QCOMPARE(reference->directory().absolutePath(), projects.path());
    choose("actProjektSpeichern", QString());
    QCOMPARE(save->directory().absolutePath(), projects.path());
    choose("actProjektLaden", QString());
    QCOMPARE(open->directory().absolutePath(), projects.path());
}

void TestMainWindow::constantsRowsRefreshEachTime()
{
    auto *list = m_window->findChild<QTreeWidget *>(u"listViewConstants"_s);
    // The rows are made when the page is opened and not at the start, so the list is still empty
    // here.
    QCOMPARE(list->topLevelItemCount(), 0);
    QTest::mouseClick(item("actKonstanten"), Qt::LeftButton);
    const QStringList builtIns = {u"{%SELF%}"_s,         u"{%TEMP%}"_s,    u"{%DATE%}"_s,
                                  u"{%TIME%}"_s,         u"{%COMSPEC%}"_s, u"{%SOLLVERSION%}"_s,
                                  u"{%INNOSETUPPATH%}"_s};
    QCOMPARE(list->topLevelItemCount(), 7);
    for (int row = 0; row < 7; ++row)
        QCOMPARE(list->topLevelItem(row)->text(0), builtIns.at(row));
    QCOMPARE(list->topLevelItem(0)->text(1), QCoreApplication::applicationDirPath());
    QCOMPARE(list->headerItem()->text(0), u"Variable"_s);
    QCOMPARE(list->headerItem()->text(1), u"Aktueller Wert"_s);
    QCOMPARE(list->columnWidth(0), 150);

    // The blanks around the path and the constant inside it are there to be resolved: the list has
    // to show the trimmed path with {%SELF%} replaced. The name "main" appears as {MAIN}, after
    // the seven built-in constants.
    QVERIFY(m_project->tblDirs.InsertRow({u"main"_s, u" {%SELF%}/aus "_s}));
    QTest::mouseClick(item("actKonstanten"), Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 8);
    QCOMPARE(list->topLevelItem(7)->text(0), u"{MAIN}"_s);
    QCOMPARE(list->topLevelItem(7)->text(1), QCoreApplication::applicationDirPath() + u"/aus"_s);
}

void TestMainWindow::deployFromTaskPane_data()
{
    QTest::addColumn<bool>("sourcePresent");
    QTest::addColumn<QString>("closingBox");
    QTest::newRow("erfolgreich") << true << u"Kopieren war erfolgreich"_s;
    QTest::newRow("Quelle fehlt") << false << u"Fehler beim Kopieren"_s;
}

void TestMainWindow::deployFromTaskPane()
{
    QFETCH(bool, sourcePresent);
    QFETCH(QString, closingBox);
    QTemporaryDir dir;
    const QString path = writeProject(dir, u"projekt.prj"_s);
    QVERIFY(LoadProject(*m_project, path));
    // The source is removed only after loading, so the load succeeds and the failure belongs to
    // the deploy itself.
    if (!sourcePresent)
        QVERIFY(QFile::remove(dir.filePath(u"quelle/app.txt"_s)));

    // Every box of the run is answered; the closing one comes last.
    for (int i = 0; i < 5; ++i)
        MessageBox::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(item("actKopiervorgangStarten"), Qt::LeftButton);
    const QStringList boxes = answeredTexts();
    // How many boxes a failing run shows is not fixed here, so more answers are queued than
    // needed. The rest must be dropped, or cleanup() would report them.
    MessageBox::discardNextAnswers();
    QVERIFY(!boxes.isEmpty());
    QCOMPARE(boxes.last(), closingBox);
    // A successful run shows the closing box and nothing else. A failing one shows at least one
    // more before it.
    QCOMPARE(boxes.size() == 1, sourcePresent);
    QCOMPARE(QFile::exists(dir.filePath(u"ziel/app.txt"_s)), sourcePresent);
    QCOMPARE(visiblePages(), QStringList{u"statusPage"_s});
    // Whatever the outcome, the run must leave the busy state: the task pane can be used again and
    // the cancel group is gone.
    QVERIFY(m_window->taskPane->isEnabled());
    QVERIFY(!m_window->statusPage->grpCancel->isVisible());
    const QString report = m_window->statusPage->memoStatus->toPlainText();
    QVERIFY2(report.startsWith(u"Starte deploy..."_s), qPrintable(report));
    QCOMPARE(report.endsWith(u"Deploy erfolgreich beendet"_s), sourcePresent);
}

void TestMainWindow::incompleteLoadDeploysOnlyAfterSave()
{
    QTemporaryDir dir;
    const QString path = writeProject(dir, u"projekt.prj"_s, {u"eins;/bin/true;;;"_s});
    // The load returns true although the post-copy row is refused, because "eins" is not a whole
    // number. What was left out is remembered, and that is what blocks the deploy below.
    QVERIFY(LoadProject(*m_project, path));

    MessageBox::setNextAnswer(QMessageBox::Ok);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(item("actKopiervorgangStarten"), Qt::LeftButton);
    QCOMPARE(answeredTexts(),
             (QStringList{u"Das Projekt wurde nicht vollständig geladen. Vor dem Kopieren muss "
                          "die Projektdatei korrigiert und neu geladen oder das Projekt "
                          "gespeichert werden."_s,
                          u"Fehler beim Kopieren"_s}));
    // The refusal comes before any work: not even the destination folder has been created.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"ziel"_s)));
    const QString report = m_window->statusPage->memoStatus->toPlainText();
    QVERIFY2(report.contains(u"[PostRuns] 0: \"eins\" ist keine ganze Zahl"_s), qPrintable(report));
    QVERIFY(m_window->taskPane->isEnabled());

    // Saved as it now stands, the project is whole.
    QVERIFY(SaveProject(*m_project, path));
    MessageBox::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(item("actKopiervorgangStarten"), Qt::LeftButton);
    // The refused row is not in the saved file, since the project never took it over. The deploy
    // then runs with what is left, and the closing box is the only one.
    QCOMPARE(answeredTexts(), QStringList{u"Kopieren war erfolgreich"_s});
    QVERIFY(QFile::exists(dir.filePath(u"ziel/app.txt"_s)));
}

void TestMainWindow::closingDuringDeployCancelsIt()
{
    QTemporaryDir dir;
    // "exec" makes sleep take the place of the shell, so that the process being stopped is the one
    // that waits. Its output is captured, which is how "läuft" reaches the status report and tells
    // the timer that the program is running.
    const QString path = writeProject(
        dir, u"projekt.prj"_s, {u"1;/bin/sh;-c \"echo läuft && exec sleep 60\";;CaptureOutput "_s});
    QVERIFY(LoadProject(*m_project, path));
    // The click that starts the deploy returns only when the run is over. The window is therefore
    // closed from a timer that fires while the run processes its events.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (m_window->statusPage->memoStatus->toPlainText().contains(u"läuft"_s)) {
            closer.stop();
            m_window->close();
        }
    });
    closer.start();
    QTest::mouseClick(item("actKopiervorgangStarten"), Qt::LeftButton);

    // The window closed without a question (nothing changed), the capture
    // stopped the program, and no box waits for a user who has left.
    QVERIFY(!closer.isActive());
    QVERIFY(!m_window->isVisible());
    QVERIFY(TheRunState().cancelRequested);
    QVERIFY(MessageBox::takeAnswered().isEmpty());
    const QString report = m_window->statusPage->memoStatus->toPlainText();
    QVERIFY2(report.contains(u"Rückgabewert: "_s), qPrintable(report));
    QVERIFY(report.endsWith(u"Deploy mit Fehlern beendet oder vorzeitig abgebrochen."_s));
}

void TestMainWindow::statusReportKeepsEveryLine()
{
    m_window->showPage(Page::Status);
    SetBusy(true);
    constexpr int lines = 20000;
    for (int i = 0; i < lines; ++i) {
        AddStatusLine(QString::number(i));
        // Events are processed after every line, as in a long run, so that the view takes the
        // lines in many small portions and not all at once.
        ProcessPendingEvents();
    }
    // A box shows everything written before it: the report at its end.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    ShowOkBox(u"Halt"_s);
    StatusReportView *memo = m_window->statusPage->memoStatus;
    QScrollBar *bar = memo->verticalScrollBar();
    QCOMPARE(memo->lineCount(), lines);
    // The first two lines, the middle one and the last are sampled, which would show lines lost or
    // shifted at either end.
    for (int i : {0, 1, lines / 2, lines - 1})
        QCOMPARE(memo->line(i), QString::number(i));
    QCOMPARE(bar->value(), bar->maximum());
    // The scroll bar counts in lines: its maximum is the first line of the last screenful, so
    // adding one page gives the number of all lines.
    QCOMPARE(bar->maximum() + bar->pageStep(), lines);

    // Lines written while idle reach the picture without an event poll, and
    // emptying drops them all.
    AddStatusLine(u"nachher"_s);
    QTRY_COMPARE(bar->maximum() + bar->pageStep(), lines + 1);
    QCOMPARE(bar->value(), bar->maximum());
    AddStatusLine(u"verworfen"_s);
    ClearStatus();
    AddStatusLine(u"neu"_s);
    // One line was written just before the clearing and one just after it. Only the second may be
    // left, so clearing also has to drop a line that the view has not shown yet.
    SetBusy(false);
    QCOMPARE(memo->toPlainText(), u"neu"_s);
    MessageBox::takeAnswered();
}

void TestMainWindow::autoRunAsProcess()
{
    QTemporaryDir dir;
    const QString path = writeProject(dir, u"projekt ü.prj"_s);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child process gets a platform plugin that needs no display, so the run does not depend
    // on a desktop session.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    // The path is relative to the working directory set above and contains a blank and an umlaut.
    // The switches are in lower case here and in upper case in the other tests; both must work.
    program.start(QStringLiteral(ZIELWERK_GUI), {u"/p:projekt ü.prj"_s, u"/auto"_s});
    // A box would wait for a user who is not there, and the run never ends.
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // The exit code alone would not prove a copy, so the destination file is checked as well.
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFile::exists(dir.filePath(u"ziel/app.txt"_s)));
}

void TestMainWindow::autoRunFailingInProcess()
{
    // The program builds its own window, so the one from init() is dropped first. The other tests
    // that call RunWindowProgram() do the same.
    m_window.reset();
    QTemporaryDir dir;
    const QString path = writeProject(dir, u"projekt.prj"_s);
    QVERIFY(QFile::remove(dir.filePath(u"quelle/app.txt"_s)));
    for (int i = 0; i < 5; ++i)
        MessageBox::setNextAnswer(QMessageBox::Ok);
    // A failed unattended run returns 1 to its caller. The answers queued above keep its boxes
    // from waiting for a user.
    QCOMPARE(RunWindowProgram({u"/P:"_s + path, u"/AUTO"_s}), 1);
    QStringList boxes = answeredTexts();
    MessageBox::discardNextAnswers();
    QVERIFY(!boxes.isEmpty());
    // Unattended, the start action's closing box is not shown; the faults are.
    QVERIFY(!boxes.contains(u"Fehler beim Kopieren"_s));
    QVERIFY(!boxes.contains(u"Kopieren war erfolgreich"_s));

    // No project at all fails as well.
    for (int i = 0; i < 5; ++i)
        MessageBox::setNextAnswer(QMessageBox::Ok);
    // A project file that does not exist must also end with 1 and with a box that says so, not
    // with an empty deploy that counts as success.
    QCOMPARE(RunWindowProgram({u"/P:"_s + dir.filePath(u"fehlt.prj"_s), u"/AUTO"_s}), 1);
    QVERIFY(!answeredTexts().isEmpty());
    MessageBox::discardNextAnswers();
}

// A project given on the command line tells its faults once the window shows.
void TestMainWindow::commandLineLoadFaultsShown()
{
    m_window.reset();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"fehler.prj"_s);
    QVERIFY(writeFixture(path, "[PostRuns]\r\n0=eins;/bin/true;;;\r\n[DestDirs]\r\n0=main;/z\r\n"));
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    // The data directory is moved into the temporary folder for this run, so nothing is written to
    // the user's own. The guard puts the old value back even if a check fails.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(u"daten"_s)));
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previousDataHome); });
    MessageBox::setNextAnswer(QMessageBox::Ok);
    // Closes the window once the event loop runs.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&closer] {
        // A loop level of 0 means that no event loop is running yet and the timer fired from mere
        // event processing. The window is closed only once the program's own loop runs, which then
        // ends.
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        closer.stop();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MainWindow *>(widget))
                widget->close();
        }
    });
    closer.start();
    // Faults in the project file do not count as a failed start: the window opens, the box is
    // shown and the program returns 0.
    QCOMPARE(RunWindowProgram({u"/P:"_s + path}), 0);
    QCOMPARE(answeredTexts(),
             QStringList{u"Das Projekt wurde nicht vollständig geladen:\n\n"
                         "Projektdatei \"%1\", [PostRuns] 0: \"eins\" ist keine "
                         "ganze Zahl, der Vorgang wurde nicht übernommen."_s.arg(path)});
}

void TestMainWindow::commandLineLoadsBeforeShow_data()
{
    // An empty marker means that the path is handed over bare. The folder "automation" is chosen
    // because the whole path then contains "/auto", which must not be taken for the switch.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("marker");    // before the path
    QTest::addColumn<bool>("listWritable"); // the desktop's recently used files
    QTest::newRow("Projekt") << u"projekt.prj"_s << u"/P:"_s << true;
    // The path is a path: no unattended deploy starts.
    QTest::newRow("Ordner mit /AUTO im Namen") << u"automation/projekt.prj"_s << u"/P:"_s << true;
    // As a launcher hands over a double-clicked file.
    QTest::newRow("ohne /P:") << u"projekt.prj"_s << QString() << true;
    QTest::newRow("ohne /P:, Ordner mit /AUTO im Namen")
        << u"automation/projekt.prj"_s << QString() << true;
    QTest::newRow("ohne /P:, Liste nicht zu schreiben") << u"projekt.prj"_s << QString() << false;
}

void TestMainWindow::commandLineLoadsBeforeShow()
{
    QFETCH(QString, name);
    QFETCH(QString, marker);
    QFETCH(bool, listWritable);
    m_window.reset();
    QTemporaryDir dir;
    const QString path = writeProject(dir, name);
    // Below a file, where no directory can be made.
    QVERIFY(writeFixture(dir.filePath(u"datei"_s), "x"));
    // The unwritable case points below a regular file, so creating the directory fails with "Not a
    // directory". That holds for any user, also for one whom file permissions would not stop.
    const QString dataHome = dir.filePath(listWritable ? u"daten"_s : u"datei/daten"_s);
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previousDataHome); });
    QStringList seen;
    QString report;
    // Looks once the event loop runs, after the window has shown itself.
    QTimer looker;
    looker.setInterval(10);
    connect(&looker, &QTimer::timeout, this, [&] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        looker.stop();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<MainWindow *>(widget);
            if (!window || !window->isVisible())
                continue;
            // The list begins with the title, the path shown in the field and "1" for the visible
            // project page; these three are compared by position below. The titles of the dialogs
            // follow and are only searched for.
            seen << shownTitle(*window)
                 << window->findChild<QLineEdit *>(u"edProjektDatei"_s)->text()
                 << QString::number(window->projektPage->isVisible())
                 << QString::number(window->findChildren<QDialog *>().size());
            for (QDialog *dialog : window->findChildren<QDialog *>())
                seen << dialog->windowTitle();
            report = window->statusPage->memoStatus->toPlainText();
            // Closing the window ends the program's event loop, so that RunWindowProgram()
            // returns. The report is read before that, while the window still exists.
            window->close();
        }
    });
    looker.start();
    QCOMPARE(RunWindowProgram({marker + path}), 0);
    const QString title = u"Zielwerk - Version " ZIELWERK_VERSION ""_s;
    QCOMPARE(seen.mid(0, 3), QStringList({title + u" - "_s + path, path, u"1"_s}));
    QVERIFY(seen.contains(title + u" - Dateieinstellungen"_s));
    QVERIFY(seen.contains(title + u" - Verzeichnisbestätigung"_s));
    QVERIFY(seen.contains(title + u" - Vorgangseinstellungen"_s));
    // No destination folder means that no deploy was started by the path, in the rows with
    // "automation" as well.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"ziel"_s)));
    // Only a file handed over bare is the desktop's business.
    const QByteArray recent = readAll(dataHome + u"/recently-used.xbel"_s);
    // The entry is expected only when the path came without a marker and the list could be
    // written. With "/P:" the program must not touch the list, even though it could.
    QCOMPARE(recent.contains(QUrl::fromLocalFile(path).toEncoded()),
             marker.isEmpty() && listWritable);
    const QString unwritten = u"Die Liste der zuletzt benutzten Dateien des Desktops konnte "
                              "nicht ergänzt werden: das Verzeichnis \"%1\" kann nicht angelegt "
                              "werden: Not a directory"_s.arg(dataHome);
    // The failure to write the list is only a line in the status report. The project is loaded and
    // shown as in the other rows, and the program still returns 0.
    QCOMPARE(report.contains(unwritten), !listWritable);
}

// The user closes the window while a started deploy runs a captured program:
// the program is stopped and the event loop ends the process.
void TestMainWindow::closingDuringInteractiveDeployEndsProgram()
{
    m_window.reset();
    QTemporaryDir dir;
    const QString path = writeProject(
        dir, u"projekt.prj"_s, {u"1;/bin/sh;-c \"echo läuft && exec sleep 60\";;CaptureOutput "_s});
    MainWindow *window = nullptr;
    QTimer driver;
    driver.setInterval(10);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        // The program creates the window, so it is looked for at each timeout until it exists. The
        // first one found is kept.
        for (QWidget *widget : QApplication::topLevelWidgets())
            window = window ? window : qobject_cast<MainWindow *>(widget);
        if (!window)
            return;
        if (!window->isBusy()) {
            // The click is posted and not made here, because it returns only when the deploy is
            // over and would hold this handler for the whole run. The later timeouts are needed to
            // see the output and close the window.
            QTimer::singleShot(0, window->findChild<TaskItem *>(u"actKopiervorgangStarten"_s),
                               &TaskItem::click);
        } else if (window->statusPage->memoStatus->toPlainText().contains(u"läuft"_s)) {
            driver.stop();
            window->close();
        }
    });
    driver.start();
    // Returns only if the program being captured has been stopped and the loop has ended. A user
    // who closes the window gets 0, although the deploy was cancelled.
    QCOMPARE(RunWindowProgram({u"/P:"_s + path}), 0);
    QVERIFY(!driver.isActive());
    QVERIFY(TheRunState().cancelRequested);
    QVERIFY(MessageBox::takeAnswered().isEmpty());
}

// Creates the application object and runs the test functions one after another. The include after
// it brings in the code generated for the class, which a class with Q_OBJECT declared in a source
// file needs.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
