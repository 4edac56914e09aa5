#pragma once

#include "core/editing/FileEntries.h"

#include <QCheckBox>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// A check box whose undetermined state only the program sets: a click on an
// undetermined box ticks it, later clicks switch between ticked and unticked.
class TriStateCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TriStateCheckBox(const QString &text, QWidget *parent = nullptr);

protected:
    void nextCheckState() override;
};

// The settings dialog of the selected file entries. Created once at start-up
// and reused; FormShow fills every field anew before each showing, with the
// line's values for one line and empty fields and undetermined boxes for
// several.
class TfrmEditFiles : public QDialog
{
    Q_OBJECT
public:
    TfrmEditFiles(const QString &applicationTitle, QWidget *parent = nullptr);

    // Offers every destination of dirs as a reference (leaving dirs on its
    // last row) and shows the selected lines' values.
    void FormShow(ProjectTable &dirs, const QList<FileLine> &selected);
    FileSettings settings() const;

    QLineEdit *edSrcFile;
    QComboBox *comboDestDirs;
    QLineEdit *edZieldateiname;
    TriStateCheckBox *chkIncludeSubdirs;
    TriStateCheckBox *chkFileVersionCheck;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
