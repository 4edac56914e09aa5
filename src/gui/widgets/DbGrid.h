#pragma once

#include <QTableView>

class ProjectTableModel;
class TableNavigator;

// The editable grid of a project table. Cells are edited in place and several
// rows can be marked; Insert opens a new row before the current one, Delete
// asks and deletes the marked rows (or the current one), Esc abandons the
// edit of the row, Ctrl+Return stores it and F5 shows the table anew. The
// grid's current row is the table's current row. A new row left without any
// change is dropped when the keyboard focus leaves the grid. The navigator's
// five buttons act on the same operations.
class DbGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);

    void setTableModel(ProjectTableModel *model);
    void setNavigator(TableNavigator *navigator);

    void insertRow();
    // "Alle markierten Datensätze löschen?" when several rows are marked,
    // otherwise "Datensatz löschen?" for the current row.
    void deleteMarkedRows();
    void deleteCurrentRow();
    void storeRow();
    void cancelRow();
    void refresh();

signals:
    // A double click anywhere on the grid, also on an empty one.
    void dblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void followTable(int row);
    void focusChanged(QWidget *old, QWidget *now);
    void closeCellEditor(bool commit);
    bool contains(QWidget *widget) const;
    void updateNavigator();

    ProjectTableModel *m_model = nullptr;
    TableNavigator *m_navigator = nullptr;
    bool m_following = false;
};
