// The running zielwerk under a virtual X server of the test's own with a
// window manager (openbox), driven with xdotool as a user's mouse and
// keyboard would. Real drags from a second program: files and a directory
// onto the file list, directories onto the destination grid; then a new
// destination typed with the keyboard only, and the close question answered.
// Checks what arrived (the project saved with Ctrl+S), that the source was
// told "copy" although it proposed a move, that the drop had ended for the
// source while the directory dialog was still open, and that the first start
// at double scale fits the screen, title bar included, and is kept. The
// load dialog is the desktop's own (GTK's) where the platform theme has one.
// Then saving as desktop programs do: Ctrl+S into the project's file, the
// title's mark of unsaved changes, "Speichern" in the close question; and the
// order of the file list saved by the window, as zielwerk-cli deploys it.
// Then a project opened as a desktop opens it, through the desktop entry.
// Last, the file list and the grids by keyboard, a double click on the
// post-copy grid, and every dialog and box at double scale.
#include "CliRun.h"
#include "EditingFixtures.h"
#include "ProjectText.h"
#include "TestFiles.h"
#include "core/project/Project.h"
#include "core/project/ProjectFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

// Everything the test starts dies with it, also when the test is killed.
void dieWithParent(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

constexpr int longWait = 30000;
const QSize screenSize(1280, 900);

} // namespace

class TestRealDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void dropsOnFileListAndGrid();
    void firstStartFitsTheScreen();
    void saveKeysAndCloseQuestion();
    void savedOrderIsTheDeployOrder();
    void desktopFileChooser_data();
    void desktopFileChooser();
    void openedThroughDesktopEntry();
    void fileListAndGridsByKeyboard();
    void postRunDoubleClickLeavesNoEditor();
    void dialogsFitAtDoubleScale();

private:
    QString xdotool(const QStringList &arguments);
    std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments);
    // Presses on the drag source, moves in steps onto (x, y) and releases.
    void dragTo(int x, int y);
    bool windowShown(const QString &namePattern);
    // Presses keys (xdotool names) in the window that has a name matching
    // namePattern, once it shows.
    void keys(const QString &namePattern, const QStringList &names);
    // The page of destinations and files (Alt+D) in the main window once it
    // shows; the window's client area as the window manager placed it.
    QRect showDirsFilesPage();
    // In the grid of destinations (Alt+R): a new row typed in and stored.
    void typeDestination(const QString &name, const QString &directory);
    // Ctrl+Q in the window named by namePattern, the close question answered
    // with key; the program must end with exit code 0.
    void closeAnswering(const QString &namePattern, const QString &key, QProcess &zielwerk);
    // Ctrl+Shift+S, the name typed into the save dialog beside the project;
    // returns once path is written and the dialog gone.
    void saveThroughDialog(const QString &name, const QString &path);
    // The window's client area, and with the frame the window manager gave
    // it, in screen pixels.
    QRect geometry(const QString &window);
    QRect frame(const QString &window);
    // Waits for a window other than the main one to be active, and checks
    // that its frame lies within the screen.
    void activeFitsTheScreen(const QString &mainWindow);
    // The window titled title, once it shows: it fits the screen, and Escape
    // closes it.
    void fitsAndCloses(const QString &mainWindow, const QString &title);
    // A click that selects a row where the page shows the post-copy grid,
    // then a double click there, as a user's, on a grid full of rows.
    void doubleClickPostRuns(const QString &window);
    // The main window, once it shows; none after half a minute.
    QString mainWindow();
    // Types text into the control with the focus and stores the grid's row.
    void typeAndStore(const QString &text);
    // Saves the project through the task pane's item (Alt+S) beside the one
    // loaded from dir, closes the window and loads what it saved.
    void saveCloseAndLoad(QProcess &zielwerk, const QTemporaryDir &dir, Project &result);
    // Collects what process writes into said until said holds word; false
    // when it does not come in time.
    static bool hears(QProcess &process, QByteArray &said, const char *word);

    QProcess m_xvfb;
    QProcess m_openbox;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    // Settings of the program, fresh for each test: its first start.
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestRealDrag::initTestCase()
{
    for (const char *tool : {"Xvfb", "xdotool", "openbox", "xprop"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 qPrintable(QLatin1String(tool) + u" is missing: tools/setup installs it"_s));
    // Xvfb picks a free display itself and writes its number once it listens.
    dieWithParent(m_xvfb);
    const QString size = u"%1x%2x24"_s.arg(screenSize.width()).arg(screenSize.height());
    m_xvfb.start(u"Xvfb"_s,
                 {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, size, u"-nolisten"_s, u"tcp"_s});
    QByteArray display;
    QTRY_VERIFY_WITH_TIMEOUT((display += m_xvfb.readAllStandardOutput()).endsWith('\n'), longWait);
    m_environment.insert(u"DISPLAY"_s, u':' + QString::fromLatin1(display.trimmed()));
    m_environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);

    // The window manager frames, places and focuses the windows as on a
    // desktop; it is ready once it has published its desktops.
    m_openbox.setProcessEnvironment(m_environment);
    dieWithParent(m_openbox);
    m_openbox.start(u"openbox"_s, {u"--sm-disable"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!xdotool({u"get_num_desktops"_s}).isEmpty(), longWait);
}

void TestRealDrag::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    m_environment.insert(u"XDG_CONFIG_HOME"_s, m_config->path());
}

void TestRealDrag::cleanupTestCase()
{
    for (QProcess *process : {&m_openbox, &m_xvfb}) {
        process->kill();
        process->waitForFinished();
    }
}

// A window that goes while xdotool walks the windows (the drag source quits
// after its drop) makes it fail with an X error; the walk is then repeated.
QString TestRealDrag::xdotool(const QStringList &arguments)
{
    for (int attempt = 0;; ++attempt) {
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        dieWithParent(tool);
        tool.start(u"xdotool"_s, arguments);
        if (!tool.waitForFinished(longWait)) {
            tool.kill();
            tool.waitForFinished();
        }
        const QByteArray errors = tool.readAllStandardError();
        if (attempt < 5 && (errors.contains("BadWindow") || errors.contains("X Error")))
            continue;
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
}

std::unique_ptr<QProcess> TestRealDrag::start(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    dieWithParent(*process);
    process->start(program, arguments);
    return process;
}

void TestRealDrag::dragTo(int x, int y)
{
    // The middle of the drag source's window, wherever the window manager
    // placed it.
    const QString source =
        xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^Ziehquelle$"_s});
    const QPoint from = geometry(source).center();
    xdotool({u"mousemove"_s, QString::number(from.x()), QString::number(from.y()), u"sleep"_s,
             u"0.2"_s, u"mousedown"_s, u"1"_s, u"sleep"_s, u"0.2"_s});
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step) {
        xdotool({u"mousemove"_s, QString::number(from.x() + (x - from.x()) * step / steps),
                 QString::number(from.y() + (y - from.y()) * step / steps)});
        QTest::qWait(60);
    }
    QTest::qWait(300);
    xdotool({u"mouseup"_s, u"1"_s});
}

bool TestRealDrag::windowShown(const QString &namePattern)
{
    return !xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, namePattern}).isEmpty();
}

void TestRealDrag::keys(const QString &namePattern, const QStringList &names)
{
    const QDeadlineTimer deadline(longWait);
    QString window;
    while ((window = xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, namePattern})
                         .section(u'\n', 0, 0))
               .isEmpty()) {
        QVERIFY2(!deadline.hasExpired(), qPrintable(namePattern + u" did not show"_s));
        QTest::qWait(50);
    }
    xdotool(QStringList{u"windowactivate"_s, u"--sync"_s, window, u"key"_s, u"--clearmodifiers"_s,
                        u"--delay"_s, u"60"_s} +
            names);
}

QRect TestRealDrag::geometry(const QString &window)
{
    QMap<QString, int> values;
    for (const QString &line : xdotool({u"getwindowgeometry"_s, u"--shell"_s, window}).split(u'\n'))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return {values[u"X"_s], values[u"Y"_s], values[u"WIDTH"_s], values[u"HEIGHT"_s]};
}

QRect TestRealDrag::frame(const QString &window)
{
    const QRect client = geometry(window);
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    QProcess xprop;
    xprop.setProcessEnvironment(m_environment);
    xprop.start(u"xprop"_s, {u"-id"_s, window, u"_NET_FRAME_EXTENTS"_s});
    xprop.waitForFinished(longWait);
    const QStringList extents =
        QString::fromLatin1(xprop.readAllStandardOutput()).section(u'=', 1).split(u',');
    if (extents.size() != 4)
        return {};
    const int left = extents.at(0).trimmed().toInt();
    const int right = extents.at(1).trimmed().toInt();
    const int top = extents.at(2).trimmed().toInt();
    const int bottom = extents.at(3).trimmed().toInt();
    return client.adjusted(-left, -top, right, bottom);
}

QRect TestRealDrag::showDirsFilesPage()
{
    const QString window =
        xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^Zielwerk - "_s});
    if (window.isEmpty())
        return {};
    keys(u"^Zielwerk - "_s, {u"alt+d"_s});
    // Placed by the window manager and checked by the window itself.
    QTest::qWait(1000);
    return geometry(window);
}

// Insert opens a new row in its first cell, Tab goes to its directory,
// Ctrl+Return stores it.
void TestRealDrag::typeDestination(const QString &name, const QString &directory)
{
    keys(u"^Zielwerk - "_s, {u"alt+r"_s, u"Insert"_s});
    QTest::qWait(300);
    xdotool({u"type"_s, u"--delay"_s, u"30"_s, name});
    xdotool({u"key"_s, u"Tab"_s});
    xdotool({u"type"_s, u"--delay"_s, u"30"_s, directory});
    xdotool({u"key"_s, u"ctrl+Return"_s});
}

void TestRealDrag::closeAnswering(const QString &namePattern, const QString &key,
                                  QProcess &zielwerk)
{
    keys(namePattern, {u"ctrl+q"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"^Sicherheitsabfrage$"_s), longWait);
    keys(u"^Sicherheitsabfrage$"_s, {key});
    QVERIFY(zielwerk.waitForFinished(longWait));
    QCOMPARE(zielwerk.exitCode(), 0);
}

void TestRealDrag::saveThroughDialog(const QString &name, const QString &path)
{
    keys(u"^Zielwerk - "_s, {u"ctrl+shift+s"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"^Projekt speichern$"_s), longWait);
    QTest::qWait(500);
    xdotool({u"type"_s, u"--delay"_s, u"30"_s, name});
    xdotool({u"key"_s, u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"^Projekt speichern$"_s), longWait);
}

bool TestRealDrag::hears(QProcess &process, QByteArray &said, const char *word)
{
    const QDeadlineTimer deadline(longWait);
    while (!(said += process.readAllStandardOutput()).contains(word)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

void TestRealDrag::dropsOnFileListAndGrid()
{
    QTemporaryDir dir;
    const QString single = dir.filePath(u"einzeln.txt"_s);
    QVERIFY(writeFixture(single, "e"));
    QVERIFY(writeFixture(dir.filePath(u"App/a.txt"_s), "a"));
    QVERIFY(writeFixture(dir.filePath(u"App/sub/b.txt"_s), "b"));
    for (const char *name : {"D1", "D2"})
        QVERIFY(QDir().mkpath(dir.filePath(QLatin1String(name))));
    const QString project = dir.filePath(u"projekt.prj"_s);
    QVERIFY(writeFixture(project, projectText(dir.filePath(u"ziel"_s))));

    const auto zielwerk = start(QStringLiteral(ZIELWERK_GUI), {u"/P:"_s + project});
    const QRect placed = showDirsFilesPage();
    QVERIFY2(!placed.isEmpty(), "the main window did not show");
    // The page right of the task pane: the grid of destinations in the
    // group at its top, the file list filling its lower part.
    const int pageX = placed.x() + 190 + (placed.width() - 190) / 2;
    const QPoint grid(pageX, placed.y() + 100);
    const QPoint files(pageX, placed.bottom() - 120);

    // A file and a directory onto the file list: the directory dialog opens
    // after the drop has ended for the source.
    auto source = start(QStringLiteral(DRAG_SOURCE), {single, dir.filePath(u"App"_s)});
    QByteArray told;
    QVERIFY2(hears(*source, told, "ready"), told.constData());
    dragTo(files.x(), files.y());
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"Verzeichnisbestätigung$"_s), longWait);
    QVERIFY2(hears(*source, told, "finished"), "the source still waits for the drop to end");
    QVERIFY(windowShown(u"Verzeichnisbestätigung$"_s));
    QVERIFY2(told.contains("exec copy"), told.constData());
    keys(u"Verzeichnisbestätigung$"_s, {u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"Verzeichnisbestätigung$"_s), longWait);
    // It quits half a second after the drop ended, maybe already.
    QVERIFY(source->state() == QProcess::NotRunning || source->waitForFinished(longWait));

    // Two directories and a file onto the grid: the directories become
    // destinations, the file is left out.
    source =
        start(QStringLiteral(DRAG_SOURCE), {dir.filePath(u"D1"_s), single, dir.filePath(u"D2"_s)});
    told.clear();
    QVERIFY2(hears(*source, told, "ready"), told.constData());
    dragTo(grid.x(), grid.y());
    QVERIFY2(hears(*source, told, "finished"), told.constData());
    QVERIFY2(told.contains("exec copy"), told.constData());

    // A destination typed with the keyboard only.
    const QString typed = dir.filePath(u"getippt"_s);
    typeDestination(u"zweit"_s, typed);

    // Closing asks; Enter keeps the window (Nein is the default).
    keys(u"^Zielwerk - "_s, {u"ctrl+q"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"^Sicherheitsabfrage$"_s), longWait);
    keys(u"^Sicherheitsabfrage$"_s, {u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"^Sicherheitsabfrage$"_s), longWait);
    QVERIFY(zielwerk->state() == QProcess::Running);

    // Saved beside the project (where the chooser starts).
    const QString saved = dir.filePath(u"ergebnis.prj"_s);
    saveThroughDialog(u"ergebnis.prj"_s, saved);

    // A row deleted after saving changes the project again: the question,
    // answered Ja with its letter, closes the window.
    keys(u"^Zielwerk - "_s, {u"alt+r"_s, u"Delete"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"^Bestätigen$"_s), longWait);
    keys(u"^Bestätigen$"_s, {u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"^Bestätigen$"_s), longWait);
    closeAnswering(u"^Zielwerk - "_s, u"alt+j"_s, *zielwerk);

    Project result;
    QVERIFY(LoadProject(result, saved));
    QStringList rows;
    for (int row = 1; row <= result.tblFiles.RowCount(); ++row)
        rows << result.tblFiles.CellText(row, FilesCol::datei).mid(dir.path().size()) + u' ' +
                    result.tblFiles.CellText(row, FilesCol::ziel);
    rows.sort();
    QCOMPARE(rows, QStringList({u"/App/a.txt {main}/App"_s, u"/App/sub/b.txt {main}/App/sub"_s,
                                u"/einzeln.txt {main}"_s}));
    QStringList destinations;
    for (int row = 1; row <= result.tblDirs.RowCount(); ++row)
        destinations << result.tblDirs.CellText(row, DirsCol::verzeichnis);
    destinations.sort();
    QCOMPARE(destinations, QStringList({dir.filePath(u"D1"_s), dir.filePath(u"D2"_s), typed,
                                        dir.filePath(u"ziel"_s)}));
    QVERIFY(tableColumn(result.tblDirs, DirsCol::name).contains(u"zweit"_s));
}

// With every length doubled (QT_SCALE_FACTOR=2) the usual size would not fit
// the screen: the first start fits it, frame and title bar included, and
// the second start opens where the first one was left.
void TestRealDrag::firstStartFitsTheScreen()
{
    QProcessEnvironment doubled = m_environment;
    doubled.insert(u"QT_SCALE_FACTOR"_s, u"2"_s);
    QRect frames[2];
    for (QRect &seen : frames) {
        auto zielwerk = std::make_unique<QProcess>();
        zielwerk->setProcessEnvironment(doubled);
        dieWithParent(*zielwerk);
        zielwerk->start(QStringLiteral(ZIELWERK_GUI), {});
        const QString window =
            xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^Zielwerk - "_s});
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        // The window checks its frame once more half a second after showing.
        QTest::qWait(1500);
        seen = frame(window);
        QVERIFY2(!seen.isEmpty(), "the window manager gave no frame extents");
        QVERIFY2(QRect(QPoint(), screenSize).contains(seen),
                 qPrintable(u"frame %1,%2 %3x%4"_s.arg(seen.x())
                                .arg(seen.y())
                                .arg(seen.width())
                                .arg(seen.height())));
        // Not shrunk beyond need: at least nine tenths of the screen's width.
        QVERIFY(seen.width() >= screenSize.width() * 9 / 10);
        keys(u"^Zielwerk - "_s, {u"ctrl+q"_s});
        QVERIFY(zielwerk->waitForFinished(longWait));
        QCOMPARE(zielwerk->exitCode(), 0);
    }
    // Kept to the pixel but for the rounding of a doubled length.
    QCOMPARE(frames[1].size(), frames[0].size());
    QVERIFY((frames[1].topLeft() - frames[0].topLeft()).manhattanLength() <= 2);
}

// A destination typed in marks the title; Ctrl+S writes the project's file
// with no dialog and no question and takes the mark away; after another
// change, "Speichern" (Alt+S) in the close question saves and closes.
void TestRealDrag::saveKeysAndCloseQuestion()
{
    QTemporaryDir dir;
    const QString project = dir.filePath(u"projekt.prj"_s);
    QVERIFY(writeFixture(project, projectText(dir.filePath(u"ziel"_s))));
    const QString caption =
        u"^Zielwerk - Version " ZIELWERK_VERSION " - "_s + QRegularExpression::escape(project);
    const QString clean = caption + u'$';
    const QString marked = caption + u"\\*$"_s;
    const auto zielwerk = start(QStringLiteral(ZIELWERK_GUI), {u"/P:"_s + project});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(clean), longWait);

    const QString typed = dir.filePath(u"neu"_s);
    QVERIFY(!showDirsFilesPage().isEmpty());
    typeDestination(u"neu"_s, typed);
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(marked), longWait);

    keys(marked, {u"ctrl+s"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(clean), longWait);
    const QByteArray saved = readAll(project);
    QVERIFY2(saved.contains((u"neu;"_s + typed).toUtf8()), saved.constData());
    QVERIFY(!windowShown(u"^Projekt speichern$"_s));
    QVERIFY(!windowShown(u"^Sicherheitsabfrage$"_s));

    keys(clean, {u"alt+r"_s, u"Delete"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"^Bestätigen$"_s), longWait);
    keys(u"^Bestätigen$"_s, {u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(marked), longWait);
    closeAnswering(marked, u"alt+s"_s, *zielwerk);
    Project result;
    QVERIFY(LoadProject(result, project));
    QCOMPARE(result.tblDirs.RowCount(), 1);
    QVERIFY(readAll(project) != saved);
}

// A project as other programs write it loads in the reverse of its keys;
// the file list shows that order (c, b, a) whatever a title click sorts it
// by, and the file the window saves deploys in it with the real zielwerk-cli,
// as the original does: the entry shown last, a, writes x.txt last.
void TestRealDrag::savedOrderIsTheDeployOrder()
{
    QTemporaryDir dir;
    QStringList entries;
    for (const char *name : {"a", "b", "c"}) {
        const QString source = dir.filePath(QLatin1String(name) + u"/x.txt"_s);
        QVERIFY(writeFixture(source, name));
        entries << source + u";{main};;"_s;
    }
    const QString project = dir.filePath(u"fremd.prj"_s);
    QVERIFY(writeFixture(project, projectText(dir.filePath(u"ziel"_s), entries)));

    const auto zielwerk = start(QStringLiteral(ZIELWERK_GUI), {u"/P:"_s + project});
    const QRect placed = showDirsFilesPage();
    QVERIFY2(!placed.isEmpty(), "the main window did not show");
    // The title "Quelldatei" of the file list, as the page is laid out at the
    // window's usual size: clicked twice, the view sorts descending.
    const QPoint title(placed.x() + 317, placed.y() + 244);
    for (int click = 0; click < 2; ++click) {
        xdotool({u"mousemove"_s, QString::number(title.x()), QString::number(title.y()), u"click"_s,
                 u"1"_s});
        QTest::qWait(300);
    }

    const QString saved = dir.filePath(u"gespeichert.prj"_s);
    saveThroughDialog(u"gespeichert.prj"_s, saved);
    keys(u"^Zielwerk - "_s, {u"ctrl+q"_s});
    QVERIFY(zielwerk->waitForFinished(longWait));

    for (const QString &each : {project, saved}) {
        const CliRun::Result run = CliRun::run({u"/P:"_s + each, u"/AUTO"_s});
        QCOMPARE(run.exitCode, 0);
        const QString out = QString::fromUtf8(run.out);
        int at = 0;
        for (const char *name : {"c", "b", "a"}) {
            at = int(out.indexOf(u"von: \""_s + dir.filePath(QLatin1String(name)), at));
            QVERIFY2(at >= 0, qPrintable(out));
        }
        QCOMPARE(readAll(dir.filePath(u"ziel/x.txt"_s)), QByteArray("a"));
    }
}

void TestRealDrag::desktopFileChooser_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("gtk");
    QTest::newRow("GTK") << u"gtk3"_s << true;
    QTest::newRow("ohne eigenen Dialog") << u"generic"_s << false;
}

// Where the desktop has a file chooser of its own (the GTK theme: a GTK
// window) the load dialog is that one; elsewhere it is Qt's.
void TestRealDrag::desktopFileChooser()
{
    QFETCH(QString, theme);
    QFETCH(bool, gtk);
    m_environment.insert(u"QT_QPA_PLATFORMTHEME"_s, theme);
    // GTK would otherwise try to store its settings through D-Bus.
    m_environment.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
    const auto zielwerk = start(QStringLiteral(ZIELWERK_GUI), {});
    m_environment.remove(u"QT_QPA_PLATFORMTHEME"_s);
    keys(u"^Zielwerk - "_s, {u"ctrl+o"_s});
    const QString chooser =
        xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^Projekt laden$"_s})
            .section(u'\n', 0, 0);
    QVERIFY2(!chooser.isEmpty(), "the load dialog did not show");
    QProcess xprop;
    xprop.setProcessEnvironment(m_environment);
    xprop.start(u"xprop"_s, {u"-id"_s, chooser, u"_GTK_THEME_VARIANT"_s});
    QVERIFY(xprop.waitForFinished(longWait));
    const QByteArray property = xprop.readAllStandardOutput();
    QCOMPARE(property.startsWith("_GTK_THEME_VARIANT("), gtk);
    keys(u"^Projekt laden$"_s, {u"Escape"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"^Projekt laden$"_s), longWait);
    zielwerk->terminate();
    QVERIFY(zielwerk->waitForFinished(longWait));
}

// gio launch starts the entry's command line with the file as a file manager
// does on a double click (zielwerk found in PATH). The project loads, lands
// in the desktop's recently used files and the window's recent projects,
// and a path through a folder whose name begins with "auto" deploys nothing.
void TestRealDrag::openedThroughDesktopEntry()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"gio"_s).isEmpty(),
             "gio (libglib2.0-bin) is missing");
    QTemporaryDir dir;
    const QString project = dir.filePath(u"automation/Mein Projekt ä.prj"_s);
    QVERIFY(writeFixture(dir.filePath(u"quelle/a.txt"_s), "a"));
    QVERIFY(writeFixture(
        project, projectText(dir.filePath(u"ziel"_s), {dir.filePath(u"quelle/a.txt;{main};;"_s)})));
    QVERIFY(QDir().mkpath(dir.filePath(u"bin"_s)));
    QVERIFY(QFile::link(QStringLiteral(ZIELWERK_GUI), dir.filePath(u"bin/zielwerk"_s)));
    QProcessEnvironment environment = m_environment;
    environment.insert(u"PATH"_s, dir.filePath(u"bin"_s) + u':' + environment.value(u"PATH"_s));
    environment.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"daten"_s));
    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    // The program inherits them and outlives the launcher: no pipe whose
    // reader goes (its first warning would end it with SIGPIPE).
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(QProcess::nullDevice());
    launcher.start(u"gio"_s, {u"launch"_s, QStringLiteral(DESKTOP_ENTRY), project});
    QVERIFY(launcher.waitForFinished(longWait));
    QCOMPARE(launcher.exitCode(), 0);

    const QString title = u"^Zielwerk - Version " ZIELWERK_VERSION " - "_s +
                          QRegularExpression::escape(project) + u'$';
    QTRY_VERIFY2_WITH_TIMEOUT(
        windowShown(title),
        qPrintable(xdotool({u"search"_s, u"--name"_s, u"Zielwerk"_s, u"getwindowname"_s, u"%@"_s})),
        longWait);
    const QByteArray recent = readAll(dir.filePath(u"daten/recently-used.xbel"_s));
    QVERIFY2(recent.contains(QUrl::fromLocalFile(project).toEncoded()), recent.constData());
    QVERIFY(recent.contains("application/x-zielwerk-project"));
    keys(title, {u"ctrl+q"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(title), longWait);
    QSettings settings(m_config->filePath(u"zielwerk/zielwerk.conf"_s), QSettings::IniFormat);
    QCOMPARE(settings.value(u"recentProjects"_s).toStringList(), QStringList{project});
    QVERIFY(!QFileInfo::exists(dir.filePath(u"ziel/a.txt"_s)));
}

void TestRealDrag::activeFitsTheScreen(const QString &mainWindow)
{
    QString active;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(active = xdotool({u"getactivewindow"_s})).isEmpty() && active != mainWindow, longWait);
    // Framed and placed by the window manager.
    QTest::qWait(500);
    const QRect seen = frame(active);
    QVERIFY2(!seen.isEmpty(), "the window manager gave no frame extents");
    QVERIFY2(
        QRect(QPoint(), screenSize).contains(seen),
        qPrintable(xdotool({u"getwindowname"_s, active}) + u": frame %1,%2 %3x%4"_s.arg(seen.x())
                                                               .arg(seen.y())
                                                               .arg(seen.width())
                                                               .arg(seen.height())));
}

void TestRealDrag::doubleClickPostRuns(const QString &window)
{
    const QRect placed = geometry(window);
    const QPoint at(placed.x() + placed.width() * 3 / 5, placed.y() + placed.height() / 2);
    xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s});
    // Apart enough not to count as the first click of the double click.
    QTest::qWait(1000);
    xdotool({u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"80"_s, u"1"_s});
}

QString TestRealDrag::mainWindow()
{
    return xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^Zielwerk - "_s})
        .section(u'\n', 0, 0);
}

void TestRealDrag::typeAndStore(const QString &text)
{
    xdotool({u"type"_s, u"--delay"_s, u"30"_s, text});
    xdotool({u"key"_s, u"ctrl+Return"_s});
}

void TestRealDrag::saveCloseAndLoad(QProcess &zielwerk, const QTemporaryDir &dir, Project &result)
{
    const QString saved = dir.filePath(u"ergebnis.prj"_s);
    keys(u"^Zielwerk - "_s, {u"alt+s"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"^Projekt speichern$"_s), longWait);
    QTest::qWait(500);
    xdotool({u"type"_s, u"--delay"_s, u"30"_s, QFileInfo(saved).fileName()});
    xdotool({u"key"_s, u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"^Projekt speichern$"_s), longWait);
    keys(u"^Zielwerk - "_s, {u"ctrl+q"_s});
    QVERIFY(zielwerk.waitForFinished(longWait));
    QVERIFY(LoadProject(result, saved));
}

// The file list and the grids with the keyboard alone: Enter and the
// keypad's Enter open the file settings (and the Enter that closes them does
// not open them again), the context menu's Löschen asks and deletes, and
// Ctrl+Tab leaves the destination grid for its navigator, whose insert
// button then takes Space.
void TestRealDrag::fileListAndGridsByKeyboard()
{
    QTemporaryDir dir;
    const QString project = dir.filePath(u"projekt.prj"_s);
    QVERIFY(writeFixture(
        project, projectText(dir.filePath(u"ziel"_s), {dir.filePath(u"a.txt;{main};;"_s),
                                                       dir.filePath(u"b.txt;{main};;"_s)})));
    const auto zielwerk = start(QStringLiteral(ZIELWERK_GUI), {u"/P:"_s + project});
    const QString window = mainWindow();
    QVERIFY2(!window.isEmpty(), "the main window did not show");

    // Down to the second line (b.txt), Enter: its settings; a new source
    // typed and confirmed with Enter.
    keys(u"^Zielwerk - "_s, {u"alt+d"_s, u"alt+t"_s, u"Down"_s, u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"Dateieinstellungen$"_s), longWait);
    keys(u"Dateieinstellungen$"_s, {u"ctrl+a"_s});
    xdotool({u"type"_s, u"--delay"_s, u"30"_s, dir.filePath(u"c.txt"_s)});
    xdotool({u"key"_s, u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"Dateieinstellungen$"_s), longWait);
    QTest::qWait(1000);
    QVERIFY2(!windowShown(u"Dateieinstellungen$"_s), "the Enter that closed it opened it again");
    // The keys go on in the list: the dialog hands the focus back to it. Up
    // to the first line (a.txt), the keypad's Enter, and out with Esc.
    keys(u"^Zielwerk - "_s, {u"Up"_s, u"KP_Enter"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"Dateieinstellungen$"_s), longWait);
    keys(u"Dateieinstellungen$"_s, {u"Escape"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"Dateieinstellungen$"_s), longWait);

    // The marked line (a.txt) deleted through the context menu.
    keys(u"^Zielwerk - "_s, {u"Menu"_s});
    QTest::qWait(500);
    xdotool({u"key"_s, u"l"_s});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"^Sicherheitsabfrage$"_s), longWait);
    keys(u"^Sicherheitsabfrage$"_s, {u"alt+j"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"^Sicherheitsabfrage$"_s), longWait);

    // From the grid's first cell, where Tab would go to the next cell.
    keys(u"^Zielwerk - "_s, {u"alt+r"_s, u"ctrl+Tab"_s, u"space"_s});
    QTest::qWait(300);
    typeAndStore(u"neu"_s);

    Project result;
    saveCloseAndLoad(*zielwerk, dir, result);
    QCOMPARE(tableColumn(result.tblFiles, FilesCol::datei), QStringList{dir.filePath(u"c.txt"_s)});
    QStringList names = tableColumn(result.tblDirs, DirsCol::name);
    names.sort();
    QCOMPARE(names, QStringList({u"main"_s, u"neu"_s}));
}

// A double click on a marked row of the post-copy grid opens the dialog and
// leaves no cell editor behind it, however long the dialog stays open: what
// is typed afterwards starts a new edit of the cell instead of going on from
// its old text.
void TestRealDrag::postRunDoubleClickLeavesNoEditor()
{
    QTemporaryDir dir;
    QStringList postRuns;
    for (int nr = 1; nr <= 40; ++nr)
        postRuns << u"%1;/bin/true;alt;;"_s.arg(nr);
    const QString project = dir.filePath(u"projekt.prj"_s);
    QVERIFY(writeFixture(project, projectText(dir.filePath(u"ziel"_s), {}, postRuns)));
    const auto zielwerk = start(QStringLiteral(ZIELWERK_GUI), {u"/P:"_s + project});
    const QString window = mainWindow();
    QVERIFY2(!window.isEmpty(), "the main window did not show");
    keys(u"^Zielwerk - "_s, {u"alt+v"_s});
    QTest::qWait(500);
    doubleClickPostRuns(window);
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(u"Vorgangseinstellungen$"_s), longWait);
    // Longer than a double click may take.
    QTest::qWait(1500);
    // The box ticked with its letter, then OK; one after the other, as the
    // Enter must not come while Alt is still held.
    keys(u"Vorgangseinstellungen$"_s, {u"alt+s"_s});
    keys(u"Vorgangseinstellungen$"_s, {u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"Vorgangseinstellungen$"_s), longWait);
    QTest::qWait(500);
    typeAndStore(u"Capture"_s);

    Project result;
    saveCloseAndLoad(*zielwerk, dir, result);
    QStringList changed;
    int captured = 0;
    for (int row = 1; row <= result.tblPostRuns.RowCount(); ++row) {
        const QString flags = result.tblPostRuns.CellText(row, PostRunsCol::flags);
        captured += flags.trimmed() == u"CaptureOutput"_s;
        for (int column : {PostRunsCol::cmdline, PostRunsCol::params, PostRunsCol::workdir}) {
            const QString text = result.tblPostRuns.CellText(row, column);
            if (text != (column == PostRunsCol::cmdline  ? u"/bin/true"_s
                         : column == PostRunsCol::params ? u"alt"_s
                                                         : QString()))
                changed << text;
        }
    }
    QCOMPARE(captured, 1);
    QCOMPARE(changed, QStringList{u"Capture"_s});
}

// With every length doubled each dialog and message box a user reaches fits
// the screen, frame and title bar included: the post-copy dialog, the load
// chooser (Qt's), the file settings, the directory dialog of a drop, the
// delete question and the boxes of a deploy that fails its checks.
void TestRealDrag::fitsAndCloses(const QString &mainWindow, const QString &title)
{
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(title), longWait);
    activeFitsTheScreen(mainWindow);
    keys(title, {u"Escape"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(title), longWait);
}

void TestRealDrag::dialogsFitAtDoubleScale()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(u"Verzeichnis/darin"_s)));
    QStringList postRuns;
    for (int nr = 1; nr <= 20; ++nr)
        postRuns << u"%1;/bin/true;;;"_s.arg(nr);
    const QString project = dir.filePath(u"projekt.prj"_s);
    QVERIFY(writeFixture(project, projectText(dir.filePath(u"ziel"_s),
                                              {dir.filePath(u"a.txt;{nirgends};;"_s)}, postRuns)));
    QProcessEnvironment doubled = m_environment;
    doubled.insert(u"QT_SCALE_FACTOR"_s, u"2"_s);
    std::swap(doubled, m_environment);
    const auto zielwerk = start(QStringLiteral(ZIELWERK_GUI), {u"/P:"_s + project});
    std::swap(doubled, m_environment);
    const QString window = mainWindow();
    QVERIFY2(!window.isEmpty(), "the main window did not show");
    QTest::qWait(1500);

    keys(u"^Zielwerk - "_s, {u"alt+v"_s});
    QTest::qWait(500);
    doubleClickPostRuns(window);
    fitsAndCloses(window, u"Vorgangseinstellungen$"_s);

    keys(u"^Zielwerk - "_s, {u"ctrl+o"_s});
    fitsAndCloses(window, u"^Projekt laden$"_s);

    keys(u"^Zielwerk - "_s, {u"alt+d"_s, u"alt+t"_s, u"Down"_s, u"Return"_s});
    fitsAndCloses(window, u"Dateieinstellungen$"_s);

    keys(u"^Zielwerk - "_s, {u"Delete"_s});
    fitsAndCloses(window, u"^Sicherheitsabfrage$"_s);

    const QRect placed = geometry(window);
    auto source = start(QStringLiteral(DRAG_SOURCE), {dir.filePath(u"Verzeichnis"_s)});
    QByteArray told;
    QVERIFY2(hears(*source, told, "ready"), told.constData());
    dragTo(placed.x() + placed.width() * 3 / 5, placed.bottom() - placed.height() / 5);
    fitsAndCloses(window, u"Verzeichnisbestätigung$"_s);

    // The checks find no destination {nirgends}: a box for that fault, then
    // the closing one.
    keys(u"^Zielwerk - "_s, {u"alt+k"_s});
    for (int box = 0; box < 2; ++box) {
        activeFitsTheScreen(window);
        xdotool({u"key"_s, u"Return"_s});
    }
    QTRY_COMPARE_WITH_TIMEOUT(xdotool({u"getactivewindow"_s}), window, longWait);
    zielwerk->terminate();
    QVERIFY(zielwerk->waitForFinished(longWait));
}

QTEST_MAIN(TestRealDrag)
#include "tst_realdrag.moc"
