#include "FileListModel.h"

#include <QStringList>

#include <algorithm>
#include <numeric>

namespace {

const QStringList titles = {QStringLiteral("Quelldatei"), QStringLiteral("Ziel"),
                            QStringLiteral("Zieldateiname"), QStringLiteral("Flags"),
                            QStringLiteral("Nr")};

// The digits a text begins with, without leading zeros; a null view when it
// does not begin with a digit.
QStringView leadingNumber(const QString &text)
{
    qsizetype end = 0;
    // isDigit() also accepts digits of other scripts; the limit of 128 keeps to 0 to 9, on which
    // the comparison as digit strings rests.
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
        ++end;
    if (end == 0)
        return {};
    qsizetype start = 0;
    // Stops before the last digit, so "007a" gives "7" and "000" gives "0" rather than an empty
    // view. The view points into text and must not outlive it.
    while (start + 1 < end && text.at(start) == u'0')
        ++start;
    return QStringView(text).mid(start, end - start);
}

} // namespace

int CompareTitleTexts(const QString &a, const QString &b)
{
    const QStringView x = leadingNumber(a);
    const QStringView y = leadingNumber(b);
    if (!x.isNull() && !y.isNull()) {
        // Compared as digit strings, so numbers of any length are ordered right.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        if (const int byValue = x.compare(y))
            return byValue;
    } else if (!x.isNull() || !y.isNull()) {
        return x.isNull() ? 1 : -1;
    }
    // Also settles equal numbers: "007" and "7" tie above, and "007" comes first because '0' is
    // below '7'.
    return a.compare(b);
}

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

// The displayed rows sorted by their positions.
QList<int> FileListModel::entryOrder() const
{
    QList<int> order(m_lines.size());
    for (int row = 0; row < m_positions.size(); ++row)
        order[m_positions.at(row)] = row;
    return order;
}

void FileListModel::setLines(QList<FileLine> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_positions.resize(m_lines.size());
    std::iota(m_positions.begin(), m_positions.end(), 0);
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    endResetModel();
}

QList<FileLine> FileListModel::linesInOrder() const
{
    QList<FileLine> ordered;
    ordered.reserve(m_lines.size());
    for (int row : entryOrder())
        ordered << m_lines.at(row);
    return ordered;
}

// order[n] is the row that comes to position n.
void FileListModel::applyOrder(const QList<int> &order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newRow(order.size());
    QList<FileLine> sorted;
    QList<int> positions;
    sorted.reserve(m_lines.size());
    positions.reserve(m_lines.size());
    for (int position = 0; position < order.size(); ++position) {
        newRow[order.at(position)] = position;
        sorted << std::move(m_lines[order.at(position)]);
        positions << m_positions.at(order.at(position));
    }
    m_lines = std::move(sorted);
    m_positions = std::move(positions);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to << this->index(newRow.at(index.row()), index.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::changeLines(const QList<int> &rows,
                                const std::function<void(FileLine &)> &change, bool sourcesSet)
{
    for (int row : rows) {
        change(m_lines[row]);
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
    if (!sourcesSet)
        return;
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    applyOrder(entryOrder());
}

// Removed from the bottom up in runs of neighbouring rows, so that removing
// every line costs one step, not one per line. The lines after a removed one
// move up one position.
void FileListModel::removeLines(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<int> removed;
    for (int row : std::as_const(rows))
        removed << m_positions.at(row);
    std::sort(removed.begin(), removed.end());
    for (int &position : m_positions)
        position -=
            int(std::lower_bound(removed.cbegin(), removed.cend(), position) - removed.cbegin());
    while (!rows.isEmpty()) {
        const int last = rows.takeLast();
        int first = last;
        while (!rows.isEmpty() && rows.constLast() == first - 1)
            first = rows.takeLast();
        beginRemoveRows({}, first, last);
        m_lines.remove(first, last - first + 1);
        m_positions.remove(first, last - first + 1);
        endRemoveRows();
    }
}

void FileListModel::titleClicked(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    if (column == m_sortColumn) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    QList<int> order(m_lines.size());
    std::iota(order.begin(), order.end(), 0);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(order.begin(), order.end(), [this, column, descending](int a, int b) {
        const int result = column == Nr
                               ? m_positions.at(a) - m_positions.at(b)
                               : CompareTitleTexts(m_lines.at(a)[column], m_lines.at(b)[column]);
        return descending ? result > 0 : result < 0;
    });
    applyOrder(order);
}

QString FileListModel::copyText(QList<int> rows) const
{
    if (rows.isEmpty()) {
        rows.resize(m_lines.size());
        std::iota(rows.begin(), rows.end(), 0);
    }
    std::sort(rows.begin(), rows.end());
    QString text = titles.mid(0, Nr).join(u'\t') + u'\n';
    for (int row : std::as_const(rows)) {
        const FileLine &line = m_lines.at(row);
        text += line[Quelldatei] + u'\t' + line[Ziel] + u'\t' + line[Zieldateiname] + u'\t' +
                line[Flags] + u'\n';
    }
    return text;
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no rows below a cell, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (index.column() == Nr && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == Nr)
        return QString::number(m_positions.at(index.row()) + 1);
    return m_lines.at(index.row())[index.column()];
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return titles.value(section);
}
