/*
 * Runs a file dialog, or answers in its place from a queue of names filled beforehand, first in
 * first out, without showing a window.
 */
#include "FileDialog.h"

#include <QFileDialog>
#include <QList>

namespace {

QList<QString> nextFileNames;

} // namespace

QString FileDialog::exec(QFileDialog &dialog)
{
    if (!nextFileNames.isEmpty()) {
        const QString fileName = nextFileNames.takeFirst();
        // An empty queued name stands for a cancelled dialog, which also returns an empty string.
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
        return fileName;
    }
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
