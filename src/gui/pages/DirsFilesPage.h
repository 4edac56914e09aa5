#pragma once

#include "gui/widgets/PageFrame.h"

#include <QStringList>

class DbGrid;
class DropWatch;
class FileListModel;
class FileListView;
class Project;
class ProjectTableModel;
class QGroupBox;
class TableNavigator;
class DecideDirDialog;
class EditFilesDialog;

// The page of destination directories (grid and navigator on top) and file
// entries (the list below), the two parted by a splitter. The list is a
// sorted working copy of tblFiles: drops and loads change the table and refill
// the list; the settings dialog and deletions change the list and write the
// table anew.
class DirsFilesPage : public PageFrame
{
    Q_OBJECT
public:
    explicit DirsFilesPage(Project &project, QWidget *parent = nullptr);

    // The dialogs are created once, after the pages, by the main window.
    void setDialogs(EditFilesDialog *editFiles, DecideDirDialog *decideDir);

    // Refills the grid and the file list from the project's tables.
    void fillFileList();
    void storeFileList();
    void editFileEntries();
    void fileListDoubleClicked();
    void fileListKeyUp(int key, Qt::KeyboardModifiers shift);
    void filesDropped(const QStringList &paths);
    void dirsDropped(const QStringList &paths);

    QGroupBox *grpDirs;
    DbGrid *dbGridDirs;
    TableNavigator *dirsNavigator;
    QGroupBox *grpFiles;
    FileListView *listViewFiles;
    DropWatch *filesDropWatch;
    DropWatch *dirsDropWatch;

private:
    Project &m_project;
    ProjectTableModel *m_dirsModel;
    FileListModel *m_fileList;
    EditFilesDialog *m_editFiles = nullptr;
    DecideDirDialog *m_decideDir = nullptr;
};
