// A deploy with several files in flight tells what became of them in the
// order of the table and the walk, however the workers finish.
#include "core/deploy/Deploy.h"
#include "core/files/copy/FileReplace.h"
#include "core/project/Project.h"
#include "core/project/ProjectFile.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include "ProjectText.h"
#include "RecordingUi.h"
#include "TestFiles.h"
#include "TreeSnapshot.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Everything the watcher is told, one line per call.
class RecordingWatcher final : public RunWatcher
{
public:
    QStringList events;
    QStringList copied; // the sources of the files written, in reported order

    void entryStarted(int number, int count, const QString &source, const QString &) override
    {
        events << u"Eintrag %1/%2 %3"_s.arg(QString::number(number), QString::number(count),
                                            source);
    }
    void fileStarted(const QString &source) override { events << u"Start "_s + source; }
    void fileFinished(const QString &source, const QString &target, CopyOutcome outcome,
                      qint64 bytes, const QString &error) override
    {
        if (outcome == CopyOutcome::Copied)
            copied << source;
        events << u"Ende %1 %2 %3 %4 %5"_s.arg(source, target, QString::number(int(outcome)),
                                               QString::number(bytes), error);
    }
    void versionTested(const QString &file, const QString &version,
                       const QString &referenceVersion) override
    {
        events << u"Version %1 %2 %3"_s.arg(file, version, referenceVersion);
    }

private:
    ScopedRunWatcher m_installed{*this};
};

// The copies' hook: the file whose name ends in slowName waits until
// overtakers other copies have written their contents (or a generous
// while), so that the workers finish out of order. Notes the order in
// which the copies wrote.
struct SlowCopy
{
    std::mutex lock;
    std::condition_variable written;
    QStringList order;
    QByteArray slowName;
    int overtakers = 0;
};
SlowCopy slow;

void slowOnce(const QByteArray &sourcePath)
{
    std::unique_lock<std::mutex> lock(slow.lock);
    if (!slow.slowName.isEmpty() && sourcePath.endsWith(slow.slowName)) {
        slow.written.wait_for(lock, std::chrono::seconds(10),
                              [] { return slow.order.size() >= slow.overtakers; });
    }
    slow.order << QString::fromUtf8(sourcePath);
    slow.written.notify_all();
}

// The turn the watcher last told, and how far ahead of it the copies went:
// sources are named e<row>.txt; and how many were written at once.
std::atomic<int> rowInTurn{0};
std::atomic<int> furthestAhead{0};
std::atomic<int> copiesInFlight{0};
std::atomic<int> mostInFlight{0};

void slowAndAhead(const QByteArray &sourcePath)
{
    const int inFlight = ++copiesInFlight;
    int most = mostInFlight;
    while (inFlight > most && !mostInFlight.compare_exchange_weak(most, inFlight))
        ;
    // A copy that takes as long as a few round trips to a network share.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --copiesInFlight;
    const QByteArray name = sourcePath.mid(sourcePath.lastIndexOf('/') + 1);
    const int row = name.mid(1, name.indexOf('.') - 1).toInt();
    int ahead = furthestAhead;
    while (row - rowInTurn > ahead && !furthestAhead.compare_exchange_weak(ahead, row - rowInTurn))
        ;
}

class TurnWatcher final : public RunWatcher
{
public:
    void entryStarted(int number, int, const QString &, const QString &) override
    {
        rowInTurn = number;
    }

private:
    ScopedRunWatcher m_installed{*this};
};

} // namespace

class TestDeployJobs : public QObject
{
    Q_OBJECT

private slots:
    void reportedInWalkOrder_data();
    void reportedInWalkOrder();
    void slowCopiesLookFarAhead();
};

void TestDeployJobs::reportedInWalkOrder_data()
{
    QTest::addColumn<QString>("slowFile"); // below the source directory
    QTest::addColumn<int>("overtakers");

    QTest::newRow("erste Datei des Baums") << u"baum/a00.txt"_s << 6;
    QTest::newRow("Datei im Unterverzeichnis") << u"baum/unter/u00.txt"_s << 3;
}

// The same deploy one at a time and with eight jobs, one file made slow:
// lines, boxes and watcher events are the same, although the workers wrote
// other files before the slow one.
void TestDeployJobs::reportedInWalkOrder()
{
    QFETCH(QString, slowFile);
    QFETCH(int, overtakers);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString src = dir.filePath(u"quelle"_s);
    for (int i = 0; i < 12; ++i) {
        writeFile(src + u"/baum/a%1.txt"_s.arg(i, 2, 10, QLatin1Char('0')), "a");
        writeFile(src + u"/baum/unter/u%1.txt"_s.arg(i, 2, 10, QLatin1Char('0')), "u");
        writeFile(src + u"/einzeln/e%1.txt"_s.arg(i, 2, 10, QLatin1Char('0')), "e");
    }
    // A fault in the middle of the tree: a FIFO is not copied.
    QCOMPARE(::mkfifo(QFile::encodeName(src + u"/baum/a05.fifo"_s).constData(), 0600), 0);
    QStringList rows{src + u"/baum/*.*;{main}/baum;;IncludeSubDirs "_s};
    // Rows load in the reverse order of the file: e00 comes first.
    for (int i = 11; i >= 0; --i)
        rows << src + u"/einzeln/e%1.txt;{main}/einzeln"_s.arg(i, 2, 10, QLatin1Char('0'));
    rows.insert(3, src + u"/einzeln/fehlt.txt;{main}/einzeln"_s);
    const QString projectFile = dir.filePath(u"projekt.prj"_s);
    writeProject(projectFile, dir.filePath(u"ziel"_s), rows);

    const ContentsCopiedHook previous = SetContentsCopiedHook(&slowOnce);
    struct Runs
    {
        QStringList lines, boxes, events, copied, order;
    };
    Runs runs[2];
    for (int run = 0; run < 2; ++run) {
        QVERIFY(QDir(dir.filePath(u"ziel"_s)).removeRecursively());
        {
            const std::lock_guard<std::mutex> lock(slow.lock);
            slow.order.clear();
            slow.slowName = run == 0 ? QByteArray() : QFile::encodeName(slowFile);
            slow.overtakers = overtakers;
        }
        const ScopedRunState state;
        TheRunState().jobs = run == 0 ? 1 : 8;
        Project project;
        QVERIFY(LoadProject(project, projectFile));
        RecordingUi ui;
        RecordingWatcher watcher;
        QVERIFY(!RunDeploy(project));
        runs[run] = {ui.statusLines, ui.okBoxes, watcher.events, watcher.copied, slow.order};
    }
    SetContentsCopiedHook(previous);

    const QString slowPath = src + u'/' + slowFile;
    // The slow file was overtaken: reporting in the order of finishing
    // would show it late.
    QVERIFY2(runs[1].order.indexOf(slowPath) >= overtakers, qPrintable(runs[1].order.join(u'\n')));
    QCOMPARE(runs[0].order, runs[0].copied);
    QCOMPARE(runs[1].copied, runs[0].copied);
    QCOMPARE(runs[1].lines, runs[0].lines);
    QCOMPARE(runs[1].boxes, runs[0].boxes);
    QCOMPARE(runs[1].events, runs[0].events);
    QCOMPARE(runs[0].boxes.size(), 2); // the FIFO and the missing file
    QVERIFY(runs[0].events.contains(u"Start "_s + slowPath));
}

// Where copies take long, every job writes them (a local disk gets four),
// far ahead of the turn, into the next destination directories (made
// ahead): lines and target are still those of one at a time.
void TestDeployJobs::slowCopiesLookFarAhead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    constexpr int entries = 240;
    QStringList rows;
    for (int row = entries; row >= 1; --row) { // rows load in the reverse order
        const QString source = dir.filePath(u"quelle/e%1.txt"_s.arg(row));
        writeFile(source, source.toUtf8());
        rows << source + u";{main}/d"_s + QString::number((row - 1) / 40);
    }
    const QString projectFile = dir.filePath(u"projekt.prj"_s);
    writeProject(projectFile, dir.filePath(u"ziel"_s), rows);

    const ContentsCopiedHook previous = SetContentsCopiedHook(&slowAndAhead);
    QStringList lines[2], target[2];
    for (int run = 0; run < 2; ++run) {
        QVERIFY(QDir(dir.filePath(u"ziel"_s)).removeRecursively());
        furthestAhead = 0;
        mostInFlight = 0;
        const ScopedRunState state;
        TheRunState().jobs = run == 0 ? 1 : 8;
        Project project;
        QVERIFY(LoadProject(project, projectFile));
        RecordingUi ui;
        TurnWatcher watcher;
        QVERIFY(RunDeploy(project));
        lines[run] = ui.statusLines;
        target[run] = treeSnapshot(dir.filePath(u"ziel"_s), DirectoryTimes::Left);
    }
    SetContentsCopiedHook(previous);

    // A few a job would be 16 rows: these went into later directories.
    QVERIFY2(furthestAhead > 40, QByteArray::number(furthestAhead.load()).constData());
    QVERIFY2(mostInFlight > 4, QByteArray::number(mostInFlight.load()).constData());
    QCOMPARE(lines[1], lines[0]);
    QCOMPARE(target[1], target[0]);
    QCOMPARE(target[0].size(), entries + 6);
}

QTEST_GUILESS_MAIN(TestDeployJobs)
#include "tst_deployjobs.moc"
