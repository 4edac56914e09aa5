/*
 * Keeps a table of a deploy run in step with the run's events and formats its cells in German on
 * demand. An entry's start appends a row above the sums row, finished files raise that entry's
 * counters and the sums together, and the next entry, the first operation, a stale file or the
 * run's end fixes its duration. Row numbers follow from the entry list and the started flag, so
 * both change only inside Qt's begin/end calls. Events that report entries or files count only
 * between runStarted() and runFinished().
 */
#include "RunSummaryModel.h"

#include <QLocale>

namespace {

// The outcome each count column shows.
CopyOutcome outcomeOf(int column)
{
    // The columns show Angepasst before Fehler while CopyOutcome has Failed (2) before Adjusted
    // (3), so an offset from Kopiert would swap the two.
    switch (column) {
    case RunSummaryModel::Gleich:
        return CopyOutcome::Equal;
    case RunSummaryModel::Angepasst:
        return CopyOutcome::Adjusted;
    case RunSummaryModel::Fehler:
        return CopyOutcome::Failed;
    default:
        return CopyOutcome::Copied;
    }
}

const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

} // namespace

RunSummaryModel::RunSummaryModel(QObject *parent) : QAbstractTableModel(parent) {}

void RunSummaryModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_total = {};
    m_runEndMs = -1;
    m_running = false;
    m_started = false;
    endResetModel();
}

void RunSummaryModel::runStarted()
{
    // The reset must be complete before the insertion begins: row 0, the sums, then enters an
    // empty model.
    clear();
    beginInsertRows({}, 0, 0);
    m_started = true;
    m_running = true;
    m_clock.start();
    endInsertRows();
}

void RunSummaryModel::runFinished()
{
    if (!m_running)
        return;
    // Ends the entry before the run's time is taken, so that it cannot end after the run.
    endEntry();
    m_runEndMs = elapsedMs();
    m_running = false;
    refresh();
}

qint64 RunSummaryModel::elapsedMs() const
{
    return m_clock.isValid() ? m_clock.elapsed() : 0;
}

void RunSummaryModel::entryStarted(int number, int, const QString &source, const QString &target)
{
    if (!m_running)
        return;
    // Must precede the append, as endEntry() looks at the last entry only.
    endEntry();
    // The sums row's present place: with two entries the new one becomes row 2 and the sums move
    // to 3.
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append({number, source, target, {}, elapsedMs(), -1});
    endInsertRows();
}

void RunSummaryModel::fileFinished(const QString &, const QString &, CopyOutcome outcome, qint64,
                                   const QString &)
{
    // A file reported before the first entry is left out of the sums too, so they always match the
    // rows.
    if (!m_running || m_entries.isEmpty())
        return;
    ++m_entries.last().files[size_t(outcome)];
    ++m_total[size_t(outcome)];
}

void RunSummaryModel::postRunStarted(int, int, const PostRunRecord &)
{
    endEntry();
}

void RunSummaryModel::staleFileRemoved(const QString &)
{
    endEntry();
}

void RunSummaryModel::staleFileKept(const QString &)
{
    endEntry();
}

// The entry in hand, if any, ends now and shows its final counts.
void RunSummaryModel::endEntry()
{
    // The first end stands, so repeated calls, as for several stale files, do not lengthen the
    // entry.
    if (m_entries.isEmpty() || m_entries.last().endMs >= 0)
        return;
    m_entries.last().endMs = elapsedMs();
    const int row = int(m_entries.size()) - 1;
    rowsChanged(row, row);
}

void RunSummaryModel::refresh()
{
    // Without a run there is no row to report. With three entries rows 2 and 3 are reported, with
    // none just row 0.
    if (!m_started)
        return;
    // The last entry and the total, below it.
    rowsChanged(std::max(0, int(m_entries.size()) - 1), int(m_entries.size()));
}

void RunSummaryModel::rowsChanged(int first, int last)
{
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

int RunSummaryModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_started)
        return 0;
    return int(m_entries.size()) + 1;
}

int RunSummaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunSummaryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool total = index.row() == m_entries.size();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return total ? totalData(column) : entryData(m_entries.at(index.row()), column);
    case Qt::ToolTipRole:
        if (total || column != Quelldatei)
            return {};
        // Both paths go in with one arg() call, so a "%2" within the source path is not replaced.
        return QStringLiteral("von: \"%1\" nach: \"%2\"")
            .arg(m_entries.at(index.row()).source, m_entries.at(index.row()).target);
    case Qt::TextAlignmentRole:
        return column == Quelldatei ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant RunSummaryModel::countText(const Counts &files, int column) const
{
    return german().toString(files[size_t(outcomeOf(column))]);
}

QVariant RunSummaryModel::entryData(const Entry &entry, int column) const
{
    switch (column) {
    case Nr:
        return entry.number;
    case Quelldatei:
        return entry.source;
    case Dauer:
        return durationText((entry.endMs >= 0 ? entry.endMs : elapsedMs()) - entry.startMs);
    default:
        return countText(entry.files, column);
    }
}

QVariant RunSummaryModel::totalData(int column) const
{
    switch (column) {
    case Nr:
        return {};
    case Quelldatei:
        return QStringLiteral("Gesamt");
    case Dauer:
        // Measured from the run's start, so it includes time outside the entries, such as the
        // operations.
        return durationText(m_runEndMs >= 0 ? m_runEndMs : elapsedMs());
    default:
        return countText(m_total, column);
    }
}

QVariant RunSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {QStringLiteral("Nr"),        QStringLiteral("Quelldatei"),
                                       QStringLiteral("Kopiert"),   QStringLiteral("Gleich"),
                                       QStringLiteral("Angepasst"), QStringLiteral("Fehler"),
                                       QStringLiteral("Dauer")};
    return titles.value(section);
}

QString RunSummaryModel::durationText(qint64 ms)
{
    // Rounding comes before the choice of unit: 59949 ms gives 599 tenths, "59,9 s", but 59950
    // gives 600 and reads "1:00 min", never "60,0 s".
    const qint64 tenths = (ms + 50) / 100;
    if (tenths < 600)
        return german().toString(double(tenths) / 10, 'f', 1) + QStringLiteral(" s");
    const qint64 seconds = (ms + 500) / 1000;
    const auto twoDigits = [](qint64 value) {
        return QString::number(value).rightJustified(2, u'0');
    };
    if (seconds < 3600)
        return QString::number(seconds / 60) + u':' + twoDigits(seconds % 60) +
               QStringLiteral(" min");
    return QString::number(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' +
           twoDigits(seconds % 60) + QStringLiteral(" h");
}
