/*
 * Shows tblPostRuns in a grid with a navigator and opens a dialog for an operation on a double
 * click. The grid reads through a ProjectTableModel, whereas EditPostRun() hands the whole project
 * to a core function, so the model has to be brought up to date around that call. The dialog
 * arrives later through setDialog() and must be there before the first double click.
 */
#include "unitFrameVorgaenge.h"

#include "gui/widgets/TableNavigator.h"
#include "gui/widgets/DbGrid.h"
#include "core/editing/ProjectTableModel.h"
#include "core/postrun/PostRunEditing.h"
#include "gui/dialogs/unitEditPostRuns.h"
#include "core/project/Project.h"

#include <QGroupBox>
#include <QVBoxLayout>

TFrameVorgaenge::TFrameVorgaenge(Project &project, QWidget *parent)
    : PageFrame(QStringLiteral("frameVorgaenge"), QStringLiteral("Vorgänge nach dem Kopieren"),
                parent),
      DBNavigator2(new TableNavigator(QStringLiteral("DBNavigator2"))), dbGridPostRuns(new DbGrid),
      m_project(project),
      m_model(new ProjectTableModel(project.tblPostRuns,
                                    {QStringLiteral("Nr"), QStringLiteral("Befehlszeile"),
                                     QStringLiteral("Parameter"), QStringLiteral("Arbeitsverz."),
                                     QStringLiteral("Flags")},
                                    this))
{
    auto *group = new QGroupBox(QStringLiteral("Vorgänge nach dem Kopieren"), this);
    group->setObjectName(QStringLiteral("grpVorgaenge"));
    dbGridPostRuns->setObjectName(QStringLiteral("dbGridPostRuns"));
    // Comes before the column widths, since a table view ignores widths for columns it does not
    // have yet.
    dbGridPostRuns->setTableModel(m_model);
    dbGridPostRuns->setNavigator(DBNavigator2);
    // Unlike the destinations, operations are marked and deleted one at a time.
    dbGridPostRuns->setSelectionMode(QAbstractItemView::SingleSelection);
    // The 300 of column 2 is a starting value: TfrmMain::FormResize() replaces it with what the
    // other columns (25 + 200 + 150 + 150 = 525) and a margin of 40 leave. A page 900 wide gives
    // 335; the least is 80.
    const int widths[] = {25, 200, 300, 150, 150};
    for (int column = 0; column < 5; ++column)
        dbGridPostRuns->setColumnWidth(column, widths[column]);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(DBNavigator2);
    layout->addWidget(dbGridPostRuns, 1);
    contentLayout()->addWidget(group);
    connect(dbGridPostRuns, &DbGrid::dblClick, this, &TFrameVorgaenge::EditPostRun);
}

void TFrameVorgaenge::setDialog(TfrmEditPostRuns *editPostRuns)
{
    m_editPostRuns = editPostRuns;
}

// Needed when the table's content was exchanged from outside; TfrmMain::fileListChanged() calls it
// together with the refill of the file list.
void TFrameVorgaenge::reload()
{
    m_model->reload();
}

void TFrameVorgaenge::EditPostRun()
{
    // The row is finished before the core function works on the same table. That call needs its ::
    // because this method hides the free function of the same name.
    m_model->finishRow();
    ::EditPostRun(m_project,
                  [this](PostRunFields &fields) { return m_editPostRuns->Edit(fields); });
    // Runs whatever the dialog's outcome, as the core function's result is not looked at here.
    m_model->reload();
}
