// The status report on screen: lines split as written, selection with the
// mouse and the keys, the clipboard, the context menu, and a view that
// follows the end only while it is there.
#include "gui/widgets/StatusReportView.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

using Position = StatusReportView::Position;

// Drives a shown 400x300 report view with synthetic mouse and key events and compares what it
// selects, copies and scrolls to. Text positions are turned into pixels by the view's own pointOf,
// so the tests speak of lines and columns and not of font sizes. The tests that use this fixture
// append their lines, call syncView and only then send input. The test of line splitting needs no
// window and works on a bare view.
struct ReportFixture
{
    ReportFixture()
    {
        view.resize(400, 300);
        view.show();
        view.activateWindow();
    }

    void press(Position at, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, keys, view.pointOf(at));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, keys, view.pointOf(at));
    }

    // A move event carries no button of its own, so the button is NoButton, while the held left
    // button stands in the buttons argument; that is what makes the move a drag.
    void drag(Position from, Position to)
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, view.pointOf(from));
        QMouseEvent move(QEvent::MouseMove, view.pointOf(to),
                         view.viewport()->mapToGlobal(view.pointOf(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.pointOf(to));
    }

    // The clipboard is emptied first, so text from an earlier copy cannot pass for a new one, and
    // a copy that puts nothing there reads as an empty string.
    QString copied()
    {
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    }

    StatusReportView view;
};

} // namespace

class TestStatusReportView : public QObject
{
    Q_OBJECT

private slots:
    void linesAsWritten_data();
    void linesAsWritten();
    void selectAndCopy_data();
    void selectAndCopy();
    void contextMenuCopies();
    void followsTheEndOnlyWhileThere();
};

void TestStatusReportView::linesAsWritten_data()
{
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("eine Zeile je Aufruf")
        << QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}
        << QStringList{QStringLiteral("eins"), QStringLiteral("zwei")};
    // A carriage return with line feed counts as one break and leaves no trace in the text: one
    // call gives three lines.
    QTest::newRow("Zeilenwechsel im Text")
        << QStringList{QStringLiteral("eins\nzwei\r\ndrei")}
        << QStringList{QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")};
    // An empty text is still one line, and a lone line break separates two empty ones, which makes
    // three.
    QTest::newRow("leere Zeilen") << QStringList{QString(), QStringLiteral("\n")}
                                  << QStringList{QString(), QString(), QString()};
}

void TestStatusReportView::linesAsWritten()
{
    QFETCH(QStringList, written);
    QFETCH(QStringList, lines);
    StatusReportView view;
    for (const QString &text : written)
        view.appendLine(text);
    QStringList read;
    for (qsizetype line = 0; line < view.lineCount(); ++line)
        read << view.line(line);
    QCOMPARE(read, lines);
    // Line breaks stand between the lines only; the last line gets none.
    QCOMPARE(view.toPlainText(), lines.join(u'\n'));
    view.clear();
    QCOMPARE(view.lineCount(), 0);
}

void TestStatusReportView::selectAndCopy_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("copied");
    QTest::newRow("über drei Zeilen gezogen")
        << QStringLiteral("drag 1:2 3:4") << QStringLiteral("ile 1\nZeile 2\nZeil");
    QTest::newRow("rückwärts gezogen")
        << QStringLiteral("drag 3:4 1:2") << QStringLiteral("ile 1\nZeile 2\nZeil");
    QTest::newRow("Umschalt+Klick erweitert")
        << QStringLiteral("click 0:0 shift 1:7") << QStringLiteral("Zeile 0\nZeile 1");
    QTest::newRow("Doppelklick nimmt die Zeile")
        << QStringLiteral("double 2:3") << QStringLiteral("Zeile 2");
    // Column 10 lies beyond the three characters of this line; the copy still ends at b, with no
    // line break and no spaces in place of the tab.
    QTest::newRow("Tabulator bleibt Tabulator")
        << QStringLiteral("drag 4:0 4:10") << QStringLiteral("a\tb");
    QTest::newRow("Strg+A nimmt alles")
        << QStringLiteral("all")
        << QStringLiteral("Zeile 0\nZeile 1\nZeile 2\nZeile 3\na\tb\nZeile 5");
    QTest::newRow("Klick ohne Ziehen nimmt nichts") << QStringLiteral("click 2:3") << QString();
}

// Selections made as a user makes them, copied with Ctrl+C: the text as it
// stands in the report, tabs included.
void TestStatusReportView::selectAndCopy()
{
    QFETCH(QString, gesture);
    QFETCH(QString, copied);
    ReportFixture f;
    for (int i = 0; i < 4; ++i)
        f.view.appendLine(QStringLiteral("Zeile %1").arg(i));
    f.view.appendLine(QStringLiteral("a\tb"));
    f.view.appendLine(QStringLiteral("Zeile 5"));
    f.view.syncView();
    // The fixture only requests activation, which the window system grants later; the test ends
    // here if that does not happen.
    QVERIFY(QTest::qWaitForWindowActive(&f.view));
    const auto at = [](const QString &text) {
        return Position{text.section(u':', 0, 0).toInt(), text.section(u':', 1).toInt()};
    };
    const QStringList words = gesture.split(u' ');
    if (words.at(0) == u"drag") {
        f.drag(at(words.at(1)), at(words.at(2)));
    } else if (words.at(0) == u"click") {
        f.press(at(words.at(1)));
        // A plain click has two words. With four, the last is the position for the second click
        // and "shift" itself is not read.
        if (words.size() > 2)
            f.press(at(words.at(3)), Qt::ShiftModifier);
    } else if (words.at(0) == u"double") {
        QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, f.view.pointOf(at(words.at(1))));
    } else {
        QTest::keyClick(&f.view, Qt::Key_A, Qt::ControlModifier);
    }
    QCOMPARE(f.view.selectedText(), copied);
    QCOMPARE(f.copied(), copied);
}

void TestStatusReportView::contextMenuCopies()
{
    ReportFixture f;
    f.view.appendLine(QStringLiteral("erste\nzweite"));
    f.view.syncView();
    QVERIFY(QTest::qWaitForWindowActive(&f.view));
    QStringList offered;
    // Queued before the event is sent, because offered is compared as soon as sendEvent returns:
    // the lambda has to run while the menu is still open.
    QTimer::singleShot(0, &f.view, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A failure here leaves only the lambda, so offered stays empty and the comparison below
        // fails too.
        QVERIFY(menu);
        // Disabled entries are marked with " -". Nothing is selected yet, so copying must be
        // offered disabled and selecting all enabled.
        for (QAction *action : menu->actions())
            offered << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" -"));
        // Alles markieren, then the menu closes.
        menu->actions().at(1)->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            f.view.viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(f.view.viewport(), &event);
    QCOMPARE(offered,
             QStringList({QStringLiteral("&Kopieren -"), QStringLiteral("Alles &markieren")}));
    QCOMPARE(f.copied(), QStringLiteral("erste\nzweite"));
}

// At the end, the view follows new lines; scrolled up to a line, that line
// stays where it is while lines arrive, and the selection with it.
void TestStatusReportView::followsTheEndOnlyWhileThere()
{
    ReportFixture f;
    // Numbering continues from one batch to the next, so the line at index i reads "Zeile i". The
    // view is synced once per batch, not per line.
    const auto fill = [&f](int from, int count) {
        for (int i = from; i < from + count; ++i)
            f.view.appendLine(QStringLiteral("Zeile %1").arg(i));
        f.view.syncView();
    };
    fill(0, 1000);
    QScrollBar *bar = f.view.verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    // The page step counts lines here: with a page of 20, the first visible line would be 980, and
    // the last line sits at the bottom edge.
    QCOMPARE(f.view.firstVisibleLine() + bar->pageStep(), 1000);
    fill(1000, 500);
    QCOMPARE(f.view.firstVisibleLine() + bar->pageStep(), 1500);

    f.view.showLine(200);
    f.press({205, 0});
    // Column 9 is the end of "Zeile 206", so both lines are taken whole.
    f.press({206, 9}, Qt::ShiftModifier);
    fill(1500, 500);
    QCOMPARE(f.view.firstVisibleLine(), 200);
    // The selection belongs to the lines, so 500 more lines at the end change neither its text nor
    // the top line.
    QCOMPARE(f.view.selectedText(), QStringLiteral("Zeile 205\nZeile 206"));

    // Back at the end, it follows again.
    QTest::keyClick(&f.view, Qt::Key_End, Qt::ControlModifier);
    fill(2000, 10);
    QCOMPARE(f.view.firstVisibleLine() + bar->pageStep(), 2010);
}

QTEST_MAIN(TestStatusReportView)
#include "tst_statusreportview.moc"
