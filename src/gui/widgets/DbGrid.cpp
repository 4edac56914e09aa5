#include "DbGrid.h"

#include "core/editing/ProjectTableModel.h"
#include "core/ui/UserInterface.h"
#include "gui/widgets/TableNavigator.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

const QString deleteCaption = QStringLiteral("Bestätigen");

// Puts the row into edit at the first keystroke, so that the project counts
// as changed as soon as a change begins, not only when the cell is left.
class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(ProjectTableModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        openEditor = editor;
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            const QPersistentModelIndex cell(index);
            ProjectTableModel *model = m_model;
            QObject::connect(line, &QLineEdit::textEdited, line, [model, cell] {
                if (cell.isValid())
                    model->beginEdit(cell.row());
            });
        }
        return editor;
    }

    mutable QPointer<QWidget> openEditor;

private:
    ProjectTableModel *m_model;
};

} // namespace

DbGrid::DbGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setFixedWidth(16);
    connect(qApp, &QApplication::focusChanged, this, &DbGrid::focusChanged);
}

void DbGrid::setTableModel(ProjectTableModel *model)
{
    m_model = model;
    setModel(model);
    setItemDelegate(new GridDelegate(model, this));
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_following && current.isValid())
                    m_model->setCurrentRow(current.row());
            });
    connect(model, &ProjectTableModel::currentRowChanged, this, &DbGrid::followTable);
    connect(model, &ProjectTableModel::editStateChanged, this, &DbGrid::updateNavigator);
    connect(model, &QAbstractItemModel::rowsInserted, this, &DbGrid::updateNavigator);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DbGrid::updateNavigator);
    model->syncCurrent();
    updateNavigator();
}

void DbGrid::setNavigator(TableNavigator *navigator)
{
    m_navigator = navigator;
    connect(navigator->btnInsert, &QToolButton::clicked, this, &DbGrid::insertRow);
    connect(navigator->btnDelete, &QToolButton::clicked, this, &DbGrid::deleteCurrentRow);
    connect(navigator->btnPost, &QToolButton::clicked, this, &DbGrid::storeRow);
    connect(navigator->btnCancel, &QToolButton::clicked, this, &DbGrid::cancelRow);
    connect(navigator->btnRefresh, &QToolButton::clicked, this, &DbGrid::refresh);
    updateNavigator();
}

// Marks of several rows stay when the table moves; a single mark follows the
// current row, as a click would have set it.
void DbGrid::followTable(int row)
{
    m_following = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else {
        const int column = std::max(0, currentIndex().column());
        const auto flags = selectionModel()->selectedRows().size() > 1
                               ? QItemSelectionModel::NoUpdate
                               : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(m_model->index(row, column), flags);
    }
    m_following = false;
    viewport()->update();
}

void DbGrid::insertRow()
{
    closeCellEditor(true);
    m_model->insertAtCurrent();
}

void DbGrid::deleteMarkedRows()
{
    const QModelIndexList marked = selectionModel()->selectedRows();
    if (marked.size() < 2) {
        deleteCurrentRow();
        return;
    }
    if (!ShowMessageBox(QStringLiteral("Alle markierten Datensätze löschen?"), deleteCaption))
        return;
    closeCellEditor(false);
    QList<int> rows;
    for (const QModelIndex &index : marked)
        rows << index.row();
    m_model->deleteRows(rows);
}

void DbGrid::deleteCurrentRow()
{
    const int row = m_model->currentRow();
    if (row < 0 || !ShowMessageBox(QStringLiteral("Datensatz löschen?"), deleteCaption))
        return;
    closeCellEditor(false);
    m_model->deleteRows({row});
}

void DbGrid::storeRow()
{
    closeCellEditor(true);
    m_model->postRow();
    m_model->syncCurrent();
}

void DbGrid::cancelRow()
{
    closeCellEditor(false);
    m_model->cancelRow();
}

void DbGrid::refresh()
{
    closeCellEditor(true);
    m_model->reload();
}

void DbGrid::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        insertRow();
    } else if (event->key() == Qt::Key_Delete &&
               (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)) {
        deleteMarkedRows();
    } else if (event->key() == Qt::Key_Escape && m_model->isEditing()) {
        cancelRow();
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
               modifiers == Qt::ControlModifier) {
        storeRow();
    } else if (event->key() == Qt::Key_F5 && modifiers == Qt::NoModifier) {
        refresh();
    } else {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit dblClick();
}

// Program code may have walked the table while the grid was hidden.
void DbGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (m_model)
        m_model->syncCurrent();
}

void DbGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (m_model && !m_model->isEditing())
        m_model->syncCurrent();
}

void DbGrid::focusChanged(QWidget *old, QWidget *now)
{
    if (m_model && old && now && contains(old) && !contains(now))
        m_model->dropUntouchedInsert();
}

bool DbGrid::contains(QWidget *widget) const
{
    return widget == this || isAncestorOf(widget);
}

// The cell editor that is open, if any, is closed, its text stored in the row
// or thrown away.
void DbGrid::closeCellEditor(bool commit)
{
    QWidget *editor = static_cast<GridDelegate *>(itemDelegate())->openEditor;
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    if (commit)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DbGrid::updateNavigator()
{
    if (!m_navigator || !m_model)
        return;
    m_navigator->btnInsert->setEnabled(true);
    m_navigator->btnDelete->setEnabled(m_model->rowCount() > 0);
    m_navigator->btnPost->setEnabled(m_model->isEditing());
    m_navigator->btnCancel->setEnabled(m_model->isEditing());
    m_navigator->btnRefresh->setEnabled(true);
}
