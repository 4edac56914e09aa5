#pragma once

#include "gui/widgets/HeaderBar.h"

class QFileDialog;
class QLineEdit;
class QToolButton;

// The project settings page: the path of the current project file (read
// only) and the reference file of the version check, typed in or chosen.
class TframeProjekt : public PageFrame
{
    Q_OBJECT
public:
    explicit TframeProjekt(QWidget *parent = nullptr);

    QLineEdit *edProjektDatei;
    QLineEdit *edSollDatei;
    QToolButton *btnSollDatei;
    QFileDialog *dlgSollDatei;

signals:
    // The user typed or chose a reference file.
    void referenceFileEdited(const QString &path);

private:
    void btnSollDateiClick();
};
