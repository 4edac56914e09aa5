#include "ConsoleUserInterface.h"

#include "core/console/CancelSignals.h"
#include "core/console/RunReport.h"
#include "core/console/Terminal.h"
#include "core/system/SystemError.h"

#include <cerrno>
#include <utility>

namespace {
// Beyond this much output of a captured program it is written without waiting
// for the end of the read.
constexpr qsizetype flushThreshold = 1 << 16;
// How often a run looks whether the readers of its streams are still there.
constexpr qint64 lookIntervalMs = 30;
} // namespace

ConsoleUserInterface::ConsoleUserInterface(QIODevice &out, QIODevice &err) : m_out{out}, m_err{err}
{
    m_sinceLook.start();
}

ConsoleUserInterface::~ConsoleUserInterface()
{
    endRun();
}

void ConsoleUserInterface::beginRun(RunReport *report)
{
    m_report = report;
    if (IsTerminal(m_err.device))
        m_progress.emplace();
}

void ConsoleUserInterface::endRun()
{
    clearProgress();
    m_progress.reset();
    flush();
    m_report = nullptr;
}

void ConsoleUserInterface::write(Stream &stream, const QByteArray &bytes)
{
    if (stream.lost || bytes.isEmpty())
        return;
    if (stream.device.write(bytes) != bytes.size())
        lose(stream, stream.device.errorString());
}

// The run cannot be followed any more: it ends as cancelled. What went wrong
// is told on the other stream while that one still works.
void ConsoleUserInterface::lose(Stream &stream, const QString &reason)
{
    stream.lost = true;
    m_outputLost = true;
    TheRunState().cancelRequested = true;
    const bool out = &stream == &m_out;
    const QString text =
        QStringLiteral("Beim Schreiben auf die %1 ist ein Fehler aufgetreten (%2), "
                       "der Vorgang wird abgebrochen.")
            .arg(out ? QStringLiteral("Standardausgabe") : QStringLiteral("Standardfehlerausgabe"),
                 reason);
    if (m_report)
        m_report->fault(text);
    if (out)
        writeErr(text);
    else
        addStatusLine(text);
}

// A long step writes nothing for a while: a reader that has gone is noticed
// during the step, not at the next line.
void ConsoleUserInterface::lookForReaders()
{
    if (!m_sinceLook.hasExpired(lookIntervalMs))
        return;
    m_sinceLook.restart();
    for (Stream *stream : {&m_out, &m_err}) {
        if (!stream->lost && ReaderGone(stream->device))
            lose(*stream, SystemErrorText(EPIPE));
    }
}

void ConsoleUserInterface::flush()
{
    if (m_pending.isEmpty())
        return;
    clearProgress();
    write(m_out, std::exchange(m_pending, {}));
}

void ConsoleUserInterface::writeErr(const QString &text)
{
    flush();
    clearProgress();
    write(m_err, text.toUtf8() + '\n');
}

void ConsoleUserInterface::clearProgress()
{
    if (m_progress)
        write(m_err, m_progress->clear());
}

void ConsoleUserInterface::showProgress()
{
    if (m_progress && !m_launchedProgramRuns && m_progress->due())
        write(m_err, m_progress->draw(TerminalColumns(m_err.device)));
}

void ConsoleUserInterface::addStatusLine(const QString &text)
{
    m_pending += text.toUtf8();
    m_pending += '\n';
    if (!m_capturedProgramRuns || m_pending.size() >= flushThreshold)
        flush();
}

void ConsoleUserInterface::pollCancel()
{
    const int received = CancelSignals::received();
    if (received > 0 || m_outputLost)
        TheRunState().cancelRequested = true;
    if (received > 1 && m_secondCancel)
        m_secondCancel();
}

void ConsoleUserInterface::processPendingEvents()
{
    pollCancel();
    lookForReaders();
    showProgress();
}

void ConsoleUserInterface::showOkBox(const QString &text)
{
    if (m_report)
        m_report->fault(text);
    writeErr(text);
}

bool ConsoleUserInterface::askYesNo(const QString &text, const QString &caption)
{
    writeErr(caption + QStringLiteral(": ") + text + QStringLiteral(" -> Nein"));
    return false;
}

void ConsoleUserInterface::entryStarted(int number, int count, const QString &source,
                                        const QString &target)
{
    if (m_report)
        m_report->entryStarted(source, target);
    if (m_progress) {
        m_progress->entryStarted(number, count);
        showProgress();
    }
}

void ConsoleUserInterface::fileStarted(const QString &source)
{
    if (m_progress) {
        m_progress->fileStarted(source);
        showProgress();
    }
}

void ConsoleUserInterface::fileFinished(const QString &source, const QString &target,
                                        CopyOutcome outcome, qint64 bytes, const QString &error)
{
    if (m_report)
        m_report->fileFinished(source, target, outcome, error, bytes);
    if (m_progress)
        m_progress->fileFinished(bytes);
    // A tree copy has no event poll of its own; a second cancel or a reader
    // that went away must not wait for the whole tree.
    lookForReaders();
    pollCancel();
}

void ConsoleUserInterface::versionTested(const QString &file, const QString &version,
                                         const QString &referenceVersion)
{
    if (m_report)
        m_report->versionTested(file, version, referenceVersion);
}

void ConsoleUserInterface::postRunStarted(int number, int count, const PostRunRecord &record)
{
    if (m_report)
        m_report->postRunStarted(record);
    m_capturedProgramRuns = record.mode == PostRunMode::Captured;
    // A launched program writes to the same streams itself: the progress line
    // keeps out of its way.
    if (record.mode == PostRunMode::Launched) {
        clearProgress();
        m_launchedProgramRuns = true;
    }
    if (m_progress) {
        m_progress->postRunStarted(number, count, record.program);
        showProgress();
    }
}

void ConsoleUserInterface::postRunFinished(const PostRunRecord &record)
{
    m_launchedProgramRuns = false;
    m_capturedProgramRuns = false;
    flush();
    if (m_report)
        m_report->postRunFinished(record);
}

void ConsoleUserInterface::staleFileRemoved(const QString &path)
{
    if (m_report)
        m_report->staleFileRemoved(path);
}

void ConsoleUserInterface::staleFileKept(const QString &path)
{
    if (m_report)
        m_report->staleFileKept(path);
}
