#pragma once

#include <QStringList>

class QFileDialog;
class QWidget;

// Every file chooser of the window program is run through here. A test
// queues the files of the next chooser with setNextFileName() or
// setNextFileNames() (nothing chosen cancels it); the dialog is then not
// shown and the names are taken as if the user had picked them.
class FileDialog
{
public:
    // The desktop's own chooser where the platform offers one (GTK, KDE, the
    // portal: its bookmarks, the sandbox's access), Qt's elsewhere, which
    // speaks German through the translation that start-up installs.
    static QFileDialog *create(const QString &objectName, QWidget *parent);
    // Runs dialog modally; the chosen file, or the empty text when cancelled.
    static QString exec(QFileDialog &dialog);
    // The same for a chooser of several files: all chosen, in the chooser's
    // order; none when cancelled.
    static QStringList execMany(QFileDialog &dialog);
    static void setNextFileName(const QString &fileName);
    static void setNextFileNames(const QStringList &fileNames);
    static bool hasPendingFileNames();
    // Drops the names queued for choosers that did not open.
    static void discardNextFileNames();
};
