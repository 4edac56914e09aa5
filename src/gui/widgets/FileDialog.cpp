#include "FileDialog.h"

#include <QFileDialog>
#include <QList>

namespace {

QList<QString> nextFileNames;

} // namespace

QFileDialog *FileDialog::create(const QString &objectName, QWidget *parent)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

QString FileDialog::exec(QFileDialog &dialog)
{
    if (!nextFileNames.isEmpty())
        return nextFileNames.takeFirst();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void FileDialog::setNextFileName(const QString &fileName)
{
    nextFileNames.append(fileName);
}

bool FileDialog::hasPendingFileNames()
{
    return !nextFileNames.isEmpty();
}
