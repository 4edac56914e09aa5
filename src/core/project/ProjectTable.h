#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct ColumnDef
{
    QString name;
    int width = 0;        // longest text a cell keeps; ignored for integer columns
    bool integer = false; // 32-bit signed integer, may be unset
    // A text no other row holds, letter case aside, as placeholders name it
    // ({App} is {app}); any number of rows may leave it empty.
    bool unique = false;
};

// An ordered in-memory table with one shared current row, insertion before
// the current row, width-cut text cells read back trimmed, and bookmarks that
// follow a row wherever sorting or insertions move it. Rows are edited in
// place (EditRow / SetColumnText / PostRow) or inserted; afterEdit,
// afterPost and afterDelete are raised synchronously inside the operation
// that causes them.
class ProjectTable
{
public:
    using Bookmark = quint64;
    enum class State
    {
        Browse,
        Edit,
        Insert
    };

    explicit ProjectTable(QList<ColumnDef> columns);
    // Neither copied nor moved: what was worked out from a table is kept by
    // its ContentVersion, which a moved-from table would keep with no rows.
    ProjectTable(const ProjectTable &) = delete;
    ProjectTable &operator=(const ProjectTable &) = delete;

    int ColumnCount() const { return int(m_columns.size()); }
    const ColumnDef &Column(int column) const { return m_columns.at(column); }
    // Case-insensitive; -1 when the table has no such column.
    int ColumnIndex(const QString &name) const;

    int RowCount() const { return int(m_rows.size()); }
    void MoveFirst();
    void MoveNext();
    bool AtEnd() const { return m_atEnd; }
    // 1-based position of the current row; 0 in an empty table.
    int RowNumber() const { return m_rows.isEmpty() ? 0 : m_current + 1; }
    // Makes the row at 1-based position rowNumber current (clamped).
    void MoveTo(int rowNumber);

    QString ColumnText(int column) const;
    QString ColumnText(const QString &column) const;
    // A cell of any row, read like ColumnText, without moving the current row.
    QString CellText(int rowNumber, int column) const;
    bool IsCellSet(int rowNumber, int column) const;

    // Stores a new row before the current one from values in column order and
    // raises afterPost. A value an integer column refuses leaves the table
    // unchanged and returns false with the reason in *error.
    bool InsertRow(const QStringList &values, QString *error = nullptr);
    // Both raise afterDelete when a stored row goes (ClearTable once).
    void DeleteRow();
    void ClearTable();

    // Opens an unset row before the current one, as a grid insert does.
    void BeginInsert();
    // Starts an in-place change of the current row and raises afterEdit.
    void EditRow();
    // Sets a cell of the row in edit or insert (an idle row is put into edit
    // first). Refused integer text keeps the old value and returns false.
    bool SetColumnText(int column, const QString &text, QString *error = nullptr);
    bool SetColumnText(const QString &column, const QString &text, QString *error = nullptr);
    // Whether SetColumnText would take text into the current row's column,
    // without storing it.
    bool AcceptsText(int column, const QString &text, QString *error = nullptr) const;
    // Stores the row in edit or insert and raises afterPost.
    void PostRow();
    // Abandons the edit (the row is restored) or the insert (the row is gone).
    void CancelRow();
    State EditState() const { return m_state; }
    // A number no other state of any table has had: it changes with every
    // change of a row, of the rows' order or of the edit state, so that what
    // was worked out from a table can be kept while it stays.
    quint64 ContentVersion() const { return m_version; }

    Bookmark GetBookmark() const;
    // Returns false when the row no longer exists; the current row then stays.
    bool GotoBookmark(Bookmark bookmark);

    // Orders rows by an integer column ascending, unset cells last; the first
    // row becomes current. Raises no event.
    void SortByIntegerColumn(int column);

    std::function<void()> afterEdit;
    std::function<void()> afterPost;
    std::function<void()> afterDelete;

private:
    struct Row
    {
        Bookmark id;
        QList<QVariant> cells; // null QVariant = unset
    };

    bool StoreCell(Row &row, int column, const QString &text, QString *error) const;
    // The value a cell of column keeps for text in the row rowId; false (and
    // *error) when an integer column refuses it or a unique one has it in
    // another row.
    bool CellValue(int column, const QString &text, Bookmark rowId, QVariant *value,
                   QString *error) const;
    bool HeldByOtherRow(int column, const QString &text, Bookmark rowId) const;
    void LeaveEditState();
    void Changed();
    void Raise(const std::function<void()> &event) const;
    QString ReadCell(const Row &row, int column) const;

    QList<ColumnDef> m_columns;
    QList<Row> m_rows;
    int m_current = 0;
    bool m_atEnd = true;
    State m_state = State::Browse;
    Row m_rowBeforeEdit;
    Bookmark m_nextId = 1;
    quint64 m_version = 0;
};
