#include "FileDialog.h"

#include "gui/widgets/ScreenRoom.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QList>
#include <QTreeView>

namespace {

// One entry per chooser; an empty list cancels it.
QList<QStringList> nextFileNames;

} // namespace

QFileDialog *FileDialog::create(const QString &objectName, QWidget *parent)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(objectName);
    // Qt's chooser (a desktop's has no widgets here): its default widths cut
    // the size, type and date columns to a few letters; they follow their
    // contents once a directory is read. A small or scaled screen bounds it.
    dialog->resize(QSize(820, 500).boundedTo(ScreenRoom(dialog->screen())));
    auto *files = dialog->findChild<QFileSystemModel *>();
    auto *details = dialog->findChild<QTreeView *>();
    if (files && details)
        QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [details] {
            for (int column = 1; column < details->header()->count(); ++column)
                details->resizeColumnToContents(column);
        });
    return dialog;
}

QString FileDialog::exec(QFileDialog &dialog)
{
    const QStringList chosen = execMany(dialog);
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

QStringList FileDialog::execMany(QFileDialog &dialog)
{
    if (!nextFileNames.isEmpty())
        return nextFileNames.takeFirst();
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void FileDialog::setNextFileName(const QString &fileName)
{
    nextFileNames.append(fileName.isEmpty() ? QStringList() : QStringList{fileName});
}

void FileDialog::setNextFileNames(const QStringList &fileNames)
{
    nextFileNames.append(fileNames);
}

bool FileDialog::hasPendingFileNames()
{
    return !nextFileNames.isEmpty();
}

void FileDialog::discardNextFileNames()
{
    nextFileNames.clear();
}
