#include "ConsoleUserInterface.h"

#include "core/console/CancelSignals.h"

namespace {
// Beyond this much unwritten output a write happens without waiting for a poll.
constexpr qsizetype flushThreshold = 1 << 16;
// The wait cycle of a captured program: output is never held back longer.
constexpr qint64 flushIntervalMs = 30;
} // namespace

ConsoleUserInterface::ConsoleUserInterface(QIODevice &out, QIODevice &err) : m_out(out), m_err(err)
{
    m_sinceFlush.start();
}

ConsoleUserInterface::~ConsoleUserInterface()
{
    flush();
}

void ConsoleUserInterface::flush()
{
    if (m_pending.isEmpty())
        return;
    m_sinceFlush.restart();
    m_out.write(m_pending);
    m_pending.clear();
}

void ConsoleUserInterface::addStatusLine(const QString &text)
{
    // The first line after a quiet spell goes out at once, so that a watcher
    // sees it even when a long step without event polls follows; lines of a
    // burst wait for the next poll (one clock read per burst, not per line).
    const bool firstOfBurst = m_pending.isEmpty();
    m_pending += text.toUtf8();
    m_pending += '\n';
    if (m_pending.size() >= flushThreshold ||
        (firstOfBurst && m_sinceFlush.hasExpired(flushIntervalMs)))
        flush();
}

void ConsoleUserInterface::processPendingEvents()
{
    if (CancelSignals::received())
        CancelRequested = true;
    if (m_sinceFlush.hasExpired(flushIntervalMs))
        flush();
}

void ConsoleUserInterface::showOkBox(const QString &text)
{
    flush();
    m_err.write(text.toUtf8() + '\n');
}

bool ConsoleUserInterface::askYesNo(const QString &text, const QString &caption)
{
    flush();
    m_err.write((caption + QStringLiteral(": ") + text + QStringLiteral(" -> Nein\n")).toUtf8());
    return false;
}
