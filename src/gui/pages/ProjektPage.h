#pragma once

#include "gui/widgets/FileDialog.h"
#include "gui/widgets/PageFrame.h"

#include <functional>

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QToolButton;

// The project settings page: the path of the current project file (read
// only), the reference file of the version check, typed in or chosen, and
// whether a deploy removes what the last one put in the targets and this one
// no longer does.
class ProjektPage : public PageFrame
{
    Q_OBJECT
public:
    explicit ProjektPage(QWidget *parent = nullptr);

    QLineEdit *edProjektDatei;
    QLineEdit *edSollDatei;
    QToolButton *btnSollDatei;
    QFileDialog *dlgSollDatei;
    QCheckBox *chkVeralteteEntfernen;

    // How the window runs dlgSollDatei (where it starts); the chosen file or
    // the empty text.
    void setChooser(std::function<QString(QFileDialog &)> chooser)
    {
        m_chooser = std::move(chooser);
    }

signals:
    // The user typed or chose a reference file.
    void referenceFileEdited(const QString &path);
    // The user turned the removal of stale files on or off.
    void removeStaleFilesToggled(bool on);

private:
    void chooseReferenceFile();

    std::function<QString(QFileDialog &)> m_chooser = FileDialog::exec;
};
