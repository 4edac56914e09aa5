/*
 * Lets the user edit a project's destinations and file entries, each with its own route to the
 * tables. The grid works on tblDirs through m_dirsModel, whereas the list shows m_fileList, a copy
 * of tblFiles. Dropped or chosen paths go into the table first and fillFileList() then renews the
 * copy; edits and deletions change the copy first and storeFileList() then writes it back.
 * setDialogs() has to run before file entries are edited or added, because both dialog pointers
 * start as null.
 */
#include "DirsFilesPage.h"

#include "core/editing/FileEntries.h"
#include "core/editing/ProjectTableModel.h"
#include "core/project/Project.h"
#include "core/ui/UserInterface.h"
#include "gui/dialogs/DecideDirDialog.h"
#include "gui/dialogs/EditFilesDialog.h"
#include "gui/widgets/DbGrid.h"
#include "gui/widgets/DropWatch.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/FileListView.h"
#include "gui/widgets/TableNavigator.h"

#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// Members are initialised in the order of the header, and the list below relies on it:
// listViewFiles and dbGridDirs must exist before the actions and drop watches that receive them.
// Moving one of them further down in the class would hand over an uninitialised pointer.
DirsFilesPage::DirsFilesPage(Project &project, QWidget *parent)
    : PageFrame(QStringLiteral("dirsFilesPage"), QStringLiteral("Verzeichnisse / Dateien"), parent),
      // Alt and the underlined letter of a group go to its grid or list.
      grpDirs(new QGroupBox(QStringLiteral("Zielve&rzeichnisse"))), dbGridDirs(new DbGrid),
      dirsNavigator(new TableNavigator(QStringLiteral("dirsNavigator"))),
      grpFiles(new QGroupBox(QStringLiteral("Da&teien"))), listViewFiles(new FileListView),
      btnAddFiles(new QPushButton(QStringLiteral("Dateien &hinzufügen …"))),
      btnAddDir(new QPushButton(QStringLiteral("V&erzeichnis hinzufügen …"))),
      dlgAddFiles(FileDialog::create(QStringLiteral("dlgAddFiles"), this)),
      dlgAddDir(FileDialog::create(QStringLiteral("dlgAddDir"), this)),
      actEditFiles(new QAction(QStringLiteral("&Bearbeiten …"), listViewFiles)),
      actDeleteFiles(new QAction(QStringLiteral("&Löschen"), listViewFiles)),
      filesDropWatch(new DropWatch(QStringLiteral("filesDropWatch"), listViewFiles)),
      dirsDropWatch(new DropWatch(QStringLiteral("dirsDropWatch"), dbGridDirs)), m_project(project),
      m_dirsModel(new ProjectTableModel(
          project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")}, this)),
      m_fileList(new FileListModel(this)), m_chooser(FileDialog::execMany)
{
    grpDirs->setObjectName(QStringLiteral("grpDirs"));
    dbGridDirs->setObjectName(QStringLiteral("dbGridDirs"));
    // The model comes before the column widths: a Qt header has no sections without a model and
    // ignores a width set for a missing one.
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
    listViewFiles->setHint(
        QStringLiteral("Dateien und Verzeichnisse zum Aufnehmen hierher ziehen"));
    btnAddFiles->setObjectName(QStringLiteral("btnAddFiles"));
    btnAddFiles->setToolTip(QStringLiteral("Dateien auswählen und aufnehmen (Alt+H)"));
    btnAddDir->setObjectName(QStringLiteral("btnAddDir"));
    btnAddDir->setToolTip(QStringLiteral("Verzeichnis auswählen und aufnehmen (Alt+E)"));
    auto *filesLayout = new QHBoxLayout(grpFiles);
    filesLayout->addWidget(listViewFiles, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnAddFiles);
    buttons->addWidget(btnAddDir);
    buttons->addStretch(1);
    filesLayout->addLayout(buttons);

    // The same two in the list's context menu, after what acts on the
    // selected lines.
    listViewFiles->setContextMenuPolicy(Qt::ActionsContextMenu);
    actEditFiles->setObjectName(QStringLiteral("actEditFiles"));
    actDeleteFiles->setObjectName(QStringLiteral("actDeleteFiles"));
    // Qt builds this kind of menu from the widget's actions in the order they were added, so the
    // order of these calls is the order of the menu.
    listViewFiles->addActions({actEditFiles, actDeleteFiles});
    auto *separator = new QAction(listViewFiles);
    separator->setSeparator(true);
    listViewFiles->addAction(separator);
    const QList<std::pair<QString, QPushButton *>> menuItems = {
        {QStringLiteral("actAddFiles"), btnAddFiles}, {QStringLiteral("actAddDir"), btnAddDir}};
    // Each entry clicks its button instead of calling the slot, so both ways share one connection,
    // and a disabled button makes its entry do nothing too.
    for (const auto &[name, button] : menuItems) {
        auto *action = new QAction(button->text(), listViewFiles);
        action->setObjectName(name);
        connect(action, &QAction::triggered, button, &QPushButton::click);
        listViewFiles->addAction(action);
    }

    dlgAddFiles->setWindowTitle(QStringLiteral("Dateien hinzufügen"));
    dlgAddFiles->setFileMode(QFileDialog::ExistingFiles);
    // "*" and not "*.*": on Linux a file name need not have a dot.
    dlgAddFiles->setNameFilter(QStringLiteral("Alle Dateien (*)"));
    dlgAddDir->setWindowTitle(QStringLiteral("Verzeichnis hinzufügen"));
    dlgAddDir->setFileMode(QFileDialog::Directory);
    dlgAddDir->setOption(QFileDialog::ShowDirsOnly);

    splitterDirsFiles = new QSplitter(Qt::Vertical, this);
    splitterDirsFiles->setObjectName(QStringLiteral("splitterDirsFiles"));
    splitterDirsFiles->setHandleWidth(8);
    splitterDirsFiles->setChildrenCollapsible(false);
    splitterDirsFiles->addWidget(grpDirs);
    splitterDirsFiles->addWidget(grpFiles);
    // The destination group keeps its height when the window is resized.
    splitterDirsFiles->setStretchFactor(0, 0);
    splitterDirsFiles->setStretchFactor(1, 1);
    splitterDirsFiles->setSizes({184, 400});
    contentLayout()->addWidget(splitterDirsFiles);

    connect(listViewFiles, &FileListView::dblClick, this, &DirsFilesPage::fileListDoubleClicked);
    connect(listViewFiles, &FileListView::keyUp, this, &DirsFilesPage::fileListKeyUp);
    connect(listViewFiles, &FileListView::enterPressed, this, &DirsFilesPage::fileListEnter);
    connect(actEditFiles, &QAction::triggered, this, &DirsFilesPage::editFileEntries);
    connect(actDeleteFiles, &QAction::triggered, this, &DirsFilesPage::deleteFileEntries);
    const auto enableMenu = [this] {
        const bool selected = listViewFiles->selectionModel()->hasSelection();
        actEditFiles->setEnabled(selected);
        actDeleteFiles->setEnabled(selected);
    };
    // This is tied to the selection model the list has now. A Qt view that is given another model
    // gets a new selection model, so setListModel() must stay above, or the two actions would stop
    // following the selection.
    connect(listViewFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            enableMenu);
    // The signal reports changes only, so the state for the still empty selection is set by hand.
    enableMenu();
    connect(filesDropWatch, &DropWatch::filesDropped, this, &DirsFilesPage::filesDropped);
    connect(dirsDropWatch, &DropWatch::filesDropped, this, &DirsFilesPage::dirsDropped);
    connect(btnAddFiles, &QPushButton::clicked, this, &DirsFilesPage::addFiles);
    connect(btnAddDir, &QPushButton::clicked, this, &DirsFilesPage::addDirectory);
}

// Only the pointers are kept here; the page does not delete the dialogs.
void DirsFilesPage::setDialogs(EditFilesDialog *editFiles, DecideDirDialog *decideDir)
{
    m_editFiles = editFiles;
    m_decideDir = decideDir;
}

// Changes made to m_fileList but not yet stored are lost here, which is why the methods that
// change it call storeFileList() straight afterwards.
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
    // The indexes serve twice, to collect the lines for the dialog and to apply its settings
    // afterwards, so the list must keep its order while the dialog is open.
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

// Delete works whatever modifiers are held, but Return needs Alt and nothing else: Ctrl+Alt+Return
// does nothing. Return without Alt is the business of fileListEnter(), which has its own signal.
void DirsFilesPage::fileListKeyUp(int key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Delete)
        deleteFileEntries();
    else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && shift == Qt::AltModifier)
        editFileEntries();
}

void DirsFilesPage::fileListEnter()
{
    const QModelIndex current = listViewFiles->currentIndex();
    // A line can be current without being selected, for instance after a Ctrl+click has deselected
    // it. It is selected here because editFileEntries() looks at the selection alone; in an empty
    // list there is no current line, and that method returns at once.
    if (!listViewFiles->selectionModel()->hasSelection() && current.isValid())
        listViewFiles->selectRow(current.row());
    editFileEntries();
}

void DirsFilesPage::deleteFileEntries()
{
    // The selection is tested before the question, so pressing Delete with nothing selected shows
    // no box.
    const QList<int> selected = listViewFiles->selectedLines();
    if (selected.isEmpty() ||
        !ShowMessageBox(
            QStringLiteral("Sollen die selektierten Einträge wirklich gelöscht werden?"),
            QStringLiteral("Sicherheitsabfrage")))
        return;
    m_project.ProjectModified = true;
    m_fileList->removeLines(selected);
    storeFileList();
}

void DirsFilesPage::filesDropped(const QStringList &paths)
{
    // Held until the method returns, so the busy state also spans the questions asked through the
    // callback and the refill of the list.
    const BusyScope busy;
    AddDroppedPaths(m_project, paths,
                    [this](const QString &name) { return m_decideDir->decide(name); });
    fillFileList();
}

// Chosen paths are taken exactly as dropped ones: same questions, same rows.
void DirsFilesPage::addFiles()
{
    // An empty result means the chooser was cancelled; the check then spares the tables and the
    // list a pointless pass.
    const QStringList paths = m_chooser(*dlgAddFiles);
    if (!paths.isEmpty())
        filesDropped(paths);
}

void DirsFilesPage::addDirectory()
{
    const QStringList paths = m_chooser(*dlgAddDir);
    if (!paths.isEmpty())
        filesDropped(paths);
}

// The grid shows the table directly; the new rows only need to be shown.
void DirsFilesPage::dirsDropped(const QStringList &paths)
{
    // The destinations are added to tblDirs directly, past the model. The row being edited in the
    // grid is therefore finished first, and the model reloaded last.
    m_dirsModel->finishRow();
    AddDroppedDestinations(m_project, paths);
    m_dirsModel->reload();
}
