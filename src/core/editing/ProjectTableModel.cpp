/*
 * Presents a ProjectTable, which works through one current row, as a Qt model whose current row is
 * that same row. m_ids holds the bookmarks of the rows as the views know them; it gives the row
 * count and finds rows again after the table has been reordered. Before the current row changes,
 * finishRow() stores a row in edit or drops a new row that nobody has touched. m_updating is set
 * while rows are added or removed, so that a view reacting to those signals cannot move the
 * current row.
 */
#include "ProjectTableModel.h"

#include "core/ui/UserInterface.h"

#include <QHash>

ProjectTableModel::ProjectTableModel(ProjectTable &table, QStringList titles, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_titles(std::move(titles)), m_ids(readRowIds())
{
}

// Walking moves the shared current row, so it is put back exactly, end mark
// included. Only called while no row is in edit (walking would store it).
QList<ProjectTable::Bookmark> ProjectTableModel::readRowIds() const
{
    QList<ProjectTable::Bookmark> ids;
    const int count = m_table.RowCount();
    if (count == 0)
        return ids;
    const int current = m_table.RowNumber();
    const bool atEnd = m_table.AtEnd();
    ids.reserve(count);
    for (int row = 1; row <= count; ++row) {
        m_table.MoveTo(row);
        ids << m_table.GetBookmark();
    }
    // MoveTo() followed by MoveNext() brings back the end mark, given that the table stood on its
    // last row.
    m_table.MoveTo(current);
    if (atEnd)
        m_table.MoveNext();
    return ids;
}

// Rows are removed or added at the end and the rest shown anew rather than the
// model reset, so that the grid keeps its column widths.
void ProjectTableModel::reload()
{
    // Has to come first, because reading the bookmarks walks the table and would store a row in
    // edit.
    finishRow();
    const QList<ProjectTable::Bookmark> ids = readRowIds();
    const int oldCount = int(m_ids.size());
    const int newCount = int(ids.size());
    m_updating = true;
    if (newCount < oldCount) {
        // From 5 rows to 3, rows 3 and 4 are reported as removed, whichever rows really went;
        // dataChanged below makes the views read the remaining ones again. m_ids changes between
        // the begin and end calls because rowCount() depends on it.
        beginRemoveRows({}, newCount, oldCount - 1);
        m_ids = ids;
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_ids = ids;
        endInsertRows();
    } else {
        m_ids = ids;
    }
    m_updating = false;
    if (newCount > 0)
        emit dataChanged(index(0, 0), index(newCount - 1, columnCount() - 1));
    emit editStateChanged();
    syncCurrent();
}

void ProjectTableModel::syncCurrent()
{
    // All row headers are refreshed, since the row that has lost the indicator is not known here.
    if (!m_ids.isEmpty())
        emit headerDataChanged(Qt::Vertical, 0, int(m_ids.size()) - 1);
    emit currentRowChanged(currentRow());
}

int ProjectTableModel::currentRow() const
{
    // The table counts rows from 1, the model from 0.
    return m_table.RowNumber() - 1;
}

int ProjectTableModel::setCurrentRow(int row)
{
    if (m_updating || row < 0 || row >= m_ids.size() || row == currentRow())
        return row;
    // Taken before finishRow(), which can shift rows. With an untouched new row at 2, going to row
    // 5 drops that row and ends on row 4, so callers must go on with the returned number.
    const ProjectTable::Bookmark target = m_ids.at(row);
    finishRow();
    m_table.GotoBookmark(target);
    emit editStateChanged();
    syncCurrent();
    return currentRow();
}

void ProjectTableModel::insertAtCurrent()
{
    // An untouched new row is already waiting, so a second one is not opened.
    if (m_table.EditState() == ProjectTable::State::Insert && !m_insertTouched)
        return;
    finishRow();
    // The new row takes the place of the current one and pushes it down. The lower bound of 0
    // covers a table without a current row.
    const int row = std::max(0, currentRow());
    m_updating = true;
    beginInsertRows({}, row, row);
    m_table.BeginInsert();
    m_ids.insert(row, m_table.GetBookmark());
    endInsertRows();
    m_updating = false;
    m_insertTouched = false;
    emit editStateChanged();
    syncCurrent();
}

void ProjectTableModel::beginEdit(int row)
{
    // Comes first, because it stores or drops whatever other row is open. After that a new row
    // just needs marking as touched, which keeps finishRow() from dropping it.
    setCurrentRow(row);
    if (m_table.EditState() == ProjectTable::State::Insert) {
        m_insertTouched = true;
    } else if (!isEditing() && !m_ids.isEmpty()) {
        m_table.EditRow();
        emit editStateChanged();
        emit headerDataChanged(Qt::Vertical, currentRow(), currentRow());
    }
}

// Storing may reorder the table (tblPostRuns sorts after every store).
void ProjectTableModel::postRow()
{
    if (!isEditing())
        return;
    m_table.PostRow();
    m_insertTouched = false;
    // Possible only after PostRow(), since it walks the table. It may leave another row current;
    // finishRow() is the one that returns to the user's row.
    followReorder();
    emit editStateChanged();
}

void ProjectTableModel::followReorder()
{
    const QList<ProjectTable::Bookmark> ids = readRowIds();
    if (ids == m_ids)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QHash<ProjectTable::Bookmark, int> newRows;
    for (int row = 0; row < ids.size(); ++row)
        newRows.insert(ids.at(row), row);
    // m_ids must keep the old order until the indexes are translated: each old row gives a
    // bookmark, and the bookmark gives the new row. If A, B, C becomes C, A, B, an index on row 0
    // moves to row 1.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex &index : from)
        to << this->index(newRows.value(m_ids.value(index.row()), index.row()), index.column());
    changePersistentIndexList(from, to);
    m_ids = ids;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ProjectTableModel::cancelRow()
{
    if (m_table.EditState() == ProjectTable::State::Insert) {
        // Clearing the mark makes dropUntouchedInsert() accept the row, so a new row is discarded
        // along with what was typed into it.
        m_insertTouched = false;
        dropUntouchedInsert();
        return;
    }
    if (m_table.EditState() != ProjectTable::State::Edit)
        return;
    m_table.CancelRow();
    const int row = currentRow();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit editStateChanged();
    syncCurrent();
}

// Storing sorts tblPostRuns, which makes its first row current; what follows
// (the operation dialog, an insert) must still act on the row the user is on.
void ProjectTableModel::finishRow()
{
    // A dropped new row needs no storing, so the work ends there.
    if (dropUntouchedInsert() || !isEditing())
        return;
    const ProjectTable::Bookmark userRow = m_table.GetBookmark();
    postRow();
    if (m_table.GotoBookmark(userRow))
        syncCurrent();
}

// Returns true when it removed a row, which tells finishRow() that nothing is left to store.
bool ProjectTableModel::dropUntouchedInsert()
{
    if (m_table.EditState() != ProjectTable::State::Insert || m_insertTouched)
        return false;
    // Read before CancelRow(), after which the new row is no longer the current one.
    const int row = currentRow();
    m_updating = true;
    beginRemoveRows({}, row, row);
    m_table.CancelRow();
    m_ids.removeAt(row);
    endRemoveRows();
    m_updating = false;
    emit editStateChanged();
    syncCurrent();
    return true;
}

void ProjectTableModel::deleteRows(QList<int> rows)
{
    // Bookmarks instead of row numbers, because storing below may reorder the table and every
    // deletion shifts the rows after it. Numbers out of range and repeated ones are left out.
    QList<ProjectTable::Bookmark> targets;
    for (int row : rows) {
        if (row >= 0 && row < m_ids.size() && !targets.contains(m_ids.at(row)))
            targets << m_ids.at(row);
    }
    // A new row that is to be deleted, or was never touched, is discarded without being stored
    // first. It leaves targets beforehand, as its bookmark has no row afterwards. Any other open
    // row is stored.
    if (m_table.EditState() == ProjectTable::State::Insert &&
        (targets.contains(m_ids.value(currentRow())) || !m_insertTouched)) {
        targets.removeOne(m_ids.value(currentRow()));
        m_insertTouched = false;
        dropUntouchedInsert();
    } else {
        postRow();
    }
    for (ProjectTable::Bookmark id : std::as_const(targets)) {
        // Looked up again for each bookmark: when rows 1 and 3 are deleted, the second one is
        // found at row 2.
        const int row = int(m_ids.indexOf(id));
        m_updating = true;
        beginRemoveRows({}, row, row);
        m_table.GotoBookmark(id);
        m_table.DeleteRow();
        m_ids.removeAt(row);
        endRemoveRows();
        m_updating = false;
    }
    emit editStateChanged();
    syncCurrent();
}

// An integer column answers 0 instead of its defined width.
int ProjectTableModel::maxLength(int column) const
{
    const ColumnDef &def = m_table.Column(column);
    return def.integer ? 0 : def.width;
}

int ProjectTableModel::rowCount(const QModelIndex &parent) const
{
    // Counts m_ids and not the table's rows, so that the number changes together with the begin
    // and end calls the views receive.
    return parent.isValid() ? 0 : int(m_ids.size());
}

int ProjectTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant ProjectTableModel::data(const QModelIndex &index, int role) const
{
    // During a removal the table can already be shorter than m_ids; the row check keeps such a
    // cell from being read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.row() >= m_table.RowCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_table.CellText(index.row() + 1, index.column());
}

// A refused integer text is told to the user; the row stays in edit with the
// cell's previous value.
bool ProjectTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::EditRole)
        return false;
    // Reaching the row may drop or store another one and so shift this one; from here on the
    // returned row counts, not index.row().
    const int row = setCurrentRow(index.row());
    const QString text = value.toString();
    // An editor closed without a change changes nothing, also not a new row.
    if (text == m_table.CellText(row + 1, index.column()))
        return true;
    beginEdit(row);
    QString error;
    // On refusal no dataChanged is sent, and the false result tells the view that the value was
    // not taken.
    if (!m_table.SetColumnText(index.column(), text, &error)) {
        ShowOkBox(error);
        return false;
    }
    const QModelIndex changed = this->index(row, index.column());
    emit dataChanged(changed, changed);
    return true;
}

Qt::ItemFlags ProjectTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// The row indicator of the current row: a pointer while browsing, "I" in
// edit and "*" for a new row.
QVariant ProjectTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_titles.value(section);
    if (section != currentRow())
        return QString();
    switch (m_table.EditState()) {
    case ProjectTable::State::Insert:
        return QStringLiteral("*");
    case ProjectTable::State::Edit:
        return QStringLiteral("I");
    case ProjectTable::State::Browse:
        break;
    }
    return QStringLiteral("▶");
}

// Only a single row before an existing one (or into an empty table) can be
// opened: the table inserts before its current row and nowhere else.
bool ProjectTableModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // With three rows, 0 to 2 are accepted and 3 is refused; an empty table accepts 0.
    if (parent.isValid() || count != 1 || row < 0 || row > m_ids.size() ||
        (row == m_ids.size() && !m_ids.isEmpty()))
        return false;
    setCurrentRow(row);
    insertAtCurrent();
    return true;
}

bool ProjectTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row + count > m_ids.size())
        return false;
    QList<int> rows;
    for (int each = row; each < row + count; ++each)
        rows << each;
    // deleteRows() announces each removal itself, so no beginRemoveRows() belongs here. It also
    // stores or discards an open row first.
    deleteRows(rows);
    return true;
}
