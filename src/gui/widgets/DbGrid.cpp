#include "DbGrid.h"

#include "core/editing/ProjectTableModel.h"
#include "core/ui/UserInterface.h"
#include "gui/widgets/FullTextDelegate.h"
#include "gui/widgets/TableNavigator.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include <functional>
#include <optional>

namespace {

const QString deleteCaption = QStringLiteral("Bestätigen");
constexpr int minimumFillWidth = 80;

// Ctrl+Tab forwards, Ctrl+Shift+Tab backwards (Qt's way out of a control
// that takes Tab itself); nothing for any other key.
std::optional<bool> leavingDirection(const QKeyEvent *event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (!tab || !(event->modifiers() & Qt::ControlModifier))
        return std::nullopt;
    return event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
}

// Puts the row into edit at the first keystroke, so that the project counts
// as changed as soon as a change begins, not only when the cell is left. An
// editor takes no more characters than the cell keeps and says so when the
// limit is reached (a longer paste is cut). The keys that store a cell and
// the focus leaving it ask the grid first whether the text may be stored;
// Ctrl+Tab and Ctrl+Shift+Tab leave the grid from the editor as without it.
class GridDelegate : public FullTextDelegate
{
public:
    using Check = std::function<bool(QWidget *editor, bool tell)>;
    using Leave = std::function<void(bool next)>;

    GridDelegate(ProjectTableModel *model, Check accepts, Leave leave, QObject *parent)
        : FullTextDelegate(parent), m_model(model), m_accepts(std::move(accepts)),
          m_leave(std::move(leave))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        openEditor = editor;
        openIndex = index;
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            const int limit = m_model->maxLength(index.column());
            if (limit > 0)
                line->setMaxLength(limit);
            const QPersistentModelIndex cell(index);
            ProjectTableModel *model = m_model;
            QObject::connect(line, &QLineEdit::textEdited, line, [model, cell, line, limit] {
                if (cell.isValid())
                    model->beginEdit(cell.row());
                if (limit > 0 && line->text().size() >= limit)
                    QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())),
                                       QStringLiteral("Höchstens %1 Zeichen").arg(limit), line);
            });
        }
        return editor;
    }

    mutable QPointer<QWidget> openEditor;
    mutable QPersistentModelIndex openIndex;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto *keyEvent = static_cast<QKeyEvent *>(event);
            const int key = keyEvent->key();
            if (const std::optional<bool> next = leavingDirection(keyEvent)) {
                m_leave(*next);
                return true;
            }
            if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                 key == Qt::Key_Backtab) &&
                !m_accepts(editor, true))
                return true;
        } else if (editor && event->type() == QEvent::FocusOut) {
            // A click on the grid itself is told by the grid's own press.
            QWidget *now = QApplication::focusWidget();
            const bool toGrid =
                now && editor->parentWidget() && now == editor->parentWidget()->parentWidget();
            if (!m_accepts(editor, !toGrid))
                return true;
        }
        return FullTextDelegate::eventFilter(object, event);
    }

private:
    ProjectTableModel *m_model;
    Check m_accepts;
    Leave m_leave;
};

GridDelegate *gridDelegate(const QAbstractItemView *view)
{
    return static_cast<GridDelegate *>(view->itemDelegate());
}

} // namespace

DbGrid::DbGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setFixedWidth(16);
    // One line per cell, a cut text ending in an ellipsis: its tooltip has it all.
    setWordWrap(false);
    setToolTip(QStringLiteral("Zur nächsten Zelle (Tab), zum nächsten Steuerelement (Strg+Tab), "
                              "zum vorigen (Strg+Umschalt+Tab)"));
    connect(qApp, &QApplication::focusChanged, this, &DbGrid::focusChanged);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != m_fillColumn)
            fitColumns();
    });
}

void DbGrid::setTableModel(ProjectTableModel *model)
{
    m_model = model;
    setModel(model);
    setItemDelegate(new GridDelegate(
        model, [this](QWidget *editor, bool tell) { return editorTextAccepted(editor, tell); },
        [this](bool next) { leaveGrid(next); }, this));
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

// Qt opens the editor of a click on the current cell once the double-click
// time has passed; only a double click it hands to edit() as such cancels
// that, so the trigger is taken away rather than refused here.
void DbGrid::setDoubleClickEdits(bool edits)
{
    setEditTriggers(editTriggers().setFlag(DoubleClicked, edits));
}

void DbGrid::setFillColumn(int column)
{
    m_fillColumn = column;
    fitColumns();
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

// The new row is typed in at once, from its first cell.
void DbGrid::insertRow()
{
    if (!closeCellEditor(true))
        return;
    m_model->insertAtCurrent();
    const QModelIndex first = m_model->index(m_model->currentRow(), 0);
    if (!first.isValid())
        return;
    setFocus(Qt::OtherFocusReason);
    setCurrentIndex(first);
    edit(first);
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
    if (!closeCellEditor(true))
        return;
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
    if (!closeCellEditor(true))
        return;
    m_model->reload();
}

// A typed key went to the editor and replaces the text; every other way in
// (double click, F2, a click on the current cell, Tab) keeps it.
bool DbGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!QTableView::edit(index, trigger, event))
        return false;
    if (trigger != AnyKeyPressed)
        keepEditorText(index, event);
    return true;
}

// The cursor goes where the mouse hit the text, else to its end.
void DbGrid::keepEditorText(const QModelIndex &index, QEvent *event)
{
    QLineEdit *line = openEditor();
    if (!line || gridDelegate(this)->openIndex != index)
        return;
    line->deselect();
    if (event && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        line->setCursorPosition(line->cursorPositionAt(line->mapFrom(viewport(), at)));
    } else {
        line->end(false);
    }
}

QLineEdit *DbGrid::openEditor() const
{
    if (state() != EditingState)
        return nullptr;
    return qobject_cast<QLineEdit *>(gridDelegate(this)->openEditor.data());
}

bool DbGrid::editorTextAccepted(QWidget *editor, bool tell)
{
    const GridDelegate *delegate = gridDelegate(this);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !m_model || editor != delegate->openEditor || !delegate->openIndex.isValid())
        return true;
    QString error;
    if (m_model->acceptsText(delegate->openIndex.column(), line->text(), &error))
        return true;
    // The box takes the focus; the editor's focus-out must not tell it twice.
    if (tell && !m_refusing) {
        m_refusing = true;
        ShowOkBox(error);
        m_refusing = false;
    }
    line->setFocus(Qt::OtherFocusReason);
    line->selectAll();
    return false;
}

void DbGrid::commitData(QWidget *editor)
{
    m_keptEditor = nullptr;
    if (!editorTextAccepted(editor)) {
        m_keptEditor = editor;
        return;
    }
    QTableView::commitData(editor);
}

// Tab and Shift+Tab out of an editor: the next cell of the same row is
// edited too; another row is only made current (storing this one), so that
// typing on does not run into it unseen; past the last cell the focus leaves.
void DbGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == m_keptEditor) {
        m_keptEditor = nullptr;
        return;
    }
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if (!next && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    const QModelIndex from = gridDelegate(this)->openIndex;
    const QModelIndex to = neighbourCell(from, next);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!to.isValid()) {
        leaveGrid(next);
        return;
    }
    setCurrentIndex(to);
    if (to.row() == from.row())
        edit(to);
}

bool DbGrid::focusNextPrevChild(bool next)
{
    if (tabKeyNavigation() && state() != EditingState &&
        !neighbourCell(currentIndex(), next).isValid())
        return QWidget::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

void DbGrid::leaveGrid(bool next)
{
    if (!closeCellEditor(true))
        return;
    setFocus(Qt::OtherFocusReason);
    QWidget::focusNextPrevChild(next);
}

QModelIndex DbGrid::neighbourCell(const QModelIndex &from, bool next) const
{
    if (!from.isValid() || !model())
        return {};
    const int columns = model()->columnCount();
    int row = from.row();
    int column = from.column() + (next ? 1 : -1);
    if (column >= columns) {
        column = 0;
        ++row;
    } else if (column < 0) {
        column = columns - 1;
        --row;
    }
    if (row < 0 || row >= model()->rowCount())
        return {};
    return model()->index(row, column);
}

// While a refused text waits for correction, no other cell becomes current.
void DbGrid::mousePressEvent(QMouseEvent *event)
{
    if (QLineEdit *editor = openEditor(); editor && !editorTextAccepted(editor)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DbGrid::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Keys the editor does not take reach the grid; those that would move to
    // another row or store it must not leave a refused text behind.
    static const QList<int> leavingKeys = {Qt::Key_Up,       Qt::Key_Down,   Qt::Key_PageUp,
                                           Qt::Key_PageDown, Qt::Key_Insert, Qt::Key_F5};
    if (QLineEdit *editor = openEditor();
        editor && leavingKeys.contains(event->key()) && !editorTextAccepted(editor)) {
        event->accept();
        return;
    }
    if (const std::optional<bool> next = leavingDirection(event)) {
        leaveGrid(*next);
    } else if (event->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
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

// Called for the viewport's size, which shrinks when the vertical scroll bar
// shows.
void DbGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void DbGrid::fitColumns()
{
    if (m_fillColumn < 0 || !model() || m_fitting || m_fillColumn >= model()->columnCount())
        return;
    int others = 0;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (column != m_fillColumn)
            others += columnWidth(column);
    }
    m_fitting = true;
    setColumnWidth(m_fillColumn, std::max(minimumFillWidth, viewport()->width() - others));
    m_fitting = false;
}

// Program code may have walked the table while the grid was hidden.
void DbGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (m_model)
        m_model->syncCurrent();
    fitColumns();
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

bool DbGrid::closeCellEditor(bool commit)
{
    QLineEdit *editor = openEditor();
    if (!editor)
        return true;
    if (commit) {
        if (!editorTextAccepted(editor))
            return false;
        QTableView::commitData(editor);
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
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
