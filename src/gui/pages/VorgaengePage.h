#pragma once

#include "gui/widgets/PageFrame.h"

class DbGrid;
class Project;
class ProjectTableModel;
class TableNavigator;
class EditPostRunsDialog;

// The page of the post-copy operations: navigator on top of the grid; a
// double click on the grid opens the operation's dialog.
class VorgaengePage : public PageFrame
{
    Q_OBJECT
public:
    explicit VorgaengePage(Project &project, QWidget *parent = nullptr);

    // The dialog is created once, after the pages, by the main window.
    void setDialog(EditPostRunsDialog *editPostRuns);
    // Shows the rows of the table anew after it was replaced.
    void reload();
    void editPostRun();

    TableNavigator *postRunsNavigator;
    DbGrid *dbGridPostRuns;

private:
    Project &m_project;
    ProjectTableModel *m_model;
    EditPostRunsDialog *m_editPostRuns = nullptr;
};
