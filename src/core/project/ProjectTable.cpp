/*
 * Keeps rows of text and integer cells in memory, with one current row and an edit state that the
 * moving and changing methods share. Text goes in through CellValue, which cuts, checks or
 * converts it, and comes out through ReadCell. Moving or inserting first posts a row still in
 * edit, and its afterPost handler runs before the operation goes on. Changes of rows, order or
 * edit state call Changed(), which gives the table a fresh version.
 */
#include "ProjectTable.h"

#include "core/text/TextRules.h"

#include <algorithm>
#include <atomic>

namespace {

// A whole decimal number in the 32-bit signed range: optional sign, digits
// only, as many leading zeros as it likes ("0000000000005" is 5).
bool parseInt32(const QString &text, qint32 *value)
{
    const bool negative = text.startsWith(u'-');
    qsizetype first = (negative || text.startsWith(u'+')) ? 1 : 0;
    if (first == text.size())
        return false;
    for (qsizetype k = first; k < text.size(); ++k) {
        if (text.at(k) < u'0' || text.at(k) > u'9')
            return false;
    }
    // The last digit stays, so "000" becomes "0" and not an empty text.
    while (first + 1 < text.size() && text.at(first) == u'0')
        ++first;
    // Ten digits hold every 32-bit value; more are out of range for sure.
    if (text.size() - first > 10)
        return false;
    const qlonglong magnitude = QStringView(text).mid(first).toLongLong();
    // The range is checked after the sign is applied: "2147483648" is refused, but "-2147483648"
    // is the lowest valid value.
    const qlonglong number = negative ? -magnitude : magnitude;
    if (number < INT32_MIN || number > INT32_MAX)
        return false;
    *value = qint32(number);
    return true;
}

// Counts the states of all tables, so that two never share a version.
std::atomic<quint64> tableStates{0};

} // namespace

ProjectTable::ProjectTable(QList<ColumnDef> columns) : m_columns(std::move(columns))
{
    Changed();
}

void ProjectTable::Changed()
{
    m_version = ++tableStates;
}

int ProjectTable::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ProjectTable::MoveFirst()
{
    LeaveEditState();
    m_current = 0;
    m_atEnd = m_rows.isEmpty();
}

// On the last row only m_atEnd turns; m_current stays, so ColumnText goes on reading that row.
void ProjectTable::MoveNext()
{
    LeaveEditState();
    if (m_current + 1 < m_rows.size())
        ++m_current;
    else
        m_atEnd = true;
}

void ProjectTable::MoveTo(int rowNumber)
{
    LeaveEditState();
    // Worked out after the edit was posted, since an afterPost handler may reorder the rows. With
    // three rows, MoveTo(9) gives index 2 and MoveTo(0) index 0.
    m_current = std::clamp(rowNumber - 1, 0, std::max(0, RowCount() - 1));
    m_atEnd = m_rows.isEmpty();
}

QString ProjectTable::ReadCell(const Row &row, int column) const
{
    const QVariant &cell = row.cells.at(column);
    if (cell.isNull())
        return {};
    if (m_columns.at(column).integer)
        return QString::number(cell.toInt());
    return TrimControls(cell.toString());
}

QString ProjectTable::ColumnText(int column) const
{
    if (m_rows.isEmpty() || column < 0 || column >= ColumnCount())
        return {};
    return ReadCell(m_rows.at(m_current), column);
}

QString ProjectTable::ColumnText(const QString &column) const
{
    return ColumnText(ColumnIndex(column));
}

QString ProjectTable::CellText(int rowNumber, int column) const
{
    // rowNumber is not checked here and must lie between 1 and RowCount().
    return ReadCell(m_rows.at(rowNumber - 1), column);
}

bool ProjectTable::IsCellSet(int rowNumber, int column) const
{
    return !m_rows.at(rowNumber - 1).cells.at(column).isNull();
}

bool ProjectTable::HeldByOtherRow(int column, const QString &text, Bookmark rowId) const
{
    const QString key = UpperAsciiLetters(text);
    if (key.isEmpty())
        return false;
    // The row's own id is left out, so a row can take its own name again, also in other letter
    // case.
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const Row &row) {
        return row.id != rowId && UpperAsciiLetters(ReadCell(row, column)) == key;
    });
}

bool ProjectTable::CellValue(int column, const QString &text, Bookmark rowId, QVariant *value,
                             QString *error) const
{
    const ColumnDef &def = m_columns.at(column);
    if (!def.integer) {
        // Cut before the check, so that the compared text is the one the cell will give back: with
        // width 100, two names that differ only from the 101st character on collide.
        const QString kept = text.left(def.width);
        if (def.unique && HeldByOtherRow(column, TrimControls(kept), rowId)) {
            if (error)
                *error = QStringLiteral("Der Name \"%1\" ist bereits vergeben. Das Feld \"%2\" "
                                        "nimmt nur einen Namen, den keine andere Zeile hat, oder "
                                        "bleibt leer.")
                             .arg(TrimControls(kept), def.name);
            return false;
        }
        *value = kept;
        return true;
    }
    // Only a truly empty text unsets the cell; a single blank goes to parseInt32 and is refused.
    if (text.isEmpty()) {
        *value = QVariant();
        return true;
    }
    qint32 number = 0;
    if (!parseInt32(text, &number)) {
        if (error)
            *error = QStringLiteral("\"%1\" ist keine ganze Zahl. Das Feld \"%2\" nimmt eine ganze "
                                    "Zahl von -2147483648 bis 2147483647 oder bleibt leer.")
                         .arg(text, def.name);
        return false;
    }
    *value = number;
    return true;
}

bool ProjectTable::StoreCell(Row &row, int column, const QString &text, QString *error) const
{
    QVariant value;
    if (!CellValue(column, text, row.id, &value, error))
        return false;
    row.cells[column] = std::move(value);
    return true;
}

bool ProjectTable::AcceptsText(int column, const QString &text, QString *error) const
{
    QVariant value;
    // In an empty table GetBookmark() gives 0, an id no row has, since m_nextId starts at 1.
    return column >= 0 && column < ColumnCount() &&
           CellValue(column, text, GetBookmark(), &value, error);
}

bool ProjectTable::InsertRow(const QStringList &values, QString *error)
{
    LeaveEditState();
    // The row is filled outside the table and uses up its id only after its values were accepted,
    // so a refusal leaves no half-filled row behind.
    Row row{m_nextId, QList<QVariant>(ColumnCount())};
    for (int i = 0; i < std::min<qsizetype>(values.size(), ColumnCount()); ++i) {
        if (!StoreCell(row, i, values.at(i), error))
            return false;
    }
    ++m_nextId;
    // The new row takes the index of the current one and so becomes current itself: inserting A,
    // B, C in turn gives C, B, A unless a handler reorders them.
    m_rows.insert(m_rows.isEmpty() ? 0 : m_current, std::move(row));
    Changed();
    m_atEnd = false;
    Raise(afterPost);
    return true;
}

void ProjectTable::DeleteRow()
{
    // An insert not yet posted is no stored row, so it goes without afterDelete.
    if (m_state == State::Insert) {
        CancelRow();
        return;
    }
    m_state = State::Browse;
    if (m_rows.isEmpty())
        return;
    m_rows.remove(m_current);
    Changed();
    // The next row has moved up into m_current; only after deleting the last row must the index
    // step back.
    if (m_current >= m_rows.size())
        m_current = std::max(0, RowCount() - 1);
    m_atEnd = m_rows.isEmpty();
    Raise(afterDelete);
}

void ProjectTable::ClearTable()
{
    m_state = State::Browse;
    const bool hadRows = !m_rows.isEmpty();
    m_rows.clear();
    Changed();
    m_current = 0;
    m_atEnd = true;
    if (hadRows)
        Raise(afterDelete);
}

void ProjectTable::BeginInsert()
{
    LeaveEditState();
    m_rows.insert(m_rows.isEmpty() ? 0 : m_current,
                  Row{m_nextId++, QList<QVariant>(ColumnCount())});
    Changed();
    m_atEnd = false;
    m_state = State::Insert;
}

void ProjectTable::EditRow()
{
    // In Edit or Insert this does nothing, so m_rowBeforeEdit keeps the row as it was before the
    // first change and CancelRow can restore it.
    if (m_state != State::Browse || m_rows.isEmpty())
        return;
    m_rowBeforeEdit = m_rows.at(m_current);
    m_state = State::Edit;
    Changed();
    Raise(afterEdit);
}

bool ProjectTable::SetColumnText(int column, const QString &text, QString *error)
{
    if (column < 0 || column >= ColumnCount() || m_rows.isEmpty())
        return false;
    EditRow();
    Changed();
    return StoreCell(m_rows[m_current], column, text, error);
}

bool ProjectTable::SetColumnText(const QString &column, const QString &text, QString *error)
{
    return SetColumnText(ColumnIndex(column), text, error);
}

void ProjectTable::PostRow()
{
    if (m_state == State::Browse)
        return;
    // Set before afterPost runs: a handler that moves the current row gets back here through
    // LeaveEditState, finds Browse and returns, rather than raising the event again without end.
    m_state = State::Browse;
    Changed();
    Raise(afterPost);
}

void ProjectTable::CancelRow()
{
    if (m_state == State::Edit) {
        m_rows[m_current] = m_rowBeforeEdit;
    } else if (m_state == State::Insert) {
        m_rows.remove(m_current);
        m_current = std::min(m_current, std::max(0, RowCount() - 1));
        m_atEnd = m_rows.isEmpty();
    }
    m_state = State::Browse;
    Changed();
}

void ProjectTable::LeaveEditState()
{
    // Moving away from a row in edit stores it, as a data-bound grid does.
    PostRow();
}

ProjectTable::Bookmark ProjectTable::GetBookmark() const
{
    return m_rows.isEmpty() ? 0 : m_rows.at(m_current).id;
}

bool ProjectTable::GotoBookmark(Bookmark bookmark)
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [bookmark](const Row &row) { return row.id == bookmark; });
    if (found == m_rows.cend())
        return false;
    LeaveEditState();
    m_current = int(found - m_rows.cbegin());
    m_atEnd = false;
    return true;
}

void ProjectTable::SortByIntegerColumn(int column)
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [column](const Row &a, const Row &b) {
        const QVariant &x = a.cells.at(column);
        const QVariant &y = b.cells.at(column);
        // Set cells come before unset ones and two unset ones count as equal, so 3, unset, 1
        // becomes 1, 3, unset. Rows with equal numbers keep their order.
        if (x.isNull() || y.isNull())
            return !x.isNull() && y.isNull();
        return x.toInt() < y.toInt();
    });
    Changed();
    m_current = 0;
    m_atEnd = m_rows.isEmpty();
}

void ProjectTable::Raise(const std::function<void()> &event) const
{
    if (event)
        event();
}
