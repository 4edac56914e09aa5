#pragma once

#include "app/HeaderBar.h"

class Project;
class ProjectTableModel;
class QTableView;
class TableNavigator;

// The page of the post-copy operations: navigator on top of the grid.
class TFrameVorgaenge : public PageFrame
{
    Q_OBJECT
public:
    explicit TFrameVorgaenge(Project &project, QWidget *parent = nullptr);

    // Shows the rows of the table anew after it was replaced.
    void reload();

    TableNavigator *DBNavigator2;
    QTableView *dbGridPostRuns;

private:
    ProjectTableModel *m_model;
};
