#pragma once

#include "gui/widgets/HeaderBar.h"

class DbGrid;
class Project;
class ProjectTableModel;
class TableNavigator;
class TfrmEditPostRuns;

// The page of the post-copy operations: navigator on top of the grid; a
// double click on the grid opens the operation's dialog.
class TFrameVorgaenge : public PageFrame
{
    Q_OBJECT
public:
    explicit TFrameVorgaenge(Project &project, QWidget *parent = nullptr);

    // The dialog is created once, after the pages, by the main window.
    void setDialog(TfrmEditPostRuns *editPostRuns);
    // Shows the rows of the table anew after it was replaced.
    void reload();
    void EditPostRun();

    TableNavigator *DBNavigator2;
    DbGrid *dbGridPostRuns;

private:
    Project &m_project;
    ProjectTableModel *m_model;
    TfrmEditPostRuns *m_editPostRuns = nullptr;
};
