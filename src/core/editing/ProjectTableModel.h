#pragma once

#include "core/project/ProjectTable.h"

#include <QAbstractTableModel>
#include <QStringList>

// A grid's view of one project table, row for row in table order. Every change
// goes through the table's own operations, so its events fire as they do for
// program code: the first change of an existing row is EditRow (AfterEdit at
// once), the row is stored (PostRow) when the grid leaves it or on store, and
// an abandoned edit is CancelRow. The grid's current row and the table's
// current row are one: setCurrentRow() moves the table, currentRowChanged()
// tells the grid where the table is. reload() after program code changed the
// table behind the model's back.
class ProjectTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ProjectTableModel(ProjectTable &table, QStringList titles, QObject *parent = nullptr);

    ProjectTable &table() const { return m_table; }
    void reload();
    // Tells the grid the table's current row again (after program code walked it).
    void syncCurrent();

    // 0-based row that is current in the table; -1 in an empty table.
    int currentRow() const;
    // Makes row current, storing the row being edited first; a new row left
    // without any change is dropped instead. Returns row as it stands afterwards.
    int setCurrentRow(int row);
    // A grid insert: an unset row before the current one, which becomes current.
    void insertAtCurrent();
    // Puts row into edit as soon as the user begins to change it.
    void beginEdit(int row);
    bool isEditing() const { return m_table.EditState() != ProjectTable::State::Browse; }
    void postRow();
    void cancelRow();
    // Drops a new row that was left without any change; true when it did.
    bool dropUntouchedInsert();
    // Leaves the row in edit before program code walks the table: a new row
    // without any change is dropped, any other is stored and stays current
    // wherever storing sorted it.
    void finishRow();
    void deleteRows(QList<int> rows);
    // Whether a cell of column takes text; the reason in *error when not.
    bool acceptsText(int column, const QString &text, QString *error = nullptr) const
    {
        return m_table.AcceptsText(column, text, error);
    }
    // The longest text a cell of column keeps; 0 for a number column.
    int maxLength(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

signals:
    void currentRowChanged(int row);
    void editStateChanged();

private:
    QList<ProjectTable::Bookmark> readRowIds() const;
    void followReorder();

    ProjectTable &m_table;
    QStringList m_titles;
    // The identity of each row as the model last showed it; lets a sort after
    // PostRow carry the grid's marks and current row along with their rows.
    QList<ProjectTable::Bookmark> m_ids;
    bool m_insertTouched = false;
    // Set while rows come or go, when the grid's own current-row moves must not
    // reach the table.
    bool m_updating = false;
};
