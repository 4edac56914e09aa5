#pragma once

#include "core/postrun/PostRunEditing.h"

#include <QDialog>

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QToolButton;

// The settings dialog of one post-copy operation: command line and
// parameters with a file chooser each, the working directory with a folder
// chooser that starts where it was last left, and the two flag boxes.
// Created once at start-up and reused; every showing is filled anew.
class EditPostRunsDialog : public QDialog
{
    Q_OBJECT
public:
    EditPostRunsDialog(const QString &applicationTitle, QWidget *parent = nullptr);

    // Shows the dialog modally with fields; on OK fields holds the edited
    // values and the result is true.
    bool edit(PostRunFields &fields);

    QLineEdit *edCmdline;
    QToolButton *btnCmdline;
    QLineEdit *edParams;
    QToolButton *btnParams;
    QLineEdit *edWorkingDir;
    QToolButton *btnWorkingDir;
    QCheckBox *chkCaptureOutput;
    QCheckBox *chkDeactivated;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QFileDialog *dlgFile;
    QFileDialog *dlgFolder;

private:
    QToolButton *browseButton(const QString &objectName, QLineEdit *field, bool folder);
};
