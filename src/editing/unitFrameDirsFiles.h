#pragma once

#include "app/HeaderBar.h"

class Project;
class ProjectTableModel;
class QGroupBox;
class QTableView;
class QTreeWidget;
class TableNavigator;

// The page of destination directories (grid and navigator on top) and file
// entries (the list below), the two parted by a splitter.
class TFrameDirsFiles : public PageFrame
{
    Q_OBJECT
public:
    explicit TFrameDirsFiles(Project &project, QWidget *parent = nullptr);

    // Refills the grid and the file list from the project's tables.
    void FillFileList();

    QGroupBox *grpDirs;
    QTableView *dbGridDirs;
    TableNavigator *DBNavigator1;
    QGroupBox *grpFiles;
    QTreeWidget *ListViewFiles;

private:
    Project &m_project;
    ProjectTableModel *m_dirsModel;
};
