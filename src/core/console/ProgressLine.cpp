#include "ProgressLine.h"

#include <QLocale>

namespace {

constexpr qint64 redrawIntervalMs = 100;
const QByteArray eraseToEnd = QByteArrayLiteral("\x1b[K");

// The longest front of head that fits into room and ends where one of its
// parts ends (before ", "; in the first part, before a blank), so that no
// figure is cut and none loses its unit; empty when none fits.
QString headFitted(const QString &head, qsizetype room)
{
    if (head.size() <= room)
        return head;
    for (const QString &boundary : {QStringLiteral(", "), QStringLiteral(" ")}) {
        const qsizetype end = head.lastIndexOf(boundary, room);
        if (end > 0)
            return head.left(end);
    }
    return {};
}

// The text cut to columns - 1 characters (the last column would make some
// terminals wrap), the front of the file name giving way first.
QString fitted(const QString &head, const QString &current, int columns)
{
    const qsizetype room = qMax(columns - 1, 1);
    const QString separator = current.isEmpty() ? QString() : QStringLiteral(": ");
    const qsizetype left = room - head.size() - separator.size();
    if (current.size() <= left)
        return head + separator + current;
    if (left > 1)
        return head + separator + u'…' + current.right(left - 1);
    return headFitted(head, room);
}

} // namespace

void ProgressLine::entryStarted(int number, int count)
{
    m_step = QStringLiteral("Eintrag %1 von %2").arg(number).arg(count);
    m_current.clear();
    m_changed = true;
}

void ProgressLine::postRunStarted(int number, int count, const QString &program)
{
    m_step = QStringLiteral("Vorgang %1 von %2").arg(number).arg(count);
    m_current = program;
    m_changed = true;
}

void ProgressLine::fileStarted(const QString &source)
{
    m_current = source;
    m_changed = true;
}

void ProgressLine::fileFinished(qint64 bytes)
{
    ++m_files;
    m_bytes += bytes;
    m_changed = true;
}

QString ProgressLine::head() const
{
    const QString files =
        m_files == 1 ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(m_files);
    const QString bytes =
        QLocale(QLocale::German).formattedDataSize(m_bytes, 1, QLocale::DataSizeSIFormat);
    return QStringLiteral("%1, %2, %3").arg(m_step, files, bytes);
}

QString ProgressLine::text() const
{
    return m_current.isEmpty() ? head() : head() + QStringLiteral(": ") + m_current;
}

bool ProgressLine::due() const
{
    return m_changed && !m_step.isEmpty() &&
           (!m_sinceDraw.isValid() || m_sinceDraw.hasExpired(redrawIntervalMs - 1));
}

QByteArray ProgressLine::draw(int columns)
{
    m_sinceDraw.start();
    m_changed = false;
    m_shown = true;
    // Written over the line shown, then the rest of that erased: no flicker.
    return '\r' + fitted(head(), m_current, columns).toUtf8() + eraseToEnd;
}

QByteArray ProgressLine::clear()
{
    if (!m_shown)
        return {};
    m_shown = false;
    m_changed = true; // to be drawn again at the next chance
    return '\r' + eraseToEnd;
}
