#pragma once

#include "core/editing/FileEntries.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Asks how a directory dropped on the file list is taken in: every file of
// its tree on its own, or the directory itself as one pattern entry,
// optionally with its sub-directories. Created once at start-up and reused;
// every showing starts with the first choice and the box unticked.
class DecideDirDialog : public QDialog
{
    Q_OBJECT
public:
    DecideDirDialog(const QString &applicationTitle, QWidget *parent = nullptr);

    // Shows the dialog modally for the directory's name.
    DirectoryDecision decide(const QString &directoryName);
    // 0 for the first choice, 1 for the second.
    int itemIndex() const;

    QLineEdit *edDirname;
    QGroupBox *grpDirDecider;
    QRadioButton *rbDirFiles;
    QRadioButton *rbDirOnly;
    QCheckBox *chkIncludeSubDirs;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillFields();
    void grpDirDeciderClicked();
};
