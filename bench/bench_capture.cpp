// Lines per second through ExecAndCapture: a child writes 1,000,000 lines of
// 80 characters, the sink only counts them.
#include "core/postrun/CapExec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

// Times one shell pipeline run through ExecAndCapture and exits with 0 only if the child succeeded
// and the sink counted exactly lineCount non-empty texts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr qint64 lineCount = 1000000;
    const QString line(80, u'x');
    // The quotes make splitCommand keep the pipeline as one argument, which sh needs after -c.
    const QString parameters =
        QStringLiteral("-c \"yes %1 | head -n %2\"").arg(line).arg(lineCount);

    qint64 lines = 0;
    qint64 characters = 0;
    QElapsedTimer timer;
    timer.start();
    const int code = ExecAndCapture(
        QStringLiteral("/bin/sh"), QProcess::splitCommand(parameters), QString(),
        [&](const QString &text) {
            if (!text.isEmpty()) {
                ++lines;
                characters += text.size();
            }
            return false;
        },
        [] {});
    // At least 1, since the rate below divides by it.
    const qint64 ms = std::max<qint64>(timer.elapsed(), 1);

    QTextStream out(stdout);
    out << "exit code " << code << ", " << lines << " lines, " << characters << " characters in "
        << ms << " ms: " << qint64(lines * 1000.0 / ms) << " lines/s\n";
    // A pipeline's status is that of its last command, head, so yes ending on the closed pipe
    // leaves code at 0.
    return code == 0 && lines == lineCount ? 0 : 1;
}
