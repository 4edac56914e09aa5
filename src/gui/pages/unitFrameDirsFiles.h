#pragma once

#include "gui/widgets/HeaderBar.h"

#include <QStringList>

class DbGrid;
class DropWatch;
class FileListModel;
class FileListView;
class Project;
class ProjectTableModel;
class QGroupBox;
class TableNavigator;
class TfrmDescideDir;
class TfrmEditFiles;

// The page of destination directories (grid and navigator on top) and file
// entries (the list below), the two parted by a splitter. The list is a
// sorted working copy of tblFiles: drops and loads change the table and refill
// the list; the settings dialog and deletions change the list and write the
// table anew.
class TFrameDirsFiles : public PageFrame
{
    Q_OBJECT
public:
    explicit TFrameDirsFiles(Project &project, QWidget *parent = nullptr);

    // The dialogs are created once, after the pages, by the main window.
    void setDialogs(TfrmEditFiles *editFiles, TfrmDescideDir *descideDir);

    // Refills the grid and the file list from the project's tables.
    void FillFileList();
    void StoreFileList();
    void EditFileEntries();
    void ListViewFilesDblClick();
    void ListViewFilesKeyUp(int key, Qt::KeyboardModifiers shift);
    void DropWatchFilesFilesDropped(const QStringList &paths);
    void DropWatchDstDirsFilesDropped(const QStringList &paths);

    QGroupBox *grpDirs;
    DbGrid *dbGridDirs;
    TableNavigator *DBNavigator1;
    QGroupBox *grpFiles;
    FileListView *ListViewFiles;
    DropWatch *DropWatchFiles;
    DropWatch *DropWatchDstDirs;

private:
    Project &m_project;
    ProjectTableModel *m_dirsModel;
    FileListModel *m_fileList;
    TfrmEditFiles *m_editFiles = nullptr;
    TfrmDescideDir *m_descideDir = nullptr;
};
