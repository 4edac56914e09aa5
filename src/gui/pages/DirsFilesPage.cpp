#include "DirsFilesPage.h"

#include "core/editing/FileEntries.h"
#include "core/editing/ProjectTableModel.h"
#include "core/project/Project.h"
#include "core/ui/UserInterface.h"
#include "gui/dialogs/DecideDirDialog.h"
#include "gui/dialogs/EditFilesDialog.h"
#include "gui/widgets/DbGrid.h"
#include "gui/widgets/DropWatch.h"
#include "gui/widgets/FileListView.h"
#include "gui/widgets/TableNavigator.h"

#include <QGroupBox>
#include <QSplitter>
#include <QVBoxLayout>

DirsFilesPage::DirsFilesPage(Project &project, QWidget *parent)
    : PageFrame(QStringLiteral("dirsFilesPage"), QStringLiteral("Verzeichnisse / Dateien"), parent),
      grpDirs(new QGroupBox(QStringLiteral("Zielverzeichnisse"))), dbGridDirs(new DbGrid),
      dirsNavigator(new TableNavigator(QStringLiteral("dirsNavigator"))),
      grpFiles(new QGroupBox(QStringLiteral("Dateien"))), listViewFiles(new FileListView),
      filesDropWatch(new DropWatch(QStringLiteral("filesDropWatch"), listViewFiles)),
      dirsDropWatch(new DropWatch(QStringLiteral("dirsDropWatch"), dbGridDirs)), m_project(project),
      m_dirsModel(new ProjectTableModel(
          project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")}, this)),
      m_fileList(new FileListModel(this))
{
    grpDirs->setObjectName(QStringLiteral("grpDirs"));
    dbGridDirs->setObjectName(QStringLiteral("dbGridDirs"));
    dbGridDirs->setTableModel(m_dirsModel);
    dbGridDirs->setNavigator(dirsNavigator);
    dbGridDirs->setColumnWidth(DirsCol::name, 106);
    dbGridDirs->setFillColumn(DirsCol::verzeichnis);
    auto *dirsLayout = new QVBoxLayout(grpDirs);
    dirsLayout->addWidget(dbGridDirs, 1);
    dirsLayout->addWidget(dirsNavigator);

    grpFiles->setObjectName(QStringLiteral("grpFiles"));
    listViewFiles->setObjectName(QStringLiteral("listViewFiles"));
    listViewFiles->setListModel(m_fileList);
    (new QVBoxLayout(grpFiles))->addWidget(listViewFiles);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitterDirsFiles"));
    splitter->setHandleWidth(8);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(grpDirs);
    splitter->addWidget(grpFiles);
    // The destination group keeps its height when the window is resized.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({184, 400});
    contentLayout()->addWidget(splitter);

    connect(listViewFiles, &FileListView::dblClick, this, &DirsFilesPage::fileListDoubleClicked);
    connect(listViewFiles, &FileListView::keyUp, this, &DirsFilesPage::fileListKeyUp);
    connect(filesDropWatch, &DropWatch::filesDropped, this, &DirsFilesPage::filesDropped);
    connect(dirsDropWatch, &DropWatch::filesDropped, this, &DirsFilesPage::dirsDropped);
}

void DirsFilesPage::setDialogs(EditFilesDialog *editFiles, DecideDirDialog *decideDir)
{
    m_editFiles = editFiles;
    m_decideDir = decideDir;
}

void DirsFilesPage::fillFileList()
{
    m_dirsModel->reload();
    ::FillFileList(m_project.tblFiles, *m_fileList);
}

void DirsFilesPage::storeFileList()
{
    ::StoreFileList(m_project.tblFiles, *m_fileList);
}

void DirsFilesPage::editFileEntries()
{
    const QList<int> rows = listViewFiles->selectedLines();
    if (rows.isEmpty())
        return;
    QList<FileLine> selected;
    for (int row : rows)
        selected << m_fileList->lines().at(row);
    // The dialog walks tblDirs; the grid then shows its last row as current.
    m_dirsModel->finishRow();
    m_editFiles->fillFields(m_project.tblDirs, selected);
    m_dirsModel->syncCurrent();
    if (m_editFiles->exec() == QDialog::Accepted)
        ApplyFileSettings(*m_fileList, rows, m_editFiles->settings());
    m_project.ProjectModified = true;
    storeFileList();
}

void DirsFilesPage::fileListDoubleClicked()
{
    editFileEntries();
}

void DirsFilesPage::fileListKeyUp(int key, Qt::KeyboardModifiers shift)
{
    const QList<int> selected = listViewFiles->selectedLines();
    if (selected.isEmpty())
        return;
    if (key == Qt::Key_Delete &&
        ShowMessageBox(QStringLiteral("Sollen die selektierten Einträge wirklich gelöscht werden?"),
                       QStringLiteral("Sicherheitsabfrage"))) {
        m_project.ProjectModified = true;
        m_fileList->removeLines(selected);
        storeFileList();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && shift == Qt::AltModifier) {
        editFileEntries();
    }
}

void DirsFilesPage::filesDropped(const QStringList &paths)
{
    const BusyScope busy;
    AddDroppedPaths(m_project, paths,
                    [this](const QString &name) { return m_decideDir->decide(name); });
    fillFileList();
}

// The grid shows the table directly; the new rows only need to be shown.
void DirsFilesPage::dirsDropped(const QStringList &paths)
{
    m_dirsModel->finishRow();
    AddDroppedDestinations(m_project, paths);
    m_dirsModel->reload();
}
