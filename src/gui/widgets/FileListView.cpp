/*
 * Shows a list model as read-only lines and turns keys and clicks into signals or calls on that
 * model. The model keeps the sort state and builds the copied text; the view hands it a column or
 * row numbers and then reads the sort state back for the header's arrow. setListModel() connects
 * the two and has to come before anything is copied. The hint is refreshed whenever rows come, go
 * or are rearranged.
 */
#include "FileListView.h"

#include "core/editing/FileListModel.h"
#include "gui/widgets/FullTextDelegate.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

FileListView::FileListView(QWidget *parent) : QTableView(parent), m_hint(new QLabel)
{
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setItemDelegate(new FullTextDelegate(this));
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);

    // Drops and clicks go through the hint to the list.
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    m_hint->setVisible(false);
    (new QVBoxLayout(viewport()))->addWidget(m_hint);
}

void FileListView::setHint(const QString &text)
{
    m_hint->setText(text);
    showHint();
}

void FileListView::showHint()
{
    // The hint needs a text and no rows. A view still without a model counts as empty, so
    // setHint() may come before setListModel().
    m_hint->setVisible(!m_hint->text().isEmpty() && (!m_model || m_model->rowCount() == 0));
}

void FileListView::setListModel(FileListModel *model)
{
    m_model = model;
    setModel(model);
    // The first column takes what the three fixed ones leave.
    QHeaderView *header = horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(FileListModel::Quelldatei, QHeaderView::Stretch);
    header->resizeSection(FileListModel::Ziel, 150);
    header->resizeSection(FileListModel::Zieldateiname, 100);
    header->resizeSection(FileListModel::Flags, 100);
    // The position comes first: the order a deploy takes the entries in.
    header->moveSection(header->visualIndex(FileListModel::Nr), 0);
    // Sections are sized by their logical index, so the move to the front does not change which
    // column gets the 40 pixels.
    header->resizeSection(FileListModel::Nr, 40);
    // The arrow is set after the model has taken the click, so that it shows the column and order
    // the model settled on.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        m_model->titleClicked(column);
        showSortIndicator();
    });
    connect(model, &QAbstractItemModel::layoutChanged, this, &FileListView::showSortIndicator);
    connect(model, &QAbstractItemModel::modelReset, this, &FileListView::showSortIndicator);
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &FileListView::showHint);
    connect(model, &QAbstractItemModel::modelReset, this, &FileListView::showHint);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FileListView::showHint);
    // The model may already hold rows, for which no signal comes any more.
    showHint();
}

void FileListView::showSortIndicator()
{
    // A negative sort column means unsorted and hides the arrow. The arrow is display only: the
    // view's own sorting is not switched on, so setting it sorts nothing.
    QHeaderView *header = horizontalHeader();
    header->setSortIndicatorShown(m_model->sortColumn() >= 0);
    if (m_model->sortColumn() >= 0)
        header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
}

QList<int> FileListView::selectedLines() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void FileListView::copyToClipboard() const
{
    QGuiApplication::clipboard()->setText(m_model->copyText(selectedLines()));
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    // Taken before the base class, which would copy the text of the current cell alone.
    if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries the keypad modifier, which is masked out here; Shift+Return still
    // goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        emit enterPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FileListView::keyReleaseEvent(QKeyEvent *event)
{
    QTableView::keyReleaseEvent(event);
    // A held key sends repeated releases; only the real one is reported.
    if (!event->isAutoRepeat())
        emit keyUp(event->key(), event->modifiers() & ~Qt::KeypadModifier);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit dblClick();
}
