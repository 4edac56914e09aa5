// The status page of the real window after and during a deploy of real files
// with faults: what each box said stays readable and copyable beside the
// report, which keeps its lines as they are, and the summary counts each
// entry's files by outcome, with the sums.
#include "ProjectText.h"
#include "TestFiles.h"
#include "WidgetFixtures.h"
#include "core/project/Project.h"
#include "core/project/ProjectFile.h"
#include "core/ui/RunSummaryModel.h"
#include "core/ui/UserInterface.h"
#include "gui/MainWindow.h"
#include "gui/pages/StatusPage.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/StatusReportView.h"
#include "gui/widgets/TaskItem.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Four entries into dir/ziel: a tree of three files, a file, a file that is
// missing and a file whose target is a directory (refused also to root).
QString writeFaultyProject(const QTemporaryDir &dir)
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        writeFile(dir.filePath(u"quelle/baum/"_s + QLatin1String(name)), name);
    writeFile(dir.filePath(u"quelle/einzel.txt"_s), "einzel");
    writeFile(dir.filePath(u"quelle/blockiert.txt"_s), "blockiert");
    if (!QDir().mkpath(dir.filePath(u"ziel/blockiert.txt"_s)))
        return {};
    const QString path = dir.filePath(u"projekt.prj"_s);
    // Loading puts each row before the one read before it.
    writeProject(path, dir.filePath(u"ziel"_s),
                 {dir.filePath(u"quelle/blockiert.txt;{main};;"_s),
                  dir.filePath(u"quelle/fehlt.txt;{main};;"_s),
                  dir.filePath(u"quelle/einzel.txt;{main};;"_s),
                  dir.filePath(u"quelle/baum/*.txt;{main}/baum;;"_s)});
    return path;
}

QStringList reportLines(const StatusReportView *report)
{
    QStringList lines;
    for (qsizetype i = 0; i < report->lineCount(); ++i)
        lines << report->line(i);
    return lines;
}

// The rows of the summary as shown, without their durations.
QList<QStringList> summaryRows(const QAbstractItemModel *summary)
{
    QList<QStringList> rows;
    for (int row = 0; row < summary->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < RunSummaryModel::Dauer; ++column)
            cells << summary->index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}

// The window of one test function, on a fresh run state and an empty project.
struct WindowUnderTest
{
    ScopedRunState runState;
    Project project;
    MainWindow window{project};
};

} // namespace

class TestStatusPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void boxTextsStayBesideTheReport();
    void summaryCountsEachEntry_data();
    void summaryCountsEachEntry();
    void summaryFollowsTheEntryInHand();
    void durationTexts_data();
    void durationTexts();

private:
    // Starts a deploy as the user does; every box is answered with OK.
    QStringList deploy();

    std::unique_ptr<WindowUnderTest> m_fixture;
    MainWindow *m_window = nullptr;
    Project *m_project = nullptr;
};

void TestStatusPage::init()
{
    m_fixture = std::make_unique<WindowUnderTest>();
    m_window = &m_fixture->window;
    m_project = &m_fixture->project;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestStatusPage::cleanup()
{
    m_fixture.reset();
    MessageBox::takeAnswered();
    MessageBox::discardNextAnswers();
}

QStringList TestStatusPage::deploy()
{
    for (int i = 0; i < 10; ++i)
        MessageBox::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(m_window->findChild<TaskItem *>(u"actKopiervorgangStarten"_s),
                      Qt::LeftButton);
    MessageBox::discardNextAnswers();
    return answeredTexts();
}

void TestStatusPage::boxTextsStayBesideTheReport()
{
    QTemporaryDir dir;
    const QString path = writeFaultyProject(dir);
    QVERIFY(!path.isEmpty());
    QVERIFY(LoadProject(*m_project, path));
    const QStringList boxes = deploy();
    StatusPage *page = m_window->statusPage;

    // The reason of a missing source is only in its box.
    const QString missing = dir.filePath(u"quelle/fehlt.txt"_s);
    QCOMPARE(boxes.size(), 3);
    QVERIFY2(boxes.at(0).contains(missing) && boxes.at(0).contains(u"No such file"_s),
             qPrintable(boxes.at(0)));
    QVERIFY2(boxes.at(1).contains(dir.filePath(u"quelle/blockiert.txt"_s)),
             qPrintable(boxes.at(1)));
    QCOMPARE(boxes.at(2), u"Fehler beim Kopieren"_s);
    QVERIFY(page->memoMeldungen->isVisible());
    QCOMPARE(page->memoMeldungen->toPlainText(), boxes.join(u"\n\n"_s));

    // The report keeps its own lines and gains none of the boxes.
    const QStringList lines = reportLines(page->memoStatus);
    QVERIFY(lines.contains(u"Fehler beim Kopieren von \"%1\" nach \"%2\""_s.arg(
        missing, dir.filePath(u"ziel/fehlt.txt"_s))));
    for (const QString &box : boxes)
        QVERIFY2(!lines.contains(box), qPrintable(box));
    QCOMPARE(lines.constLast(), u"Deploy mit Fehlern beendet oder vorzeitig abgebrochen."_s);

    // Copied by keys, as the user does after the boxes are gone.
    QApplication::clipboard()->clear();
    QApplication::setActiveWindow(m_window);
    QTest::keyClick(m_window, Qt::Key_M, Qt::AltModifier);
    QVERIFY(page->memoMeldungen->hasFocus());
    QTest::keyClick(page->memoMeldungen, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(page->memoMeldungen, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), boxes.join(u"\n\n"_s));

    // The next run starts them anew, with the report.
    writeFile(missing, "da");
    const QStringList again = deploy();
    QCOMPARE(again.size(), 2);
    QCOMPARE(page->memoMeldungen->toPlainText(), again.join(u"\n\n"_s));
}

void TestStatusPage::summaryCountsEachEntry_data()
{
    // Per entry and in total: copied, equal, adjusted, failed.
    QTest::addColumn<bool>("again");
    QTest::addColumn<QList<QStringList>>("counts");
    QTest::newRow("erster Lauf") << false
                                 << QList<QStringList>{{u"3"_s, u"0"_s, u"0"_s, u"0"_s},
                                                       {u"1"_s, u"0"_s, u"0"_s, u"0"_s},
                                                       {u"0"_s, u"0"_s, u"0"_s, u"1"_s},
                                                       {u"0"_s, u"0"_s, u"0"_s, u"1"_s},
                                                       {u"4"_s, u"0"_s, u"0"_s, u"2"_s}};
    // One target of the tree given another time: the copies find the rest
    // equal and only set that one's time.
    QTest::newRow("zweiter Lauf, eine Zeit geändert")
        << true
        << QList<QStringList>{{u"0"_s, u"2"_s, u"1"_s, u"0"_s},
                              {u"0"_s, u"1"_s, u"0"_s, u"0"_s},
                              {u"0"_s, u"0"_s, u"0"_s, u"1"_s},
                              {u"0"_s, u"0"_s, u"0"_s, u"1"_s},
                              {u"0"_s, u"3"_s, u"1"_s, u"2"_s}};
}

void TestStatusPage::summaryCountsEachEntry()
{
    QFETCH(bool, again);
    QFETCH(QList<QStringList>, counts);
    QTemporaryDir dir;
    const QString path = writeFaultyProject(dir);
    QVERIFY(!path.isEmpty());
    QVERIFY(LoadProject(*m_project, path));
    const QAbstractItemModelTester tester(m_window->statusPage->runSummary,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    deploy();
    if (again) {
        QFile changed(dir.filePath(u"ziel/baum/b.txt"_s));
        QVERIFY(changed.open(QIODevice::ReadWrite));
        QVERIFY(changed.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5)),
                                    QFileDevice::FileModificationTime));
        changed.close();
        deploy();
    }

    QVERIFY(m_window->statusPage->lvZusammenfassung->isVisible());
    const QAbstractItemModel *summary = m_window->statusPage->lvZusammenfassung->model();
    const QStringList entries = {u"1"_s,    dir.filePath(u"quelle/baum/*.txt"_s),
                                 u"2"_s,    dir.filePath(u"quelle/einzel.txt"_s),
                                 u"3"_s,    dir.filePath(u"quelle/fehlt.txt"_s),
                                 u"4"_s,    dir.filePath(u"quelle/blockiert.txt"_s),
                                 QString(), u"Gesamt"_s};
    QList<QStringList> expected;
    for (qsizetype row = 0; row < counts.size(); ++row)
        expected << entries.mid(2 * row, 2) + counts.at(row);
    QCOMPARE(summaryRows(summary), expected);
    const QRegularExpression duration(u"^\\d+,\\d s$"_s);
    for (int row = 0; row < summary->rowCount(); ++row) {
        const QString shown = summary->index(row, RunSummaryModel::Dauer).data().toString();
        QVERIFY2(duration.match(shown).hasMatch(), qPrintable(shown));
    }
    QCOMPARE(summary->index(2, RunSummaryModel::Quelldatei).data(Qt::ToolTipRole).toString(),
             u"von: \"%1\" nach: \"%2\""_s.arg(dir.filePath(u"quelle/fehlt.txt"_s),
                                               dir.filePath(u"ziel/fehlt.txt"_s)));
}

// Real boxes, closed by a click: at the first, the run is at its third
// entry, and the summary shows what it did so far.
void TestStatusPage::summaryFollowsTheEntryInHand()
{
    QTemporaryDir dir;
    const QString path = writeFaultyProject(dir);
    QVERIFY(!path.isEmpty());
    QVERIFY(LoadProject(*m_project, path));
    const QAbstractItemModel *summary = m_window->statusPage->lvZusammenfassung->model();
    QList<QList<QStringList>> atBoxes;
    QTimer poll;
    onEachBox(poll, [&](QMessageBox *box) {
        atBoxes << summaryRows(summary);
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(m_window->findChild<TaskItem *>(u"actKopiervorgangStarten"_s),
                      Qt::LeftButton);
    poll.stop();
    QCOMPARE(atBoxes.size(), 3);
    const QList<QStringList> atFirst = {
        {u"1"_s, dir.filePath(u"quelle/baum/*.txt"_s), u"3"_s, u"0"_s, u"0"_s, u"0"_s},
        {u"2"_s, dir.filePath(u"quelle/einzel.txt"_s), u"1"_s, u"0"_s, u"0"_s, u"0"_s},
        {u"3"_s, dir.filePath(u"quelle/fehlt.txt"_s), u"0"_s, u"0"_s, u"0"_s, u"0"_s},
        {QString(), u"Gesamt"_s, u"4"_s, u"0"_s, u"0"_s, u"0"_s}};
    QCOMPARE(atBoxes.at(0), atFirst);
    QCOMPARE(atBoxes.at(1).size(), 5);
    QCOMPARE(atBoxes.at(1).constLast(),
             (QStringList{QString(), u"Gesamt"_s, u"4"_s, u"0"_s, u"0"_s, u"1"_s}));
}

void TestStatusPage::durationTexts_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nichts") << qint64(0) << u"0,0 s"_s;
    QTest::newRow("gerundet") << qint64(4249) << u"4,2 s"_s;
    QTest::newRow("knapp unter einer Minute") << qint64(59949) << u"59,9 s"_s;
    QTest::newRow("auf eine Minute gerundet") << qint64(59950) << u"1:00 min"_s;
    QTest::newRow("Minuten") << qint64(125000) << u"2:05 min"_s;
    QTest::newRow("Stunden") << qint64(3725000) << u"1:02:05 h"_s;
}

void TestStatusPage::durationTexts()
{
    QFETCH(qint64, ms);
    QFETCH(QString, shown);
    QCOMPARE(RunSummaryModel::durationText(ms), shown);
}

QTEST_MAIN(TestStatusPage)
#include "tst_statuspage.moc"
