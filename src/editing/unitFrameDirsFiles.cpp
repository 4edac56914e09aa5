/*
 * Lays out two stacked panes over one project: a table view fed by a model on the directories
 * table, and a tree widget holding text copies of the files table. The constructor builds widgets
 * and model only; FillFileList brings in the file rows. It has to run again after the files table
 * changes, because the list items have no link back to it.
 */
#include "unitFrameDirsFiles.h"

#include "app/TableNavigator.h"
#include "editing/ProjectTableModel.h"
#include "ownfkt/TextRules.h"
#include "project/Project.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

// The widgets start without a parent; the layouts and the splitter adopt them below, while the
// model belongs to the page itself.
TFrameDirsFiles::TFrameDirsFiles(Project &project, QWidget *parent)
    : PageFrame(QStringLiteral("frameDirsFiles"), QStringLiteral("Verzeichnisse / Dateien"),
                parent),
      grpDirs(new QGroupBox(QStringLiteral("Zielverzeichnisse"))), dbGridDirs(new QTableView),
      DBNavigator1(new TableNavigator(QStringLiteral("DBNavigator1"))),
      grpFiles(new QGroupBox(QStringLiteral("Dateien"))), ListViewFiles(new QTreeWidget),
      m_project(project),
      m_dirsModel(new ProjectTableModel(
          project.tblDirs, {QStringLiteral("name"), QStringLiteral("verzeichnis")}, this))
{
    grpDirs->setObjectName(QStringLiteral("grpDirs"));
    dbGridDirs->setObjectName(QStringLiteral("dbGridDirs"));
    dbGridDirs->setModel(m_dirsModel);
    dbGridDirs->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGridDirs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbGridDirs->verticalHeader()->setDefaultSectionSize(22);
    // Needs the model set above, since a header without columns has no section to resize.
    dbGridDirs->setColumnWidth(0, 106);
    auto *dirsLayout = new QVBoxLayout(grpDirs);
    dirsLayout->setContentsMargins(4, 4, 4, 4);
    dirsLayout->addWidget(dbGridDirs, 1);
    dirsLayout->addWidget(DBNavigator1);

    grpFiles->setObjectName(QStringLiteral("grpFiles"));
    ListViewFiles->setObjectName(QStringLiteral("ListViewFiles"));
    ListViewFiles->setRootIsDecorated(false);
    ListViewFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewFiles->setHeaderLabels({QStringLiteral("Quelldatei"), QStringLiteral("Ziel"),
                                    QStringLiteral("Zieldateiname"), QStringLiteral("Flags")});
    // The first column takes what the three fixed ones leave.
    QHeaderView *header = ListViewFiles->header();
    // The last section stretches by default, which would override the width of 100 set for it
    // below.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->resizeSection(1, 150);
    header->resizeSection(2, 100);
    header->resizeSection(3, 100);
    (new QVBoxLayout(grpFiles))->addWidget(ListViewFiles);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitterDirsFiles"));
    splitter->setHandleWidth(8);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(grpDirs);
    splitter->addWidget(grpFiles);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({184, 400});
    contentLayout()->addWidget(splitter);
}

void TFrameDirsFiles::FillFileList()
{
    m_dirsModel->reload();
    ListViewFiles->clear();
    const ProjectTable &files = m_project.tblFiles;
    QList<QTreeWidgetItem *> items;
    // Table rows count from 1, so RowCount is itself a valid row: 3 entries are read as rows 1, 2
    // and 3, and an empty table leaves the list empty.
    for (int row = 1; row <= files.RowCount(); ++row) {
        QStringList texts;
        for (int column : {FilesCol::datei, FilesCol::ziel, FilesCol::zieldateiname,
                           FilesCol::flags})
            texts << TrimControls(files.CellText(row, column));
        items << new QTreeWidgetItem(texts);
    }
    ListViewFiles->addTopLevelItems(items);
    // Sorts once, after all items are in; from here on an item's position no longer tells its
    // table row.
    ListViewFiles->sortItems(0, Qt::AscendingOrder);
}
