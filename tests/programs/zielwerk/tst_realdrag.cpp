// Real drags from a second program onto the running zielwerk, under a virtual
// X server of the test's own, driven with xdotool as a user's mouse would:
// files and a directory onto the file list, directories onto the destination
// grid. Checks what arrived (the project saved with Ctrl+S), that the source
// was told "copy" although it proposed a move, and that the drop had ended
// for the source while the directory dialog was still open.
#include "ProjectText.h"
#include "TestFiles.h"
#include "core/project/Project.h"
#include "core/project/ProjectFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

class TestRealDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dropsOnFileListAndGrid();

private:
    QString xdotool(const QStringList &arguments);
    std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments);
    // Presses on the drag source, moves in steps onto (x, y) and releases.
    void dragTo(int x, int y);
    bool windowShown(const QString &namePattern);
    // Collects what process writes into said until said holds word; false
    // when it does not come in time.
    static bool hears(QProcess &process, QByteArray &said, const char *word);

    QProcess m_xvfb;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

void TestRealDrag::initTestCase()
{
    for (const char *tool : {"Xvfb", "xdotool"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 qPrintable(QLatin1String(tool) + u" is missing: tools/setup installs it"_s));
    // Xvfb picks a free display itself and writes its number once it listens.
    dieWithParent(m_xvfb);
    m_xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s,
                             u"-nolisten"_s, u"tcp"_s});
    QByteArray display;
    QTRY_VERIFY_WITH_TIMEOUT((display += m_xvfb.readAllStandardOutput()).endsWith('\n'), longWait);
    m_environment.insert(u"DISPLAY"_s, u':' + QString::fromLatin1(display.trimmed()));
    m_environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
}

void TestRealDrag::cleanupTestCase()
{
    m_xvfb.kill();
    m_xvfb.waitForFinished();
}

QString TestRealDrag::xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(m_environment);
    dieWithParent(tool);
    tool.start(u"xdotool"_s, arguments);
    if (!tool.waitForFinished(longWait)) {
        tool.kill();
        tool.waitForFinished();
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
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
    const QPoint from(80, 60); // inside the drag source's window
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
    const QString window =
        xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^Zielwerk - "_s});
    QVERIFY2(!window.isEmpty(), "the main window did not show");
    QMap<QString, int> geometry;
    for (const QString &line : xdotool({u"getwindowgeometry"_s, u"--shell"_s, window}).split(u'\n'))
        geometry.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    xdotool({u"windowfocus"_s, u"--sync"_s, window, u"key"_s, u"--clearmodifiers"_s, u"alt+d"_s});
    QTest::qWait(500);
    // The page right of the task pane: the grid of destinations in the
    // group at its top, the file list filling its lower part.
    const int pageX = geometry[u"X"_s] + 190 + (geometry[u"WIDTH"_s] - 190) / 2;
    const QPoint grid(pageX, geometry[u"Y"_s] + 100);
    const QPoint files(pageX, geometry[u"Y"_s] + geometry[u"HEIGHT"_s] - 120);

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
    const QString dialog =
        xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"Verzeichnisbestätigung$"_s});
    xdotool({u"windowfocus"_s, u"--sync"_s, dialog, u"key"_s, u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(u"Verzeichnisbestätigung$"_s), longWait);
    QVERIFY(source->waitForFinished(longWait));

    // Two directories and a file onto the grid: the directories become
    // destinations, the file is left out.
    source =
        start(QStringLiteral(DRAG_SOURCE), {dir.filePath(u"D1"_s), single, dir.filePath(u"D2"_s)});
    told.clear();
    QVERIFY2(hears(*source, told, "ready"), told.constData());
    dragTo(grid.x(), grid.y());
    QVERIFY2(hears(*source, told, "finished"), told.constData());
    QVERIFY2(told.contains("exec copy"), told.constData());

    // Saved beside the project (where the chooser starts), then closed.
    const QString saved = dir.filePath(u"ergebnis.prj"_s);
    xdotool({u"windowfocus"_s, u"--sync"_s, window, u"key"_s, u"--clearmodifiers"_s, u"ctrl+s"_s});
    QTRY_VERIFY_WITH_TIMEOUT(xdotool({u"getwindowfocus"_s}) != window, longWait);
    QTest::qWait(500);
    xdotool({u"type"_s, u"--delay"_s, u"30"_s, u"ergebnis.prj"_s});
    xdotool({u"key"_s, u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), longWait);
    xdotool({u"windowfocus"_s, u"--sync"_s, window, u"key"_s, u"--clearmodifiers"_s, u"ctrl+q"_s});
    QVERIFY(zielwerk->waitForFinished(longWait));
    QCOMPARE(zielwerk->exitCode(), 0);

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
    QCOMPARE(destinations,
             QStringList({dir.filePath(u"D1"_s), dir.filePath(u"D2"_s), dir.filePath(u"ziel"_s)}));
}

QTEST_MAIN(TestRealDrag)
#include "tst_realdrag.moc"
