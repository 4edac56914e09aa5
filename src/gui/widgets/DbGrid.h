#pragma once

#include <QPointer>
#include <QTableView>

class ProjectTableModel;
class TableNavigator;
class QLineEdit;

// The editable grid of a project table, keyed as the grids people know.
// Cells are edited in place and several rows can be marked; Insert opens a
// new row before the current one and starts editing its first cell, Delete
// asks and deletes the marked rows (or the current one), Esc abandons the
// edit of the row, Ctrl+Return stores it and F5 shows the table anew. A
// double click or F2 opens a cell's editor with its text kept; a typed key
// replaces the text. Tab goes from cell to cell (within a row with the editor
// open) and leaves the grid after its last cell, Shift+Tab before its first;
// Ctrl+Tab leaves it for the next control at once, Ctrl+Shift+Tab for the
// previous one, as the tooltip says. A cell's tooltip is its full text where
// the cell cuts it off.
// An editor takes no more characters than its column keeps; a text its column
// refuses (a Nr that is no whole number, a name another row has) is told and
// the editor stays open for correction. The grid's current row is the table's current row. A new
// row left without any change is dropped when the keyboard focus leaves the
// grid. The navigator's five buttons act on the same operations.
class DbGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);

    void setTableModel(ProjectTableModel *model);
    void setNavigator(TableNavigator *navigator);
    // The column that takes the width the others leave, so that the columns
    // fill the grid without a horizontal scroll bar (at least 80 pixels).
    void setFillColumn(int column);
    // When false, a double click only emits dblClick and opens no editor,
    // also none that a click just before it had scheduled.
    void setDoubleClickEdits(bool edits);

    void insertRow();
    // "Alle markierten Datensätze löschen?" when several rows are marked,
    // otherwise "Datensatz löschen?" for the current row.
    void deleteMarkedRows();
    void deleteCurrentRow();
    void storeRow();
    void cancelRow();
    void refresh();

    using QTableView::edit;

signals:
    // A double click anywhere on the grid, also on an empty one.
    void dblClick();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void followTable(int row);
    void focusChanged(QWidget *old, QWidget *now);
    // Closes the open cell editor, storing its text or throwing it away;
    // false (the editor stays) when the text was refused.
    bool closeCellEditor(bool commit);
    // Stores the open editor's text (staying where it is refused) and moves
    // the focus to the next (previous) control.
    void leaveGrid(bool next);
    QLineEdit *openEditor() const;
    // True when the open editor's text may be stored; otherwise tells why
    // (unless tell is false) and gives the editor the focus back.
    bool editorTextAccepted(QWidget *editor, bool tell = true);
    // The cell after (or before) from in reading order; invalid past the ends.
    QModelIndex neighbourCell(const QModelIndex &from, bool next) const;
    void keepEditorText(const QModelIndex &index, QEvent *event);
    void fitColumns();
    bool contains(QWidget *widget) const;
    void updateNavigator();

    ProjectTableModel *m_model = nullptr;
    TableNavigator *m_navigator = nullptr;
    bool m_following = false;
    int m_fillColumn = -1;
    bool m_fitting = false;
    bool m_refusing = false;
    // The editor whose text was just refused: its close is skipped once.
    QPointer<QWidget> m_keptEditor;
};
