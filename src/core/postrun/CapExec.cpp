#include "CapExec.h"

#include "core/postrun/CaptureLineSplitter.h"
#include "core/postrun/CapturedProcess.h"
#include "core/text/CodePageDecoder.h"

namespace {

constexpr int waitCycleMs = 30;
constexpr int stopGraceMs = 500;
constexpr int killedAfterCancel = -3;

} // namespace

int ExecAndCapture(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory, const LineSink &sink, const IdleCallback &idle,
                   int oemCodePage)
{
    CapturedProcess process;
    switch (process.start(program, arguments, workingDirectory)) {
    case CapturedProcess::Start::PipesFailed:
        return -2;
    case CapturedProcess::Start::StartFailed:
        return -1;
    case CapturedProcess::Start::Started:
        break;
    }

    CodePageDecoder decoder(oemCodePage);
    CaptureLineSplitter pending;
    bool cancel = false;
    const auto readPipeOutput = [&] {
        cancel = sink(QString());
        process.readAvailable(pending.bytes());
        pending.deliverLines(sink, decoder, cancel);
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
        cancel = sink(decoder.decode(remainder));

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
