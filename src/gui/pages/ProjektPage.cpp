/*
 * Shows the project-wide settings and reports the user's changes as signals; the page itself
 * stores nothing in a project. Typing in the reference field, choosing a file and clicking the
 * check box each end in a signal, while values set by the program do not. A listener can therefore
 * treat each signal as an edit by the user.
 */
#include "ProjektPage.h"

#include "gui/widgets/FileDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

ProjektPage::ProjektPage(QWidget *parent)
    : PageFrame(QStringLiteral("projektPage"), QStringLiteral("Projekteinstellungen"), parent),
      edProjektDatei(new QLineEdit), edSollDatei(new QLineEdit), btnSollDatei(new QToolButton),
      dlgSollDatei(FileDialog::create(QStringLiteral("dlgSollDatei"), this)),
      chkVeralteteEntfernen(
          new QCheckBox(QStringLiteral("Veraltete Dateien im Ziel entfernen"), this))
{
    auto *grpProjektDatei = new QGroupBox(QStringLiteral("Aktuelle Projektdatei"), this);
    edProjektDatei->setObjectName(QStringLiteral("edProjektDatei"));
    // The path is for display, but read-only text can still be selected and copied, unlike in a
    // disabled field.
    edProjektDatei->setReadOnly(true);
    (new QVBoxLayout(grpProjektDatei))->addWidget(edProjektDatei);

    auto *grpSollDatei = new QGroupBox(QStringLiteral("FileVersionCheck-Solldatei"), this);
    edSollDatei->setObjectName(QStringLiteral("edSollDatei"));
    btnSollDatei->setObjectName(QStringLiteral("btnSollDatei"));
    btnSollDatei->setText(QStringLiteral("..."));
    auto *sollLayout = new QHBoxLayout(grpSollDatei);
    sollLayout->addWidget(edSollDatei, 1);
    sollLayout->addWidget(btnSollDatei);

    contentLayout()->addWidget(grpProjektDatei);
    contentLayout()->addWidget(grpSollDatei);
    chkVeralteteEntfernen->setObjectName(QStringLiteral("chkVeralteteEntfernen"));
    chkVeralteteEntfernen->setToolTip(
        QStringLiteral("Entfernt nach dem Kopieren, was der letzte Deploy dieses Projekts ins "
                       "Ziel gelegt hat und dieser nicht mehr; von Hand geänderte Dateien "
                       "bleiben erhalten."));
    contentLayout()->addWidget(chkVeralteteEntfernen);
    contentLayout()->addStretch(1);
    // Made first, it would come first in the tab chain; it stands last.
    setTabOrder(btnSollDatei, chkVeralteteEntfernen);

    dlgSollDatei->setAcceptMode(QFileDialog::AcceptOpen);
    dlgSollDatei->setFileMode(QFileDialog::ExistingFile);
    dlgSollDatei->setNameFilters(
        {QStringLiteral("Programmdateien (*.EXE *.DLL)"), QStringLiteral("Alle Dateien (*)")});

    // textEdited fires only for input by the user. Loading a project with setText therefore raises
    // no signal, as textChanged would.
    connect(edSollDatei, &QLineEdit::textEdited, this, &ProjektPage::referenceFileEdited);
    // clicked, not toggled: the window's own setChecked must not count as an edit.
    connect(chkVeralteteEntfernen, &QCheckBox::clicked, this,
            &ProjektPage::removeStaleFilesToggled);
    connect(btnSollDatei, &QToolButton::clicked, this, &ProjektPage::chooseReferenceFile);
}

// Runs the chooser held in m_chooser, which setChooser can replace, and treats the result like
// typed text. A cancelled chooser yields an empty path, so the field keeps its text and no signal
// is sent.
void ProjektPage::chooseReferenceFile()
{
    const QString path = m_chooser(*dlgSollDatei);
    if (path.isEmpty())
        return;
    edSollDatei->setText(path);
    // setText does not raise textEdited, so the signal has to be sent by hand; without it the
    // chosen path would show but never be reported.
    emit referenceFileEdited(path);
}
