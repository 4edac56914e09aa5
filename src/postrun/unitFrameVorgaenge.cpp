/*
 * Builds a page with a navigator above a grid that shows project.tblPostRuns through m_model, both
 * inside a group box. reload() hands the request straight on to the model.
 */
#include "unitFrameVorgaenge.h"

#include "app/TableNavigator.h"
#include "editing/ProjectTableModel.h"
#include "project/Project.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

// The navigator and the grid start without a parent; the group's layout gives them one when they
// are added. The model belongs to the page from the start.
TFrameVorgaenge::TFrameVorgaenge(Project &project, QWidget *parent)
    : PageFrame(QStringLiteral("frameVorgaenge"), QStringLiteral("Vorgänge nach dem Kopieren"),
                parent),
      DBNavigator2(new TableNavigator(QStringLiteral("DBNavigator2"))),
      dbGridPostRuns(new QTableView),
      m_model(new ProjectTableModel(project.tblPostRuns,
                                    {QStringLiteral("Nr"), QStringLiteral("Befehlszeile"),
                                     QStringLiteral("Parameter"), QStringLiteral("Arbeitsverz."),
                                     QStringLiteral("Flags")},
                                    this))
{
    auto *group = new QGroupBox(QStringLiteral("Vorgänge nach dem Kopieren"), this);
    group->setObjectName(QStringLiteral("grpVorgaenge"));
    dbGridPostRuns->setObjectName(QStringLiteral("dbGridPostRuns"));
    dbGridPostRuns->setModel(m_model);
    dbGridPostRuns->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGridPostRuns->verticalHeader()->setDefaultSectionSize(22);
    // In the order of the column names given to the model, so Nr gets 25 and Parameter 300. Widths
    // need the model set first: without it the header has no sections to resize.
    const int widths[] = {25, 200, 300, 150, 150};
    for (int column = 0; column < 5; ++column)
        dbGridPostRuns->setColumnWidth(column, widths[column]);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(DBNavigator2);
    layout->addWidget(dbGridPostRuns, 1);
    contentLayout()->addWidget(group);
}

void TFrameVorgaenge::reload()
{
    m_model->reload();
}
