#pragma once

#include "core/editing/FileEntries.h"
#include "gui/widgets/TriStateCheckBox.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The settings dialog of the selected file entries. Created once at start-up
// and reused; fillFields fills every field anew before each showing, with the
// line's values for one line and empty fields and undetermined boxes for
// several. Every showing starts in the first field. OK is refused, with a
// message, while it would store an empty source.
class EditFilesDialog : public QDialog
{
    Q_OBJECT
public:
    EditFilesDialog(const QString &applicationTitle, QWidget *parent = nullptr);

    // Offers every destination of dirs as a reference (leaving dirs on its
    // last row) and shows the selected lines' values.
    void fillFields(ProjectTable &dirs, const QList<FileLine> &selected);
    FileSettings settings() const;

    QLineEdit *edSrcFile;
    QComboBox *comboDestDirs;
    QLineEdit *edZieldateiname;
    TriStateCheckBox *chkIncludeSubdirs;
    TriStateCheckBox *chkFileVersionCheck;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_applicationTitle;
    bool m_severalLines = false;
};
