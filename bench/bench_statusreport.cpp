// The status report under a chatty captured program: 1,000,000 lines of 80
// characters into the window's report, each phase in a process of its own
// so that memory freed by one does not hide what the other takes:
//   direct    the lines go through the window's UserInterface the way the
//             capture sink hands them on (a line, then a chance to process
//             events);
//   captured  a deploy in the window runs a program that prints them,
//             captured; against the same program read by a plain pipe.
// Each prints the time, the longest pause between two rounds of event
// processing, the peak resident memory beyond the empty window's against the
// text's size in UTF-8 (MB of 2^20 bytes against MB of 10^6), and whether
// the report holds every line in order and still selects and copies. Goals:
// at most 1.5 times the text, at most 2 s beyond the program's own time, no
// pause over 100 ms.
#include "core/deploy/Deploy.h"
#include "core/project/Project.h"
#include "core/ui/UserInterface.h"
#include "gui/MainWindow.h"
#include "gui/pages/StatusPage.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/StatusReportView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int lineCount = 1000000;
constexpr int lineLength = 80;
const QString generator = QStringLiteral("seq -f %080.0f 1 1000000");

// A field of /proc/self/status in kB: VmRSS (resident now) or VmHWM (the
// most resident so far).
qint64 statusKb(QByteArrayView field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field) && line.at(field.size()) == ':')
            return line.mid(field.size() + 1).trimmed().split(' ').constFirst().toLongLong();
    }
    return 0;
}

qint64 residentKb()
{
    return statusKb("VmRSS");
}

// The peak beyond the empty window: what the run needed at its most, not
// only what it kept.
qint64 peakGrowthKb(qint64 emptyKb)
{
    return statusKb("VmHWM") - emptyKb;
}

// A zero timer fires once in every round of event processing.
struct RoundProbe
{
    RoundProbe()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longestGap = std::max(longestGap, sinceRound.restart());
            ++rounds;
        });
        sinceRound.start();
        timer.start();
    }
    QTimer timer;
    QElapsedTimer sinceRound;
    qint64 longestGap = 0;
    qint64 rounds = 0;
};

// The program alone, its output read through a pipe and thrown away.
qint64 programAloneMs()
{
    QProcess program;
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), generator});
    while (program.waitForReadyRead(-1))
        program.readAll();
    program.waitForFinished(-1);
    return clock.elapsed();
}

// Every line there, in order (sampled), the view at its end, and lines still
// selected and copied as the user would.
QString checkReport(StatusReportView *report, qsizetype first, bool numbered)
{
    QStringList faults;
    // After the captured lines the run adds its closing lines.
    if (report->lineCount() < first + lineCount ||
        (!numbered && report->lineCount() != first + lineCount))
        faults << QStringLiteral("%1 lines for %2").arg(report->lineCount()).arg(lineCount);
    for (int i : {0, lineCount / 2, lineCount - 1}) {
        const QString line = report->line(first + i);
        const bool right =
            line.size() == lineLength &&
            (numbered ? line.toLongLong() == i + 1 : line.startsWith(QString::number(i)));
        if (!right)
            faults << QStringLiteral("line %1 reads \"%2\"").arg(i).arg(line.left(20));
    }
    QScrollBar *bar = report->verticalScrollBar();
    if (bar->value() != bar->maximum())
        faults << QStringLiteral("the view is not at the end");
    report->select({first + 10, 0}, {first + 12, lineLength});
    if (report->selectedText().count(u'\n') != 2 ||
        report->selectedText().size() != 3 * lineLength + 2)
        faults << QStringLiteral("the selection of three lines does not copy them");
    return faults.isEmpty() ? QStringLiteral("complete, in order, at the end, selectable")
                            : QStringLiteral("FAULTY: ") + faults.join(QStringLiteral("; "));
}

QString memoryLine(qint64 grownKb, qint64 textBytes)
{
    const double ratio = double(grownKb) * 1024 / double(textBytes);
    return QStringLiteral("peak resident +%1 MB for %2 MB of text = %3 x the text (goal <= 1.5)")
        .arg(grownKb / 1024)
        .arg(textBytes / 1000000)
        .arg(ratio, 0, 'f', 2);
}

int direct(MainWindow &window, QTextStream &out)
{
    const qint64 empty = residentKb();
    RoundProbe probe;
    QElapsedTimer total;
    total.start();
    QString line(lineLength, u'x');
    for (int i = 0; i < lineCount; ++i) {
        const QString number = QString::number(i);
        line.replace(0, number.size(), number);
        AddStatusLine(line);
        ProcessPendingEvents();
    }
    SetBusy(false);
    QCoreApplication::processEvents();
    const qint64 ms = std::max<qint64>(total.elapsed(), 1);
    StatusReportView *report = window.statusPage->memoStatus;
    out << "direct: " << lineCount << " lines in " << ms << " ms, "
        << qint64(lineCount * 1000.0 / ms) << " lines/s; " << probe.rounds
        << " event rounds, longest pause " << probe.longestGap << " ms (goal <= 100)\n"
        << "direct: " << memoryLine(peakGrowthKb(empty), report->textBytes()) << "\n"
        << "direct: report " << checkReport(report, 0, false) << "\n";
    return report->lineCount() == lineCount ? 0 : 1;
}

int captured(MainWindow &window, Project &project, QTextStream &out)
{
    const qint64 alone = programAloneMs();
    QTemporaryDir dir;
    QFile source(dir.filePath(QStringLiteral("a.txt")));
    if (!source.open(QIODevice::WriteOnly) || source.write("a\n") != 2)
        return 1;
    source.close();
    project.tblDirs.InsertRow({QStringLiteral("main"), dir.filePath(QStringLiteral("ziel"))});
    project.tblFiles.InsertRow({source.fileName(), QStringLiteral("{main}")});
    project.tblPostRuns.InsertRow({QStringLiteral("1"), QStringLiteral("/bin/sh"),
                                   QStringLiteral("-c \"%1\"").arg(generator), QString(),
                                   QStringLiteral("CaptureOutput ")});
    // A fault would open a box that nobody closes.
    for (int i = 0; i < 5; ++i)
        MessageBox::setNextAnswer(QMessageBox::Ok);

    const qint64 empty = residentKb();
    RoundProbe probe;
    QElapsedTimer total;
    total.start();
    const bool succeeded = RunDeploy(project);
    SetBusy(false);
    QCoreApplication::processEvents();
    const qint64 ms = total.elapsed();
    MessageBox::discardNextAnswers();

    StatusReportView *report = window.statusPage->memoStatus;
    // The program's lines follow the run's own lines before them.
    qsizetype first = 0;
    while (first < report->lineCount() && report->line(first).size() != lineLength)
        ++first;
    out << "captured: program alone " << alone << " ms, deploy in the window " << ms << " ms, "
        << ms - alone << " ms beyond the program (goal <= 2000); " << probe.rounds
        << " event rounds, longest pause " << probe.longestGap << " ms (goal <= 100)\n"
        << "captured: " << memoryLine(peakGrowthKb(empty), report->textBytes()) << "\n"
        << "captured: deploy " << (succeeded ? "succeeded" : "FAILED") << ", report "
        << checkReport(report, first, true) << "\n";
    return succeeded && report->lineCount() >= lineCount ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString phase = app.arguments().value(1);
    if (phase != u"direct" && phase != u"captured") {
        // Each phase in a fresh process.
        int result = 0;
        for (const QString &each : {QStringLiteral("direct"), QStringLiteral("captured")}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {each});
            child.waitForFinished(-1);
            result |= child.exitCode() != 0 || child.exitStatus() != QProcess::NormalExit;
        }
        return result;
    }

    Project project;
    MainWindow window(project);
    window.show();
    ShowPage(Page::Status);
    QCoreApplication::processEvents();
    if (phase == u"direct")
        SetBusy(true);
    QCoreApplication::processEvents();
    return phase == u"direct" ? direct(window, out) : captured(window, project, out);
}
