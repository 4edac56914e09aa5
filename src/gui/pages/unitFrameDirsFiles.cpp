/*
 * Joins two editors on one page: a grid on the destination table tblDirs and a list filled from
 * tblFiles. The grid's model works on its table directly, while the list holds its own lines,
 * which FillFileList() reads from the table and StoreFileList() writes back. Double clicks, keys
 * and drops arrive as signals and end in one of these two calls or in a reload of the grid's
 * model. Both dialogs must be set through setDialogs() before the user can edit entries or drop
 * files.
 */
#include "unitFrameDirsFiles.h"

#include "gui/widgets/TableNavigator.h"
#include "gui/widgets/DbGrid.h"
#include "gui/widgets/DropWatch.h"
#include "core/editing/FileEntries.h"
#include "gui/widgets/FileListView.h"
#include "core/editing/ProjectTableModel.h"
#include "gui/dialogs/unitDescideDir.h"
#include "gui/dialogs/unitEditFiles.h"
#include "core/ui/UserInterface.h"
#include "core/project/Project.h"

#include <QGroupBox>
#include <QSplitter>
#include <QVBoxLayout>

// The drop watches take ListViewFiles and dbGridDirs as arguments, so those two members must stay
// declared before the watches in the class: members are initialised in the order of declaration,
// not of this list.
TFrameDirsFiles::TFrameDirsFiles(Project &project, QWidget *parent)
    : PageFrame(QStringLiteral("frameDirsFiles"), QStringLiteral("Verzeichnisse / Dateien"),
                parent),
      grpDirs(new QGroupBox(QStringLiteral("Zielverzeichnisse"))), dbGridDirs(new DbGrid),
      DBNavigator1(new TableNavigator(QStringLiteral("DBNavigator1"))),
      grpFiles(new QGroupBox(QStringLiteral("Dateien"))), ListViewFiles(new FileListView),
      DropWatchFiles(new DropWatch(QStringLiteral("DropWatchFiles"), ListViewFiles)),
      DropWatchDstDirs(new DropWatch(QStringLiteral("DropWatchDstDirs"), dbGridDirs)),
      m_project(project),
      m_dirsModel(new ProjectTableModel(
          project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")}, this)),
      m_fileList(new FileListModel(this))
{
    grpDirs->setObjectName(QStringLiteral("grpDirs"));
    dbGridDirs->setObjectName(QStringLiteral("dbGridDirs"));
    dbGridDirs->setTableModel(m_dirsModel);
    dbGridDirs->setNavigator(DBNavigator1);
    // Only the first column gets a width here. TfrmMain::FormResize() computes the second from the
    // page: 700 pixels give 700 - 106 - 40 = 554, and the result never falls below 80.
    dbGridDirs->setColumnWidth(0, 106);
    auto *dirsLayout = new QVBoxLayout(grpDirs);
    dirsLayout->addWidget(dbGridDirs, 1);
    dirsLayout->addWidget(DBNavigator1);

    grpFiles->setObjectName(QStringLiteral("grpFiles"));
    ListViewFiles->setObjectName(QStringLiteral("ListViewFiles"));
    ListViewFiles->setListModel(m_fileList);
    (new QVBoxLayout(grpFiles))->addWidget(ListViewFiles);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitterDirsFiles"));
    splitter->setHandleWidth(8);
    // Neither group can be dragged down to nothing, so both stay reachable.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(grpDirs);
    splitter->addWidget(grpFiles);
    // The destination group keeps its height when the window is resized.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({184, 400});
    contentLayout()->addWidget(splitter);

    connect(ListViewFiles, &FileListView::dblClick, this, &TFrameDirsFiles::ListViewFilesDblClick);
    connect(ListViewFiles, &FileListView::keyUp, this, &TFrameDirsFiles::ListViewFilesKeyUp);
    connect(DropWatchFiles, &DropWatch::filesDropped, this,
            &TFrameDirsFiles::DropWatchFilesFilesDropped);
    connect(DropWatchDstDirs, &DropWatch::filesDropped, this,
            &TFrameDirsFiles::DropWatchDstDirsFilesDropped);
}

void TFrameDirsFiles::setDialogs(TfrmEditFiles *editFiles, TfrmDescideDir *descideDir)
{
    m_editFiles = editFiles;
    m_descideDir = descideDir;
}

void TFrameDirsFiles::FillFileList()
{
    // The core function fills only the file list, so the grid's model is reloaded separately. The
    // leading :: is needed because the member of the same name hides the free function.
    m_dirsModel->reload();
    ::FillFileList(m_project.tblFiles, *m_fileList);
}

// Must follow a change made in the list alone; otherwise the next FillFileList() would bring back
// the old rows from the table.
void TFrameDirsFiles::StoreFileList()
{
    ::StoreFileList(m_project.tblFiles, *m_fileList);
}

void TFrameDirsFiles::EditFileEntries()
{
    // These row numbers index the list's lines here and again in ApplyFileSettings() after the
    // dialog, so the list must not be refilled or sorted anew in between.
    const QList<int> rows = ListViewFiles->selectedLines();
    if (rows.isEmpty())
        return;
    QList<FileLine> selected;
    for (int row : rows)
        selected << m_fileList->lines().at(row);
    // The dialog walks tblDirs; the grid then shows its last row as current.
    m_dirsModel->finishRow();
    // FormShow() passes the destinations and the selected lines in before exec() opens the dialog;
    // settings() is applied only if the dialog was accepted.
    m_editFiles->FormShow(m_project.tblDirs, selected);
    m_dirsModel->syncCurrent();
    if (m_editFiles->exec() == QDialog::Accepted)
        ApplyFileSettings(*m_fileList, rows, m_editFiles->settings());
    m_project.ProjectModified = true;
    StoreFileList();
}

void TFrameDirsFiles::ListViewFilesDblClick()
{
    EditFileEntries();
}

// Delete asks first and then removes the selected lines. Return or Enter opens the dialog only if
// Alt is the sole modifier, as the comparison is exact: Ctrl+Alt+Return does nothing.
void TFrameDirsFiles::ListViewFilesKeyUp(int key, Qt::KeyboardModifiers shift)
{
    const QList<int> selected = ListViewFiles->selectedLines();
    if (selected.isEmpty())
        return;
    if (key == Qt::Key_Delete &&
        ShowMessageBox(QStringLiteral("Sollen die selektierten Einträge wirklich gelöscht werden?"),
                       QStringLiteral("Sicherheitsabfrage"))) {
        m_project.ProjectModified = true;
        // The list changes first and the table is then written from it; the other order would
        // store the deleted lines again.
        m_fileList->removeLines(selected);
        StoreFileList();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && shift == Qt::AltModifier) {
        EditFileEntries();
    }
}

void TFrameDirsFiles::DropWatchFilesFilesDropped(const QStringList &paths)
{
    // Lives until the method returns, so it spans the refill of the list as well as the adding.
    const BusyScope busy;
    AddDroppedPaths(m_project, paths,
                    [this](const QString &name) { return m_descideDir->Decide(name); });
    FillFileList();
}

// The grid shows the table directly; the new rows only need to be shown.
void TFrameDirsFiles::DropWatchDstDirsFilesDropped(const QStringList &paths)
{
    // The rows are added to the project behind the model's back, hence finishRow() before and
    // reload() after.
    m_dirsModel->finishRow();
    AddDroppedDestinations(m_project, paths);
    m_dirsModel->reload();
}
