// The status report under a chatty captured program: 1,000,000 lines of 80
// characters go through the window's UserInterface the way the capture sink
// hands them on (a line, then a chance to process events). Prints the total
// time, the longest pause between two rounds of event processing, and
// whether the report holds every line in order.
#include "core/project/Project.h"
#include "core/ui/UserInterface.h"
#include "gui/MainWindow.h"
#include "gui/pages/StatusPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int lineCount = 1000000;

    Project project;
    MainWindow window(project);
    window.show();
    ShowPage(Page::Status);
    SetBusy(true);
    QCoreApplication::processEvents();

    // A zero timer fires once in every round of event processing.
    QElapsedTimer sinceRound;
    qint64 longestGap = 0;
    qint64 rounds = 0;
    QTimer roundProbe;
    roundProbe.setInterval(0);
    QObject::connect(&roundProbe, &QTimer::timeout, &roundProbe, [&] {
        longestGap = std::max(longestGap, sinceRound.restart());
        ++rounds;
    });
    roundProbe.start();

    QElapsedTimer total;
    total.start();
    sinceRound.start();
    QString line(80, u'x');
    for (int i = 0; i < lineCount; ++i) {
        const QString number = QString::number(i);
        line.replace(0, number.size(), number);
        AddStatusLine(line);
        ProcessPendingEvents();
    }
    SetBusy(false);
    const qint64 ms = std::max<qint64>(total.elapsed(), 1);
    roundProbe.stop();

    const QPlainTextEdit *memo = window.statusPage->memoStatus;
    bool inOrder = memo->blockCount() == lineCount;
    for (int i : {0, lineCount / 2, lineCount - 1}) {
        inOrder =
            inOrder && memo->document()->findBlockByNumber(i).text().startsWith(QString::number(i));
    }
    QTextStream out(stdout);
    out << lineCount << " lines in " << ms << " ms: " << qint64(lineCount * 1000.0 / ms)
        << " lines/s; " << rounds << " event rounds, longest pause " << longestGap << " ms; report "
        << memo->blockCount() << " lines, "
        << (inOrder ? "complete and in order" : "INCOMPLETE OR OUT OF ORDER") << "\n";
    return inOrder ? 0 : 1;
}
