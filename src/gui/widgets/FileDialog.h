#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Every file chooser of the window program is run through here. A test
// queues the file of the next chooser with setNextFileName() (the empty name
// cancels it); the dialog is then not shown and the name is taken as if the
// user had picked it.
class FileDialog
{
public:
    // Qt's own chooser rather than the desktop's: it speaks German like the
    // rest of the program whatever the system's language is.
    static QFileDialog *create(const QString &objectName, QWidget *parent);
    // Runs dialog modally; the chosen file, or the empty text when cancelled.
    static QString exec(QFileDialog &dialog);
    static void setNextFileName(const QString &fileName);
    static bool hasPendingFileNames();
};
