/*
 * Puts the project's post-run table on a page as a grid and sends the editing of an operation to a
 * dialog. One ProjectTableModel over tblPostRuns feeds the grid, and the navigator is tied to that
 * grid. A double click runs editPostRun(), which lets the core function work on the project with
 * the dialog as a callback and then reloads the model. setDialog() must have been called by then,
 * because the dialog pointer starts out null.
 */
#include "VorgaengePage.h"

#include "core/editing/ProjectTableModel.h"
#include "core/postrun/PostRunEditing.h"
#include "core/project/Project.h"
#include "gui/dialogs/EditPostRunsDialog.h"
#include "gui/widgets/DbGrid.h"
#include "gui/widgets/TableNavigator.h"

#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

// The grid and the navigator are created without a parent; the group's layout hands them to the
// group. The model belongs to the page through its parent argument.
VorgaengePage::VorgaengePage(Project &project, QWidget *parent)
    : PageFrame(QStringLiteral("vorgaengePage"), QStringLiteral("Vorgänge nach dem Kopieren"),
                parent),
      postRunsNavigator(new TableNavigator(QStringLiteral("postRunsNavigator"))),
      dbGridPostRuns(new DbGrid), m_project(project),
      m_model(new ProjectTableModel(project.tblPostRuns,
                                    {QStringLiteral("Nr"), QStringLiteral("Befehlszeile"),
                                     QStringLiteral("Parameter"), QStringLiteral("Arbeitsverz."),
                                     QStringLiteral("Flags")},
                                    this))
{
    // Alt+N goes to the grid.
    auto *group = new QGroupBox(QStringLiteral("Vorgänge &nach dem Kopieren"), this);
    group->setObjectName(QStringLiteral("grpVorgaenge"));
    dbGridPostRuns->setObjectName(QStringLiteral("dbGridPostRuns"));
    dbGridPostRuns->setTableModel(m_model);
    dbGridPostRuns->setNavigator(postRunsNavigator);
    // Unlike the destinations, operations are marked and deleted one at a time.
    dbGridPostRuns->setSelectionMode(QAbstractItemView::SingleSelection);
    // One width for each of the five column titles given to the model; titles, widths and the loop
    // bound have to change together.
    const int widths[] = {25, 200, 300, 150, 150};
    for (int column = 0; column < 5; ++column)
        dbGridPostRuns->setColumnWidth(column, widths[column]);
    dbGridPostRuns->setFillColumn(PostRunsCol::params);
    // A double click opens the operation's dialog, not a cell editor.
    dbGridPostRuns->setDoubleClickEdits(false);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(postRunsNavigator);
    layout->addWidget(dbGridPostRuns, 1);
    contentLayout()->addWidget(group);
    // Keys reach the grid first and its navigator after it, as on the page of
    // destinations, although the navigator stands above the grid.
    QWidget *previous = dbGridPostRuns;
    // Links each button to the widget before it: grid, insert, delete, post, cancel, refresh.
    // setTabOrder() needs both widgets in one window, so this follows the layout calls that take
    // them in.
    for (QWidget *button :
         {postRunsNavigator->btnInsert, postRunsNavigator->btnDelete, postRunsNavigator->btnPost,
          postRunsNavigator->btnCancel, postRunsNavigator->btnRefresh}) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    connect(dbGridPostRuns, &DbGrid::dblClick, this, &VorgaengePage::editPostRun);
}

void VorgaengePage::setDialog(EditPostRunsDialog *editPostRuns)
{
    m_editPostRuns = editPostRuns;
}

void VorgaengePage::reload()
{
    m_model->reload();
}

void VorgaengePage::editPostRun()
{
    // The core function gets the project, not this model, so the model finishes its row before the
    // call and reloads after it.
    m_model->finishRow();
    ::EditPostRun(m_project,
                  [this](PostRunFields &fields) { return m_editPostRuns->edit(fields); });
    m_model->reload();
}
