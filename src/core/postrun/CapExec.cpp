#include "CapExec.h"

#include "core/postrun/CaptureLineSplitter.h"
#include "core/postrun/CapturedProcess.h"
#include "core/text/TextCodec.h"

#include <QProcess>

namespace {

constexpr int waitCycleMs = 30;
constexpr int stopGraceMs = 500;
constexpr int killedAfterCancel = -3;

} // namespace

int ExecAndCapture(const QString &program, const QString &parameters,
                   const QString &workingDirectory, const LineSink &sink, const IdleCallback &idle)
{
    CapturedProcess process;
    switch (process.start(program, QProcess::splitCommand(parameters), workingDirectory)) {
    case CapturedProcess::Start::PipesFailed:
        return -2;
    case CapturedProcess::Start::StartFailed:
        return -1;
    case CapturedProcess::Start::Started:
        break;
    }

    CaptureLineSplitter pending;
    bool cancel = false;
    const auto readPipeOutput = [&] {
        cancel = sink(QString());
        process.readAvailable(pending.bytes());
        pending.deliverLines(sink, cancel);
    };

    // The wait also ends when output arrives, so a chatty program is read as
    // fast as it writes instead of one pipe buffer per cycle.
    while (!process.waitForOutputOrEnd(waitCycleMs)) {
        readPipeOutput();
        idle();
        if (cancel)
            break;
    }
    readPipeOutput();
    const QByteArray remainder = pending.takeRemainder();
    if (!remainder.isEmpty())
        cancel = sink(DecodeUtf8OrWindows1252(remainder));

    if (cancel) {
        process.interrupt();
        if (!process.waitForEnd(stopGraceMs)) {
            process.killGroup();
            process.reap();
            return killedAfterCancel;
        }
    }
    const int code = process.exitCode();
    // Whatever a cancelled or failed program left running is of no further use.
    if (cancel || code != 0)
        process.killGroup();
    process.reap();
    return code;
}
