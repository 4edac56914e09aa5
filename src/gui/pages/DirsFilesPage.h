#pragma once

#include "gui/widgets/PageFrame.h"

#include <QStringList>

#include <functional>

class DbGrid;
class DropWatch;
class FileListModel;
class FileListView;
class Project;
class ProjectTableModel;
class QAction;
class QFileDialog;
class QGroupBox;
class QPushButton;
class QSplitter;
class TableNavigator;
class DecideDirDialog;
class EditFilesDialog;

// The page of destination directories (grid and navigator on top) and file
// entries (the list below), the two parted by a splitter. The list is a
// working copy of tblFiles in its order, which it shows in its first column
// (the order of a deploy): drops and loads change the table and refill
// the list; the settings dialog and deletions change the list and write the
// table anew. Files and a directory can also be added through choosers
// (buttons beside the list and its context menu), which hand the chosen paths
// to the very handling of a drop. The context menu also edits and deletes the
// selected entries, as the keys do.
class DirsFilesPage : public PageFrame
{
    Q_OBJECT
public:
    explicit DirsFilesPage(Project &project, QWidget *parent = nullptr);

    // The dialogs are created once, after the pages, by the main window.
    void setDialogs(EditFilesDialog *editFiles, DecideDirDialog *decideDir);
    // How the window runs the add choosers (where they start); the chosen
    // paths, none when cancelled.
    void setChooser(std::function<QStringList(QFileDialog &)> chooser)
    {
        m_chooser = std::move(chooser);
    }

    // Refills the grid and the file list from the project's tables.
    void fillFileList();
    void storeFileList();
    void editFileEntries();
    void fileListDoubleClicked();
    void fileListKeyUp(int key, Qt::KeyboardModifiers shift);
    // Enter: the selected lines, or the current one when none is selected.
    void fileListEnter();
    // Asks, and deletes the selected lines on Yes.
    void deleteFileEntries();
    void filesDropped(const QStringList &paths);
    void dirsDropped(const QStringList &paths);
    void addFiles();
    void addDirectory();

    QSplitter *splitterDirsFiles;
    QGroupBox *grpDirs;
    DbGrid *dbGridDirs;
    TableNavigator *dirsNavigator;
    QGroupBox *grpFiles;
    FileListView *listViewFiles;
    QPushButton *btnAddFiles;
    QPushButton *btnAddDir;
    QFileDialog *dlgAddFiles;
    QFileDialog *dlgAddDir;
    QAction *actEditFiles;
    QAction *actDeleteFiles;
    DropWatch *filesDropWatch;
    DropWatch *dirsDropWatch;

private:
    Project &m_project;
    ProjectTableModel *m_dirsModel;
    FileListModel *m_fileList;
    EditFilesDialog *m_editFiles = nullptr;
    DecideDirDialog *m_decideDir = nullptr;
    std::function<QStringList(QFileDialog &)> m_chooser;
};
